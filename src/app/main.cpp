#include <QApplication>

#include "shell/MainForm.h"

int main(int argc, char* argv[]) {
  // The program reads no command-line arguments: Qt only sees the program name.
  (void)argc;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName("Marovel");
  QApplication::setApplicationDisplayName("Marovel");
  marovel::TMainForm form;
  form.show();
  return app.exec();
}
