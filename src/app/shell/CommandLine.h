// The window program's command line: `marovel [FILE]...` opens FILE as if it
// had been dropped on the window; --help and --version answer on the terminal
// and no window opens.
#pragma once

#include <QString>
#include <QStringList>

namespace marovel {

class TMainForm;

// The desktop entry's name without ".desktop": the program's identity for the
// desktop (window icon, file associations, AppStream).
inline constexpr const char* kDesktopFileName = MAROVEL_APP_ID;

// What the command line asks for.
struct TStartRequest {
  // The files given, made absolute, in their order. A drop hands over
  // absolute paths too.
  QStringList Files;
  // True when the program has answered (help, version, a wrong option) and
  // ends with ExitCode without a window.
  bool Answered = false;
  int ExitCode = 0;
  QString Output;  // for standard output
  QString Error;   // for standard error
};

// arguments as QCoreApplication::arguments() gives them: the program first.
// Needs no application object, so that --help works without a display.
TStartRequest ParseCommandLine(const QStringList& arguments);

// Hands files to the window's drop handler as soon as the event loop runs,
// that is once the window shown before has appeared. Nothing when empty.
void OpenFilesWhenShown(TMainForm& form, const QStringList& files);

}  // namespace marovel
