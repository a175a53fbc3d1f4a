// The map tiles under the preview, from a tile server whose address the user
// gives (the setting Preview/TileAddress, empty by default: then nothing is
// ever fetched). Fetched with Qt Network with the program's own User-Agent,
// never more than two at a time; kept on disk in a cache folder with a size
// limit (the oldest tiles go first) and in memory. A tile that cannot be
// fetched is left out, without a message: the map draws the shape alone.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include "preview/TileSource.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace marovel {

struct TTileSettings {
  QString Address;                          // with {z}, {x} and {y}; empty: no tiles
  QString CacheFolder;                      // where tiles are kept between runs
  qint64 CacheLimit = 100LL * 1024 * 1024;  // bytes on disk
};

class TTileFetcher : public QObject, public ITileSource {
  Q_OBJECT
 public:
  static constexpr int MaxRequests = 2;

  explicit TTileFetcher(TTileSettings settings, QObject* parent = nullptr);
  ~TTileFetcher() override;

  void BeginFrame() override;
  QImage Tile(const TTile& tile) override;
  QString Attribution() const override;

  const TTileSettings& Settings() const { return Settings_; }
  // Requests sent so far (tests).
  int RequestsSent() const { return Sent_; }

 signals:
  // A tile arrived: the map draws again.
  void TileArrived();

 private:
  void StartRequests();
  void Finished(QNetworkReply* reply, const QString& key);
  void TrimCache();
  QString CachePath(const QString& key) const;

  TTileSettings Settings_;
  QNetworkAccessManager* Network_ = nullptr;
  QHash<QString, QImage> Memory_;
  QStringList Queue_;                // keys waiting, newest frame's
  QHash<QString, QString> Address_;  // the address of each waiting key
  QSet<QString> Running_;
  QSet<QString> Failed_;
  int Sent_ = 0;
};

}  // namespace marovel
