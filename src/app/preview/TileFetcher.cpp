/*
 * Hands out map tiles without ever waiting for the network. Tile() looks in memory, then in the
 * disk cache, and otherwise queues the key and returns a null picture. StartRequests() sends
 * queued keys while fewer than MaxRequests run, and Finished() stores the picture, emits
 * TileArrived() so that the next drawing finds it, and starts the next request. A key waits, runs
 * or has failed, and Tile() asks for it again in none of these states.
 */
#include "preview/TileFetcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "common/ProgramInfo.h"

namespace marovel {
namespace {

constexpr int kMemoryTiles = 256;
constexpr int kTimeoutMs = 15000;
constexpr qint64 kMaxTileBytes = 4 * 1024 * 1024;

}  // namespace

TTileFetcher::TTileFetcher(TTileSettings settings, QObject* parent)
    : QObject(parent), Settings_(std::move(settings)) {}

TTileFetcher::~TTileFetcher() = default;

QString TTileFetcher::Attribution() const {
  if (Settings_.Address.isEmpty()) return {};
  if (Settings_.Address.contains(QStringLiteral("openstreetmap.org")))
    return QString::fromUtf8(kOsmAttribution);
  return QUrl(Settings_.Address).host();
}

// The key holds slashes, so "3/4/2" becomes 3/4/2.tile in nested folders, which Finished() creates
// before writing.
QString TTileFetcher::CachePath(const QString& key) const {
  return Settings_.CacheFolder + '/' + key + QStringLiteral(".tile");
}

// Both containers are emptied together: an address left without its queue entry would make Tile()
// take the key for waiting and never request it. Running requests go on.
void TTileFetcher::BeginFrame() {
  Queue_.clear();
  Address_.clear();
}

QImage TTileFetcher::Tile(const TTile& tile) {
  if (Settings_.Address.isEmpty()) return {};
  const QString key = QStringLiteral("%1/%2/%3").arg(tile.Z).arg(tile.WrappedX()).arg(tile.Y);
  if (const auto it = Memory_.constFind(key); it != Memory_.constEnd()) return *it;
  // Nothing takes a key out of Failed_, so a failed tile is not tried again while this object
  // lives.
  if (Running_.contains(key) || Failed_.contains(key) || Address_.contains(key)) return {};
  if (!Settings_.CacheFolder.isEmpty()) {
    // The suffix .tile names no picture format; Qt recognises the format from the content.
    QImage cached(CachePath(key));
    if (!cached.isNull()) {
      // A full memory is emptied at once instead of tile by tile.
      if (Memory_.size() >= kMemoryTiles) Memory_.clear();
      Memory_.insert(key, cached);
      return cached;
    }
  }
  const std::string address = TileAddress(Settings_.Address.toStdString(), tile);
  if (address.empty()) return {};
  Queue_ << key;
  Address_.insert(key, QString::fromStdString(address));
  StartRequests();
  return {};
}

void TTileFetcher::StartRequests() {
  while (Running_.size() < MaxRequests && !Queue_.isEmpty()) {
    const QString key = Queue_.takeFirst();
    const QUrl url(Address_.take(key));
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
      Failed_ << key;
      continue;
    }
    if (Network_ == nullptr) Network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Marovel/") + QString::fromUtf8(kProgramVersion));
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = Network_->get(request);
    Running_ << key;
    ++Sent_;
    // With this as context, the connection ends if the fetcher is destroyed first.
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { Finished(reply, key); });
  }
}

void TTileFetcher::Finished(QNetworkReply* reply, const QString& key) {
  // The reply is still emitting finished here, so its deletion waits for the event loop.
  reply->deleteLater();
  Running_.remove(key);
  const QByteArray bytes =
      reply->error() == QNetworkReply::NoError ? reply->read(kMaxTileBytes) : QByteArray();
  QImage image;
  if (!bytes.isEmpty() && image.loadFromData(bytes)) {
    if (Memory_.size() >= kMemoryTiles) Memory_.clear();
    Memory_.insert(key, image);
    if (!Settings_.CacheFolder.isEmpty()) {
      const QString path = CachePath(key);
      QDir().mkpath(QFileInfo(path).absolutePath());
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write(bytes);
      // Closing writes out buffered bytes, so TrimCache() sees the new file's size.
      file.close();
      TrimCache();
    }
    emit TileArrived();
  } else {
    Failed_ << key;
  }
  StartRequests();
}

// The oldest tiles go until the cache is within its limit.
void TTileFetcher::TrimCache() {
  struct TEntry {
    QString Path;
    qint64 Size;
    QDateTime Time;
  };
  std::vector<TEntry> entries;
  qint64 total = 0;
  QDirIterator it(Settings_.CacheFolder, {QStringLiteral("*.tile")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    entries.push_back({info.filePath(), info.size(), info.lastModified()});
    total += info.size();
  }
  if (total <= Settings_.CacheLimit) return;
  std::sort(entries.begin(), entries.end(),
            [](const TEntry& a, const TEntry& b) { return a.Time < b.Time; });
  for (const TEntry& entry : entries) {
    if (total <= Settings_.CacheLimit) break;
    // Only a successful removal lowers the total. With a limit of 100 and files of 30, 40 and 50,
    // oldest first, the total of 120 drops to 90 and the loop stops.
    if (QFile::remove(entry.Path)) total -= entry.Size;
  }
}

}  // namespace marovel
