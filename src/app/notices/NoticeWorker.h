// The background worker of the online notices: fetches the notice file in a
// thread of its own, with the system's proxy settings, and hands what it read
// to the window through the event loop. It shows nothing and sends nothing
// but the request for the file; whatever goes wrong (no network, a refusal,
// a redirect loop, a slow or stalled server, an answer too long or not a
// notice file) simply ends it without a word.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QThread>
#include <QUrl>
#include <optional>

#include "notices/NoticeFile.h"

namespace marovel {

// The bounds of one fetch.
struct TNoticeLimits {
  // A longer answer is dropped as soon as it shows to be longer.
  qint64 MaxBytes = 64 * 1024;
  // The whole fetch, redirects included, in milliseconds.
  int TotalMs = 15000;
  int MaxRedirects = 5;
};

class TNoticeWorker : public QThread {
  Q_OBJECT
 public:
  explicit TNoticeWorker(const QUrl& address, const TNoticeLimits& limits = {});
  // Ends the fetch and waits for the thread, when it still runs.
  ~TNoticeWorker() override;

  // The address as the worker fetches it: the maker's, or the environment's
  // (see notices/NoticeAddress.h); none when the environment turns the
  // notices off.
  static std::optional<QUrl> NoticeAddress();

 signals:
  // A notice file arrived and holds a notice or a version. Emitted from the
  // worker's thread, so a receiver in the window gets it queued.
  void NoticeFileArrived(const marovel::TNoticeFile& file);

 protected:
  void run() override;

 private:
  // The body of a complete answer "200 OK" within the bounds; none when the
  // fetch failed or the worker was told to end.
  std::optional<QByteArray> Fetch();

  const QUrl Address_;
  const TNoticeLimits Limits_;
};

}  // namespace marovel

Q_DECLARE_METATYPE(marovel::TNoticeFile)
