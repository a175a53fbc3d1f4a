/*
 * Turns the arguments into a TStartRequest and later posts its files to the window. A parse error
 * wins over help, and help over version. Each of these returns before files are collected, so an
 * answered request carries none.
 */
#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include "shell/MainForm.h"

namespace marovel {
namespace {

constexpr int ExitUsage = 2;  // as marovel-cli

const char* const kUsage = "usage: marovel [FILE]...\n";

const char* const kHelp =
    "Opens the KML or KMZ file FILE in the Marovel window, as if it had been dropped\n"
    "on it (of several files, the first is taken), to turn its places, paths and\n"
    "tracks into GPX 1.1. Without FILE the window opens empty.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -v, --version  print the version and exit\n"
    "\n"
    "marovel-cli does the same from a terminal, without a window.\n";

}  // namespace

TStartRequest ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // In this mode -hv means -h -v, while -help is read as -h -e -l -p and fails on the unknown e.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  const QCommandLineOption help(QStringList{"h", "help"});
  const QCommandLineOption version(QStringList{"v", "version"});
  parser.addOption(help);
  parser.addOption(version);

  TStartRequest request;
  if (!parser.parse(arguments)) {
    request.Answered = true;
    request.ExitCode = ExitUsage;
    request.Error = "marovel: " + parser.errorText() + "\n" + kUsage;
    return request;
  }
  if (parser.isSet(help)) {
    request.Answered = true;
    request.Output = QString(kUsage) + kHelp;
    return request;
  }
  if (parser.isSet(version)) {
    request.Answered = true;
    request.Output = QStringLiteral("marovel " MAROVEL_VERSION "\n");
    return request;
  }
  // Relative names resolve against the directory current at this call; empty arguments are
  // dropped.
  for (const QString& file : parser.positionalArguments())
    if (!file.isEmpty()) request.Files << QFileInfo(file).absoluteFilePath();
  return request;
}

void OpenFilesWhenShown(TMainForm& form, const QStringList& files) {
  if (files.isEmpty()) return;
  // With form as context, the call is dropped if the window dies first; files is copied because
  // the caller's list may be gone by then.
  QTimer::singleShot(0, &form, [&form, files] { form.WMDropFiles(files); });
}

}  // namespace marovel
