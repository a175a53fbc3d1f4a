#include "notices/NoticePresenter.h"

#include <QApplication>
#include <QWidget>

#include "common/ProgramInfo.h"
#include "common/TaskMessage.h"
#include "notices/NoticeAddress.h"
#include "notices/NoticeMessages.h"
#include "notices/NoticeSchedule.h"
#include "notices/NoticeStore.h"

namespace marovel {
namespace {

// How often a waiting notice looks whether the window has become free.
constexpr int RetryMs = 250;

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

TNoticePresenter::TNoticePresenter(QWidget* window, TShowMessage show, TOpenUrl open, TClock clock)
    : QObject(window),
      FWindow(window),
      FShow(std::move(show)),
      FOpen(std::move(open)),
      FClock(std::move(clock)) {
  setObjectName("NoticePresenter");
  FRetry.setSingleShot(true);
  FRetry.setInterval(RetryMs);
  connect(&FRetry, &QTimer::timeout, this, &TNoticePresenter::ShowWhenFree);
}

void TNoticePresenter::NoticeFileArrived(const TNoticeFile& file) {
  if (FCancelled) return;
  FWaiting = file;
  // Never in the middle of what delivered the file (it may be a command's
  // round of pending events): from the event loop, once it is free.
  FRetry.start(0);
}

void TNoticePresenter::Cancel() {
  FCancelled = true;
  FWaiting.reset();
  FRetry.stop();
}

bool TNoticePresenter::WindowFree() const {
  return FWindow != nullptr && FWindow->isVisible() &&
         QApplication::activeModalWidget() == nullptr &&
         QApplication::activePopupWidget() == nullptr &&
         QApplication::overrideCursor() == nullptr && QApplication::mouseButtons() == Qt::NoButton;
}

void TNoticePresenter::ShowWhenFree() {
  if (FCancelled || !FWaiting) return;
  if (!WindowFree()) {
    FRetry.start(RetryMs);
    return;
  }
  const TNoticeFile file = std::move(*FWaiting);
  FWaiting.reset();
  Present(file);
  emit Done();
}

void TNoticePresenter::Present(const TNoticeFile& file) {
  TNoticeStore store;
  TNoticeSchedule schedule(store.Load(), FClock().toString(Qt::ISODate).toStdString());
  if (schedule.NoticeDue(file)) {
    if (const std::optional<TNoticeMessage> notice = NoticeMessage(file)) {
      const int result = FShow(Text(notice->Instruction), Text(notice->Content), notice->Icon,
                               notice->Buttons, Text(notice->YesCaption));
      if (result != ResultNone) {
        schedule.NoticeShown(file);
        store.Save(schedule.Memory());
      }
      OpenIfAsked(result, notice->Address);
    }
  }
  // The window may have been closed while the notice was up.
  if (FCancelled || FWindow == nullptr || !FWindow->isVisible()) return;
  if (schedule.OfferDue(file, kProgramVersion)) {
    if (const std::optional<TNoticeMessage> offer = UpdateOffer(file, kProgramVersion)) {
      const int result = FShow(Text(offer->Instruction), Text(offer->Content), offer->Icon,
                               offer->Buttons, Text(offer->YesCaption));
      if (result != ResultNone) {
        schedule.OfferShown(file);
        store.Save(schedule.Memory());
      }
      OpenIfAsked(result, offer->Address);
    }
  }
}

void TNoticePresenter::OpenIfAsked(int result, const std::string& address) {
  if (result == ResultYes && IsWebAddress(address)) FOpen(Text(address));
}

}  // namespace marovel
