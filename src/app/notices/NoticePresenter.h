// What the window does with an arrived notice file: it shows the notice and
// the offer of a newer version when they are due (notices/NoticeSchedule.h),
// through the window's message dialog, and opens their web page when the user
// asks for it. It waits for a moment when the window is free: not while a
// dialog or a menu is open, a command is busy or a mouse button is held.
#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "notices/NoticeFile.h"

class QWidget;

namespace marovel {

class TNoticePresenter : public QObject {
  Q_OBJECT
 public:
  // Shows a message over the window with the caption MessageCaption and
  // answers the result code; yesCaption, when not empty, replaces the caption
  // of the Yes button.
  using TShowMessage = std::function<int(const QString& instruction, const QString& content,
                                         int icon, int buttons, const QString& yesCaption)>;
  // Opens a web address in the user's browser.
  using TOpenUrl = std::function<bool(const QString& address)>;
  // Today's local date.
  using TClock = std::function<QDate()>;

  TNoticePresenter(QWidget* window, TShowMessage show, TOpenUrl open,
                   TClock clock = &QDate::currentDate);

  // The notice and the offer of the file, each when it is due, as soon as
  // the window is free. A later file replaces one still waiting.
  void NoticeFileArrived(const marovel::TNoticeFile& file);
  // Nothing more is shown (the window is closing).
  void Cancel();

 signals:
  // An arrived file has been dealt with, whether something was shown or not.
  void Done();

 private:
  bool WindowFree() const;
  void ShowWhenFree();
  void Present(const TNoticeFile& file);
  // Opens the address of an answered message, when it is a web address.
  void OpenIfAsked(int result, const std::string& address);

  QPointer<QWidget> Window_;
  TShowMessage Show_;
  TOpenUrl Open_;
  TClock Clock_;
  std::optional<TNoticeFile> Waiting_;
  QTimer Retry_;
  bool Cancelled_ = false;
};

}  // namespace marovel
