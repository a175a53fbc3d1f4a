// What every marovel-cli command shares: the exit statuses, the usage text,
// the one-line rule of messages and the clock.
#pragma once

#include <string>

#include "convert/Iso8601.h"

namespace marovel {

// Exit statuses.
enum : int {
  ExitOk = 0,      // loaded (and written)
  ExitFailed = 1,  // a load or save failed with an error message
  ExitUsage = 2,   // the command line is wrong
};

extern const char* const kUsage;

// The text with its control characters escaped as the tree's text form
// escapes them, so that every message stays one line.
std::string OneLine(const std::string& text);

// Prints "marovel-cli: MESSAGE" and the usage on standard error; answers
// ExitUsage.
int UsageError(const std::string& message);

// The clock: the system's, or the moment in $MAROVEL_NOW (ISO 8601 with its
// offset, such as 2016-05-28T14:02:09+02:00), which then also stands for the
// computer's zone. Tests freeze the time of writing this way.
TTimeContext CliTimeContext();

}  // namespace marovel
