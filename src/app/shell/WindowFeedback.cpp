#include "shell/WindowFeedback.h"

#include <QApplication>
#include <QWidget>

namespace marovel {

TWindowFeedback::~TWindowFeedback() {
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
  if (!enabled && !ActionsOff_) FocusBefore_ = QApplication::focusWidget();
  ActionsOff_ = !enabled;
  SetActions_(enabled);
  if (enabled && FocusBefore_ != nullptr && FocusBefore_->isEnabled() &&
      FocusBefore_->isVisible() && QApplication::focusWidget() != FocusBefore_)
    FocusBefore_->setFocus(Qt::OtherFocusReason);
  if (enabled) FocusBefore_.clear();
}

}  // namespace marovel
