#include <QApplication>

#include "shell/MainForm.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  marovel::TMainForm form;
  form.show();
  return 0;
}
