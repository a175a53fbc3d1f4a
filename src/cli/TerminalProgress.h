// The progress of a big load on standard error, for a person at a terminal:
// one line, "Reading NAME: 42 %", rewritten in place while the file is read
// and cleared when the load ends. Nothing at all when standard error is a
// pipe or a file, so scripts see the same output whatever the file's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/WorkFeedback.h"

namespace marovel {

class TTerminalProgress : public IWorkFeedback {
 public:
  // shown: whether the line is written at all (by default, when standard
  // error is a terminal); out: where.
  TTerminalProgress();
  TTerminalProgress(bool shown, std::FILE* out) : Shown_(shown), Out_(out) {}
  ~TTerminalProgress() override { Clear(); }
  TTerminalProgress(const TTerminalProgress&) = delete;
  TTerminalProgress& operator=(const TTerminalProgress&) = delete;

  // The file the next load reads, as the line names it.
  void SetName(const std::string& name) { Name_ = name; }
  // Writes the line when its percentage changed. Never stops the load.
  bool ShowProgress(uint64_t done, uint64_t total) override;
  // Blanks the line written, if any, and puts the cursor back at its start.
  void Clear();

 private:
  bool Shown_;
  std::FILE* Out_;
  std::string Name_;
  int Percent_ = -1;
  size_t Written_ = 0;  // the length of the line on screen, 0 for none
};

}  // namespace marovel
