/*
 * Draws a load's progress as one line, rewritten from its start by a carriage return. The
 * percentage and length last written are kept between calls, so an unchanged figure writes nothing
 * and a shorter line covers a longer one; Clear resets both.
 */
#include "TerminalProgress.h"

#include <algorithm>

#include "CliCommon.h"
#include "platform/Terminal.h"

namespace marovel {

TTerminalProgress::TTerminalProgress() : TTerminalProgress(StandardErrorIsTerminal(), stderr) {}

bool TTerminalProgress::ShowProgress(uint64_t done, uint64_t total) {
  if (!Shown_) return true;
  // Capping done at total keeps the figure within 100: 50 of 200 gives 25, 250 of 200 gives 100.
  const int percent = total == 0 ? 0 : static_cast<int>(std::min(done, total) * 100 / total);
  if (percent == Percent_) return true;
  Percent_ = percent;
  const std::string line = "Reading " + OneLine(Name_) + ": " + std::to_string(percent) + " %";
  // The longer line before is covered by blanks.
  const size_t blanks = Written_ > line.size() ? Written_ - line.size() : 0;
  std::fprintf(Out_, "\r%s%s", line.c_str(), std::string(blanks, ' ').c_str());
  std::fflush(Out_);
  Written_ = line.size() + blanks;
  return true;
}

void TTerminalProgress::Clear() {
  Percent_ = -1;
  if (Written_ == 0) return;
  std::fprintf(Out_, "\r%s\r", std::string(Written_, ' ').c_str());
  std::fflush(Out_);
  Written_ = 0;
}

}  // namespace marovel
