#include <QApplication>

#include "ui/techpl.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  quorvane::ui::TForm1 form;
  form.Show();
  return QApplication::exec();
}
