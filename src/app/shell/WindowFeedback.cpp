#include "shell/WindowFeedback.h"

#include <QApplication>
#include <QWidget>

namespace marovel {

TWindowFeedback::~TWindowFeedback() {
  SetBusyCursor(false);
}

void TWindowFeedback::SetBusyCursor(bool busy) {
  if (busy == FBusy) return;
  FBusy = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TWindowFeedback::ShowWaitPanel() {
  FWaitPanel->show();
  FWaitPanel->raise();
  FWaitPanel->repaint();
}

void TWindowFeedback::ProcessEvents() {
  QCoreApplication::processEvents();
}

void TWindowFeedback::SetActionsEnabled(bool enabled) {
  if (!enabled && !FActionsOff) FFocusBefore = QApplication::focusWidget();
  FActionsOff = !enabled;
  FSetActions(enabled);
  if (enabled && FFocusBefore != nullptr && FFocusBefore->isEnabled() &&
      FFocusBefore->isVisible() && QApplication::focusWidget() != FFocusBefore)
    FFocusBefore->setFocus(Qt::OtherFocusReason);
  if (enabled) FFocusBefore.clear();
}

}  // namespace marovel
