// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include <iostream>

#include "vcl/forms.h"

namespace quorvane::app {

std::unique_ptr<ui::TForm1> makeMainWindow() {
  // Started in the tool's folder, the window reads the name lists there and nowhere else: a
  // missing list is the "File not found" box at start, not another folder's names.
  return std::make_unique<ui::TForm1>();
}

int runApplication(const FormFactory& makeForm) {
  vcl::TApplication application;
  application.SetTitle("Quorvane");
  try {
    application.CreateForm(ui::Form1, makeForm);
  } catch (const std::exception& failure) {
    std::cerr << vcl::applicationErrorText(failure) << "\n";
    vcl::ShowApplicationError(failure);
    return 1;
  }
  application.Run();
  ui::Form1 = nullptr;
  return 0;
}

}  // namespace quorvane::app
