// A window feedback that writes down, in order, what long work asks of it.
#pragma once

#include <string>

#include "common/WorkFeedback.h"

namespace marovel::testing {

class TRecordingFeedback : public IWorkFeedback {
 public:
  std::string Log;
  void SetBusyCursor(bool busy) override { Log += busy ? "busy " : "normal "; }
  void ShowWaitPanel() override { Log += "wait "; }
  void ProcessEvents() override { Log += "events "; }
  void SetActionsEnabled(bool enabled) override { Log += enabled ? "actions+ " : "actions- "; }
};

}  // namespace marovel::testing
