#include <QApplication>
#include <QGuiApplication>
#include <cstdio>

#include "shell/CommandLine.h"
#include "shell/Images.h"
#include "shell/MainForm.h"

int main(int argc, char* argv[]) {
  using namespace marovel;
  // The command line is read before Qt starts, so that --help and --version
  // answer where there is no display. Qt itself only sees the program name.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const TStartRequest request = ParseCommandLine(arguments);
  if (request.Answered) {
    std::fputs(request.Output.toLocal8Bit().constData(), stdout);
    std::fputs(request.Error.toLocal8Bit().constData(), stderr);
    return request.ExitCode;
  }

  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName("Marovel");
  QApplication::setApplicationDisplayName("Marovel");
  QApplication::setApplicationVersion(MAROVEL_VERSION);
  QGuiApplication::setDesktopFileName(kDesktopFileName);
  QApplication::setWindowIcon(NamedImage("marovel"));
  TMainForm form;
  form.show();
  OpenFilesWhenShown(form, request.Files);
  return app.exec();
}
