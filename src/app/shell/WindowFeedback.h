// IWorkFeedback for the main window: the busy cursor, the "Please wait..."
// panel, one round of pending events, the actions that must wait, and the
// progress of a big load with its Cancel button.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "common/WorkFeedback.h"

class QAbstractButton;
class QLabel;

namespace marovel {

class TWindowFeedback : public IWorkFeedback {
 public:
  // setActions enables or disables the window's actions that must wait;
  // cancel is the panel's Cancel button, shown while a load tells its
  // progress.
  TWindowFeedback(QLabel* waitPanel, QAbstractButton* cancel, std::function<void(bool)> setActions);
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
  // That control gets the focus back now when it is on; when it is still off
  // (Open until a load has ended), keepWhileOff keeps it for a later call.
  void RestoreFocus(bool keepWhileOff);

  // The reading of a big document: the panel shows "Please wait... N %" (N
  // the share of the bytes read) with its Cancel button, and the pending
  // events are handled, at most every kProgressEventsMs, so the window
  // answers while the reading goes on at full speed. False once the user
  // cancelled (CancelProgress).
  bool ShowProgress(uint64_t done, uint64_t total) override;
  // The Cancel button, Escape or closing the window during a load: the next
  // ShowProgress answers false. Nothing when no load tells its progress.
  void CancelProgress();
  // Whether a load tells its progress now (since its first ShowProgress,
  // until EndProgress).
  bool InProgress() const { return Progress_; }
  // Whether the load in progress was asked to stop.
  bool ProgressCancelled() const { return Cancelled_; }
  // The load ended: the panel back to "Please wait..." without the button.
  void EndProgress();

  static constexpr int kProgressEventsMs = 50;

 private:
  QLabel* WaitPanel_;
  QAbstractButton* Cancel_;
  std::function<void(bool)> SetActions_;
  bool Busy_ = false;
  bool ActionsOff_ = false;
  QPointer<QWidget> FocusBefore_;
  bool Progress_ = false;
  bool Cancelled_ = false;
  int Percent_ = -1;
  QElapsedTimer EventsTimer_;
  QSize PlainSize_;
};

}  // namespace marovel
