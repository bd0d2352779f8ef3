// SPDX-License-Identifier: MIT
#include "fileio/fault.h"

#include <utility>

namespace quorvane::fileio {

namespace {
// Built on first use, so a hook can be set even while other static objects are still being
// constructed. One slot serves the whole program.
fault::Hook& hookSlot() {
  static fault::Hook hook;
  return hook;
}
fault::AfterHook& afterHookSlot() {
  static fault::AfterHook hook;
  return hook;
}
}  // namespace

void fault::setHook(Hook hook) {
  hookSlot() = std::move(hook);
}

int fault::injected(FileStep step) {
  const Hook& hook = hookSlot();
  // With no hook, or an empty one set, the answer is 0.
  return hook ? hook(step) : 0;
}

void fault::setAfterHook(AfterHook hook) {
  afterHookSlot() = std::move(hook);
}

void fault::succeeded(FileStep step) {
  if (const AfterHook& hook = afterHookSlot()) hook(step);
}

}  // namespace quorvane::fileio
