// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include <iostream>

#include "catalogue/name_list_folder.h"
#include "vcl/forms.h"

namespace quorvane::app {

std::unique_ptr<ui::TForm1> makeMainWindow() {
  return std::make_unique<ui::TForm1>(catalogue::nameListFolder({}), "..");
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
