#include <QApplication>
#include <QGuiApplication>

#include "platform/ProgramStart.h"
#include "shell/CommandLine.h"
#include "shell/MainForm.h"
#include "widgets/Images.h"

int main(int argc, char* argv[]) {
  using namespace marovel;
  // The command line is read before Qt starts, so that --help and --version
  // answer where there is no display. Qt itself only sees the program name.
  const TStartRequest request = ParseCommandLine(StartArguments(argc, argv));
  if (request.Answered) {
    WriteStartAnswer(request.Output, request.Error);
    return request.ExitCode;
  }

  PrepareStart(argv);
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
