#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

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
  form.EndProcessOnClose = true;
  form.show();
  OpenFilesWhenShown(form, request.Files);
  const int code = app.exec();
  // The window is closed: the settings are written (each change as it was
  // made), the notices' worker has ended and no temporary file is left. The
  // process ends here rather than releasing the tree and the lists node by
  // node, which takes seconds for millions of nodes; the system takes the
  // memory back at once.
  std::fflush(nullptr);
  std::_Exit(code);
}
