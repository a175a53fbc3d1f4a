// How the window program starts on this system: its arguments, what it does
// before Qt starts, and the answers to --help and --version.
#pragma once

#include <QString>
#include <QStringList>

namespace marovel {

// The command line, the program's name first: argv decoded from the locale's
// encoding on POSIX systems, the wide command line on Windows (argv there is
// in the ANSI code page, which cannot hold every file name).
QStringList StartArguments(int argc, char* argv[]);

// Done once the command line asks for the window, before Qt starts. With the
// GNU C library the program starts itself once more with the huge-page
// tunable (this does not return then); elsewhere nothing.
void PrepareStart(char* argv[]);

// Writes the answer to a command line that needs no window (--help,
// --version, a wrong option) to standard output and error.
void WriteStartAnswer(const QString& output, const QString& error);

}  // namespace marovel
