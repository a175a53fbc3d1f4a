// What long-running core work asks of the window while it runs: the busy
// cursor, the "Please wait..." panel, one round of pending events, and the
// Open button. The defaults do nothing, which is what the command-line front
// and the tests want.
#pragma once

namespace marovel {

class IWorkFeedback {
 public:
  virtual ~IWorkFeedback() = default;
  virtual void SetBusyCursor(bool /*busy*/) {}
  virtual void ShowWaitPanel() {}
  virtual void ProcessEvents() {}
  virtual void SetOpenEnabled(bool /*enabled*/) {}
};

// A feedback that does nothing.
IWorkFeedback& NoFeedback();

}  // namespace marovel
