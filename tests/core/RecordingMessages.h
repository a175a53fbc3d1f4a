// Messages of the core written down instead of shown, one text each:
// "caption|icon|buttons|instruction|content". Every one is answered OK.
#pragma once

#include <string>
#include <vector>

#include "common/TaskMessage.h"

namespace marovel::testing {

class TRecordingMessages : public ITaskMessages {
 public:
  std::vector<std::string> Shown;
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override {
    Shown.push_back(caption + "|" + std::to_string(icon) + "|" + std::to_string(buttons) + "|" +
                    instruction + "|" + content);
    return ResultOk;
  }
};

// How an error with OK and no content is written down.
inline std::string ErrorShown(const std::string& instruction) {
  return std::string(MessageCaption) + "|" + std::to_string(IconError) + "|" +
         std::to_string(ButtonOk) + "|" + instruction + "|";
}

}  // namespace marovel::testing
