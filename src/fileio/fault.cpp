// SPDX-License-Identifier: MIT
#include "fileio/fault.h"

#include <utility>

namespace quorvane::fileio {

namespace {
fault::Hook& hookSlot() {
  static fault::Hook hook;
  return hook;
}
}  // namespace

void fault::setHook(Hook hook) {
  hookSlot() = std::move(hook);
}

int fault::injected(FileStep step) {
  const Hook& hook = hookSlot();
  return hook ? hook(step) : 0;
}

}  // namespace quorvane::fileio
