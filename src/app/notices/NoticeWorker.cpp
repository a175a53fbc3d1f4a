#include "notices/NoticeWorker.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cstdlib>

#include "common/ProgramInfo.h"
#include "notices/NoticeAddress.h"

namespace marovel {

TNoticeWorker::TNoticeWorker(const QUrl& address, const TNoticeLimits& limits)
    : Address_(address), Limits_(limits) {
  setObjectName("NoticeWorker");
  qRegisterMetaType<TNoticeFile>();
}

TNoticeWorker::~TNoticeWorker() {
  requestInterruption();
  quit();
  wait();
}

std::optional<QUrl> TNoticeWorker::NoticeAddress() {
  const std::optional<std::string> address = NoticeFileAddress(std::getenv(kNoticeUrlVariable));
  if (!address) return std::nullopt;
  const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

void TNoticeWorker::run() {
  if (isInterruptionRequested()) return;
  const std::optional<QByteArray> body = Fetch();
  if (!body || isInterruptionRequested()) return;
  const TNoticeFile file = ParseNoticeFile(std::string_view(body->constData(), body->size()));
  if (file.NoticeText.empty() && file.LatestVersion.empty()) return;
  emit NoticeFileArrived(file);
}

std::optional<QByteArray> TNoticeWorker::Fetch() {
  // The proxy of the system (on Linux the desktop's settings and the
  // http_proxy family of variables), as a browser would take it.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
  // Made, used and destroyed in this thread: destroying it aborts whatever is
  // still under way.
  QNetworkAccessManager manager;
  manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

  QNetworkRequest request(Address_);
  request.setMaximumRedirectsAllowed(Limits_.MaxRedirects);
  // Nothing that tells the user or the machine apart: the program's version
  // only, no language of the user's, no cookies, no cache.
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QByteArray("Marovel/") + QByteArray(kProgramVersion));
  request.setRawHeader("Accept-Language", "en");
  // Qt would unpack a compressed answer before the bounds below see it.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

  QNetworkReply* reply = manager.get(request);
  reply->setReadBufferSize(Limits_.MaxBytes + 1);
  QByteArray body;
  bool tooLong = false;
  const auto refuse = [&] {
    tooLong = true;
    reply->abort();
  };
  const auto take = [&] {
    body += reply->read(Limits_.MaxBytes + 1 - body.size());
    if (body.size() > Limits_.MaxBytes) refuse();
  };
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > Limits_.MaxBytes) refuse();
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
  deadline.start(Limits_.TotalMs);
  // A stop request (QThread::quit) ends this loop too, even when it came
  // before the loop started.
  if (!reply->isFinished()) loop.exec();
  if (isInterruptionRequested() || !reply->isFinished() || tooLong) return std::nullopt;
  if (reply->error() != QNetworkReply::NoError) return std::nullopt;
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
    return std::nullopt;
  take();
  if (tooLong) return std::nullopt;
  return body;
}

}  // namespace marovel
