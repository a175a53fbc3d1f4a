// IWorkFeedback for the main window: the busy cursor, the "Please wait..."
// panel, one round of pending events, and the actions that must wait.
#pragma once

#include "common/WorkFeedback.h"

class QWidget;

namespace marovel {

class TWindowFeedback : public IWorkFeedback {
 public:
  TWindowFeedback(QWidget* waitPanel, QWidget* openButton)
      : FWaitPanel(waitPanel), FOpenButton(openButton) {}
  ~TWindowFeedback() override;
  TWindowFeedback(const TWindowFeedback&) = delete;
  TWindowFeedback& operator=(const TWindowFeedback&) = delete;

  // Repeated calls with the same value change nothing, so the application's
  // cursor stack stays balanced.
  void SetBusyCursor(bool busy) override;
  // Shows the panel over the tree; the window's idle handler hides it again.
  void ShowWaitPanel() override;
  // Handles the pending events once, without waiting for new ones.
  void ProcessEvents() override;
  // Open is the one action so far that must wait while work runs.
  void SetActionsEnabled(bool enabled) override;

 private:
  QWidget* FWaitPanel;
  QWidget* FOpenButton;
  bool FBusy = false;
};

}  // namespace marovel
