// IWorkFeedback for the main window: the busy cursor, the "Please wait..."
// panel, one round of pending events, and the actions that must wait.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "common/WorkFeedback.h"

namespace marovel {

class TWindowFeedback : public IWorkFeedback {
 public:
  // setActions enables or disables the window's actions that must wait.
  TWindowFeedback(QWidget* waitPanel, std::function<void(bool)> setActions)
      : WaitPanel_(waitPanel), SetActions_(std::move(setActions)) {}
  ~TWindowFeedback() override;
  TWindowFeedback(const TWindowFeedback&) = delete;
  TWindowFeedback& operator=(const TWindowFeedback&) = delete;

  // Repeated calls with the same value change nothing, so the application's
  // cursor stack stays balanced.
  void SetBusyCursor(bool busy) override;
  // The cursor back to the default shape, whatever work left it busy.
  void ClearBusyCursors();
  // Shows the panel over the tree, painted at once: a round of pending events
  // does not always paint it before the work starts (a key press's work, say,
  // as "*" starts it). The window's idle handler hides it again.
  void ShowWaitPanel() override;
  // Handles the pending events once, without waiting for new ones.
  void ProcessEvents() override;
  // A control that had the focus when the actions were disabled gets it back
  // when they are enabled again: the focus does not stay on the control Qt
  // moved it to when the button pressed went off.
  void SetActionsEnabled(bool enabled) override;

 private:
  QWidget* WaitPanel_;
  std::function<void(bool)> SetActions_;
  bool Busy_ = false;
  bool ActionsOff_ = false;
  QPointer<QWidget> FocusBefore_;
};

}  // namespace marovel
