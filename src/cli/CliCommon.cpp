/*
 * Forms the commands' messages and clock: usage errors go to standard error, and the time is the
 * system's unless the environment gives another.
 */
#include "CliCommon.h"

#include <cstdio>
#include <cstdlib>

#include "common/ConvertError.h"
#include "kml/KmlTreePrint.h"

namespace marovel {

const char* const kUsage =
    "usage: marovel-cli tree [--json] FILE\n"
    "       marovel-cli gpx FILE OUT [ACTION NODE]...\n"
    "       marovel-cli convert [OPTIONS] INPUT... (-o OUT.gpx | -d DIR)\n"
    "       marovel-cli --help | --version\n";

std::string OneLine(const std::string& text) {
  std::string line;
  AppendEscapedCaption(line, text);
  return line;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "marovel-cli: %s\n", OneLine(message).c_str());
  std::fputs(kUsage, stderr);
  return ExitUsage;
}

TTimeContext CliTimeContext() {
  TTimeContext context = SystemTimeContext();
  const char* frozen = std::getenv("MAROVEL_NOW");
  // A variable set to nothing counts as unset.
  if (frozen && *frozen) {
    try {
      const TDateTimeZ t = ParseIso8601(frozen, context);
      if (t.Exists) {
        // The moment and its offset are replaced together; a value that parses without a moment
        // changes neither.
        context.Now = t.DateTime;
        context.UtcOffset = t.TimeZone;
      }
    } catch (const EConvertError&) {
      // An unreadable value leaves the system clock in force.
    }
  }
  return context;
}

}  // namespace marovel
