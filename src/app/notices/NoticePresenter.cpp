/*
 * Holds the latest arrived file in Waiting_ and lets a single-shot timer try, again and again, to
 * show it. Once the window is free, the file leaves Waiting_ and its notice comes first, then its
 * version offer, each checked against the memory that the store keeps between runs. Cancelling
 * drops the waiting file and stays in force, so later arrivals are ignored.
 */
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
      Window_(window),
      Show_(std::move(show)),
      Open_(std::move(open)),
      Clock_(std::move(clock)) {
  setObjectName("NoticePresenter");
  Retry_.setSingleShot(true);
  Retry_.setInterval(RetryMs);
  connect(&Retry_, &QTimer::timeout, this, &TNoticePresenter::ShowWhenFree);
}

void TNoticePresenter::NoticeFileArrived(const TNoticeFile& file) {
  if (Cancelled_) return;
  Waiting_ = file;
  // Never in the middle of what delivered the file (it may be a command's
  // round of pending events): from the event loop, once it is free.
  Retry_.start(0);
}

// The flag is needed besides stopping the timer: Present may be in the middle of a message, and it
// checks the flag before going on to the offer.
void TNoticePresenter::Cancel() {
  Cancelled_ = true;
  Waiting_.reset();
  Retry_.stop();
}

bool TNoticePresenter::WindowFree() const {
  return Window_ != nullptr && Window_->isVisible() &&
         QApplication::activeModalWidget() == nullptr &&
         QApplication::activePopupWidget() == nullptr &&
         QApplication::overrideCursor() == nullptr && QApplication::mouseButtons() == Qt::NoButton;
}

void TNoticePresenter::ShowWhenFree() {
  if (Cancelled_ || !Waiting_) return;
  if (!WindowFree()) {
    // The interval is passed again because start(0) on arrival has replaced the one set in the
    // constructor.
    Retry_.start(RetryMs);
    return;
  }
  // Waiting_ is emptied before anything is shown, so a newer file arriving while a message is up
  // is kept for its own turn. Moving out of an optional does not empty it, hence the reset.
  const TNoticeFile file = std::move(*Waiting_);
  Waiting_.reset();
  Present(file);
  emit Done();
}

void TNoticePresenter::Present(const TNoticeFile& file) {
  TNoticeStore store;
  TNoticeSchedule schedule(store.Load(), Clock_().toString(Qt::ISODate).toStdString());
  if (schedule.NoticeDue(file)) {
    if (const std::optional<TNoticeMessage> notice = NoticeMessage(file)) {
      const int result = Show_(Text(notice->Instruction), Text(notice->Content), notice->Icon,
                               notice->Buttons, Text(notice->YesCaption));
      // With ResultNone nothing is recorded, so the memory does not count the notice as shown.
      // Otherwise it is saved before the web page is opened.
      if (result != ResultNone) {
        schedule.NoticeShown(file);
        store.Save(schedule.Memory());
      }
      OpenIfAsked(result, notice->Address);
    }
  }
  // The window may have been closed while the notice was up.
  if (Cancelled_ || Window_ == nullptr || !Window_->isVisible()) return;
  // The same schedule serves both messages, so saving after the offer also writes back what was
  // recorded for the notice.
  if (schedule.OfferDue(file, kProgramVersion)) {
    if (const std::optional<TNoticeMessage> offer = UpdateOffer(file, kProgramVersion)) {
      const int result = Show_(Text(offer->Instruction), Text(offer->Content), offer->Icon,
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
  if (result == ResultYes && IsWebAddress(address)) Open_(Text(address));
}

}  // namespace marovel
