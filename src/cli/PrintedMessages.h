// The window's message dialogs, printed: one line each, the instruction, then
// a blank and the content when there is one; a line break in a name quoted in
// a message prints as "\n". Nobody can answer: the first offered button of
// Yes, OK, Retry is taken.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "common/TaskMessage.h"

namespace marovel {

class TPrintedMessages : public ITaskMessages {
 public:
  // Printed on stream at once.
  explicit TPrintedMessages(std::FILE* stream = stderr) : Stream_(stream) {}
  // Kept in buffer, each line after prefix, for a caller that prints a
  // file's lines together.
  TPrintedMessages(std::string& buffer, std::string prefix)
      : Buffer_(&buffer), Prefix_(std::move(prefix)) {}

  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override;

  void SetPrefix(std::string prefix) { Prefix_ = std::move(prefix); }

  // A line of the program's own (already one line), in the same place.
  void PrintLine(const std::string& line);
  // A line about a file: "FILE: text", where a prefix does not name it
  // already.
  void PrintAboutFile(const std::string& file, const std::string& text);

 private:
  std::FILE* Stream_ = nullptr;
  std::string* Buffer_ = nullptr;
  std::string Prefix_;
};

}  // namespace marovel
