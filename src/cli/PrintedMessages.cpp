/*
 * Turns dialogs into single lines that go to a caller's buffer or straight to a stream. Both kinds
 * of message end in PrintLine, which prefers the buffer when there is one.
 */
#include "PrintedMessages.h"

#include "CliCommon.h"

namespace marovel {

int TPrintedMessages::ShowTaskMessage(const std::string& /*caption*/,
                                      const std::string& instruction, const std::string& content,
                                      int /*icon*/, int buttons) {
  std::string line = instruction;
  if (!content.empty()) line += (line.empty() ? "" : " ") + content;
  PrintLine(OneLine(line));
  // buttons is a set of bits: Yes with OK answers Yes, and none of the three answers Cancel.
  if (buttons & ButtonYes) return ResultYes;
  if (buttons & ButtonOk) return ResultOk;
  if (buttons & ButtonRetry) return ResultRetry;
  return ResultCancel;
}

void TPrintedMessages::PrintAboutFile(const std::string& file, const std::string& text) {
  if (Prefix_.empty()) {
    PrintLine(OneLine(file) + ": " + text);
  } else {
    PrintLine(text);
  }
}

void TPrintedMessages::PrintLine(const std::string& line) {
  if (Buffer_) {
    *Buffer_ += Prefix_ + line + "\n";
    return;
  }
  // Flushing stdout first keeps earlier output ahead of this line when both go to one terminal.
  std::fflush(stdout);
  std::fprintf(Stream_, "%s\n", line.c_str());
  std::fflush(Stream_);
}

}  // namespace marovel
