#include "platform/ProgramStart.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/ProgramArguments.h"

namespace marovel {

QStringList StartArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (const std::string& argument : ProgramArguments(argc, argv))
    arguments << QString::fromStdString(argument);
  return arguments;
}

void PrepareStart(char* /*argv*/[]) {}

void WriteStartAnswer(const QString& output, const QString& error) {
  // A program of the graphical subsystem has no console of its own: unless
  // its output is redirected, it writes to the console of the command prompt
  // that started it.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (std::freopen("CONOUT$", "w", stdout) == nullptr) return;
    if (std::freopen("CONOUT$", "w", stderr) == nullptr) return;
  }
  UseBinaryStandardStreams();
  std::fputs(output.toUtf8().constData(), stdout);
  std::fputs(error.toUtf8().constData(), stderr);
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace marovel
