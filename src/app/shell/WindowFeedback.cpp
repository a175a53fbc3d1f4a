/*
 * Shows on the main window that work is running, and carries a wish to cancel back to that work. A
 * load calls ShowProgress repeatedly; the first call enlarges the panel, and later ones update it
 * and let pending events in. A click on Cancel handled there sets a flag, which the same call
 * returns as false. EndProgress must follow, as it restores the panel and lets the next load start
 * afresh.
 */
#include "shell/WindowFeedback.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <algorithm>

namespace marovel {

namespace {

constexpr int kProgressWidth = 230;
constexpr int kProgressHeight = 31;
constexpr int kCancelWidth = 70;

// The panel resized around its centre (QRect::center's).
void ResizeAroundCentre(QWidget* panel, QSize size) {
  const QPoint centre = panel->geometry().center();
  // QRect's centre lies (width - 1) / 2 right of its left edge: at width 230 the left edge goes
  // 114 before the centre.
  panel->setGeometry(centre.x() - (size.width() - 1) / 2, centre.y() - (size.height() - 1) / 2,
                     size.width(), size.height());
}

}  // namespace

TWindowFeedback::TWindowFeedback(QLabel* waitPanel, QAbstractButton* cancel,
                                 std::function<void(bool)> setActions)
    : WaitPanel_(waitPanel), Cancel_(cancel), SetActions_(std::move(setActions)) {
  if (Cancel_ != nullptr) {
    Cancel_->hide();
    QObject::connect(Cancel_, &QAbstractButton::clicked, [this] { CancelProgress(); });
  }
}

TWindowFeedback::~TWindowFeedback() {
  // The override cursor belongs to the application and would outlive this object.
  SetBusyCursor(false);
}

void TWindowFeedback::SetBusyCursor(bool busy) {
  if (busy == Busy_) return;
  Busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TWindowFeedback::ClearBusyCursors() {
  // Our own cursor goes first, so that Busy_ matches the stack once the loop has emptied it.
  SetBusyCursor(false);
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void TWindowFeedback::ShowWaitPanel() {
  WaitPanel_->show();
  WaitPanel_->raise();
  WaitPanel_->repaint();
}

void TWindowFeedback::ProcessEvents() {
  QCoreApplication::processEvents();
}

void TWindowFeedback::SetActionsEnabled(bool enabled) {
  // A second disabling in a row must not overwrite the remembered control with the one Qt moved
  // the focus to.
  if (!enabled && !ActionsOff_) FocusBefore_ = QApplication::focusWidget();
  ActionsOff_ = !enabled;
  SetActions_(enabled);
  if (enabled) RestoreFocus(true);
}

void TWindowFeedback::RestoreFocus(bool keepWhileOff) {
  if (FocusBefore_ == nullptr || ActionsOff_) return;
  if (!FocusBefore_->isEnabled() && keepWhileOff) return;
  if (FocusBefore_->isEnabled() && FocusBefore_->isVisible() &&
      QApplication::focusWidget() != FocusBefore_)
    FocusBefore_->setFocus(Qt::OtherFocusReason);
  // Forgotten even when it could not take the focus, so a later call does not move the focus
  // unexpectedly.
  FocusBefore_.clear();
}

bool TWindowFeedback::ShowProgress(uint64_t done, uint64_t total) {
  if (!Progress_) {
    Progress_ = true;
    Cancelled_ = false;
    Percent_ = -1;
    // The panel grows around its centre to hold the percentage and Cancel.
    PlainSize_ = WaitPanel_->size();
    ResizeAroundCentre(WaitPanel_, QSize(kProgressWidth, kProgressHeight));
    WaitPanel_->setContentsMargins(0, 0, kCancelWidth, 0);
    if (Cancel_ != nullptr) {
      Cancel_->setGeometry(kProgressWidth - kCancelWidth - 3, 3, kCancelWidth, kProgressHeight - 6);
      Cancel_->show();
    }
    EventsTimer_.invalidate();
  }
  // Capped at 100 when done exceeds total: 50 of 200 gives 25, 300 of 200 gives 100.
  const int percent =
      total == 0 ? 0 : static_cast<int>(std::min<uint64_t>(done, total) * 100 / total);
  if (percent != Percent_ || !WaitPanel_->isVisible()) {
    Percent_ = percent;
    WaitPanel_->setText(QStringLiteral("Please wait... %1 %").arg(percent));
    ShowWaitPanel();
  }
  // The timer is invalid on a load's first call, so events are handled at once; it restarts after
  // them, leaving their own time out of the interval.
  if (!EventsTimer_.isValid() || EventsTimer_.elapsed() >= kProgressEventsMs) {
    QCoreApplication::processEvents();
    EventsTimer_.start();
  }
  return !Cancelled_;
}

void TWindowFeedback::CancelProgress() {
  if (Progress_) Cancelled_ = true;
}

void TWindowFeedback::EndProgress() {
  if (!Progress_) return;
  Progress_ = false;
  Cancelled_ = false;
  if (Cancel_ != nullptr) Cancel_->hide();
  WaitPanel_->setContentsMargins(0, 0, 0, 0);
  ResizeAroundCentre(WaitPanel_, PlainSize_);
  WaitPanel_->setText(QStringLiteral("Please wait..."));
}

}  // namespace marovel
