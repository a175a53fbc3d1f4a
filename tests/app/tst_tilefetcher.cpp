// The preview's map tiles against a tile server on the loopback: nothing
// fetched while no address is set, the program's User-Agent, never more than
// two requests at a time, tiles kept on disk and read back without a request,
// the cache's size limit, a failing server left alone; and the map drawing
// the tiles it has, with their attribution.
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "preview/MapCanvas.h"
#include "preview/TileFetcher.h"

using namespace marovel;

namespace {

// Serves a 256-pixel PNG for every GET, each answer a little later, and
// counts the requests and how many were waiting at once.
class TTileServer : public QObject {
 public:
  int Requests = 0;
  int Waiting = 0;
  int MostWaiting = 0;
  QStringList Paths;
  QStringList Agents;
  bool Fail = false;

  TTileServer() {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(10, 200, 30));
    QBuffer buffer(&Png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    connect(&Server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = Server.nextPendingConnection())
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    });
    QVERIFY(Server.listen(QHostAddress::LocalHost));
  }
  QString Address() const {
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(Server.serverPort());
  }

 private:
  void Read(QTcpSocket* socket) {
    QByteArray& text = Pending[socket];
    text += socket->readAll();
    if (!text.contains("\r\n\r\n")) return;
    const QList<QByteArray> lines = text.split('\n');
    text.clear();
    ++Requests;
    Paths << QString::fromLatin1(lines[0].split(' ').value(1));
    for (const QByteArray& line : lines)
      if (line.toLower().startsWith("user-agent:"))
        Agents << QString::fromLatin1(line.mid(11).trimmed());
    MostWaiting = std::max(MostWaiting, ++Waiting);
    QTimer::singleShot(30, socket, [this, socket] {
      --Waiting;
      const QByteArray body = Fail ? QByteArray("no") : Png;
      socket->write((Fail ? "HTTP/1.1 500 Error\r\n" : "HTTP/1.1 200 OK\r\n") +
                    QByteArray("Content-Type: image/png\r\nContent-Length: ") +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
    });
  }
  QTcpServer Server;
  QByteArray Png;
  QHash<QTcpSocket*, QByteArray> Pending;
};

TTile Tile(int z, int x, int y) {
  TTile tile;
  tile.Z = z;
  tile.X = x;
  tile.Y = y;
  return tile;
}

qint64 FolderBytes(const QString& folder) {
  qint64 total = 0;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) total += QFileInfo(it.next()).size();
  return total;
}

}  // namespace

class TestTileFetcher : public QObject {
  Q_OBJECT
 private slots:
  void nothingIsFetchedWithoutAnAddress();
  void fetchesTwoAtATimeAndKeepsThemOnDisk();
  void cacheKeepsWithinItsLimit();
  void aFailingServerIsLeftAlone();
  void theMapDrawsTheTilesWithTheirAttribution();
};

void TestTileFetcher::nothingIsFetchedWithoutAnAddress() {
  TTileServer server;
  QTemporaryDir cache;
  TTileFetcher fetcher({QString(), cache.path()});
  QVERIFY(fetcher.Tile(Tile(0, 0, 0)).isNull());
  QVERIFY(fetcher.Attribution().isEmpty());
  QTest::qWait(100);
  QCOMPARE(server.Requests, 0);
  QCOMPARE(fetcher.RequestsSent(), 0);
}

void TestTileFetcher::fetchesTwoAtATimeAndKeepsThemOnDisk() {
  TTileServer server;
  QTemporaryDir cache;
  {
    TTileFetcher fetcher({server.Address(), cache.path()});
    QSignalSpy arrived(&fetcher, &TTileFetcher::TileArrived);
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 2; ++y) QVERIFY(fetcher.Tile(Tile(3, x, y)).isNull());
    // Asked again while under way: no second request.
    QVERIFY(fetcher.Tile(Tile(3, 0, 0)).isNull());
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 8, 10000);
    QCOMPARE(server.Requests, 8);
    QCOMPARE(server.MostWaiting, 2);
    QVERIFY(server.Paths.contains("/3/2/1.png"));
    for (const QString& agent : server.Agents)
      QVERIFY2(agent.startsWith("Marovel/"), qPrintable(agent));
    const QImage tile = fetcher.Tile(Tile(3, 2, 1));
    QCOMPARE(tile.size(), QSize(256, 256));
    QCOMPARE(tile.pixelColor(5, 5), QColor(10, 200, 30));
    // A tile one turn further is the same tile.
    QVERIFY(!fetcher.Tile(Tile(3, 10, 1)).isNull());
    QCOMPARE(fetcher.Attribution(), QString("127.0.0.1"));
  }
  // Another run: from the disk, without a request.
  TTileFetcher again({server.Address(), cache.path()});
  QVERIFY(!again.Tile(Tile(3, 1, 1)).isNull());
  QTest::qWait(50);
  QCOMPARE(server.Requests, 8);
  QCOMPARE(again.RequestsSent(), 0);
}

void TestTileFetcher::cacheKeepsWithinItsLimit() {
  TTileServer server;
  QTemporaryDir cache;
  TTileSettings settings{server.Address(), cache.path()};
  {
    TTileFetcher probe(settings);
    QSignalSpy arrived(&probe, &TTileFetcher::TileArrived);
    probe.Tile(Tile(1, 0, 0));
    QTRY_COMPARE(arrived.size(), 1);
  }
  const qint64 one = FolderBytes(cache.path());
  QVERIFY(one > 0);
  settings.CacheLimit = 3 * one;
  TTileFetcher fetcher(settings);
  QSignalSpy arrived(&fetcher, &TTileFetcher::TileArrived);
  for (int x = 0; x < 4; ++x) fetcher.Tile(Tile(4, x, 0));
  QTRY_COMPARE(arrived.size(), 4);
  QVERIFY(FolderBytes(cache.path()) <= 3 * one);
  // The newest stay.
  QVERIFY(QFileInfo::exists(cache.path() + "/4/3/0.tile"));
  QVERIFY(!QFileInfo::exists(cache.path() + "/1/0/0.tile"));
}

void TestTileFetcher::aFailingServerIsLeftAlone() {
  TTileServer server;
  server.Fail = true;
  QTemporaryDir cache;
  TTileFetcher fetcher({server.Address(), cache.path()});
  QVERIFY(fetcher.Tile(Tile(2, 1, 1)).isNull());
  QTRY_COMPARE(server.Requests, 1);
  QTest::qWait(100);
  QVERIFY(fetcher.Tile(Tile(2, 1, 1)).isNull());
  QTest::qWait(100);
  QCOMPARE(server.Requests, 1);  // not asked again
  QCOMPARE(FolderBytes(cache.path()), 0);
}

void TestTileFetcher::theMapDrawsTheTilesWithTheirAttribution() {
  TTileServer server;
  QTemporaryDir cache;
  TTileFetcher fetcher({server.Address(), cache.path()});
  TMapCanvas map(nullptr);
  map.resize(300, 200);
  map.SetTileSource(&fetcher);
  map.SetShape(std::make_shared<TPreparedShape>());
  QObject::connect(&fetcher, &TTileFetcher::TileArrived, &map, qOverload<>(&QWidget::update));
  map.grab();  // asks for the tiles of the whole world
  QTRY_VERIFY(server.Requests > 0 && server.Waiting == 0);
  QTest::qWait(50);
  const QImage picture = map.grab().toImage();
  QCOMPARE(picture.pixelColor(120, 73), QColor(10, 200, 30));    // off the graticule
  QVERIFY(picture.pixelColor(295, 195) != QColor(10, 200, 30));  // the attribution's box
}

QTEST_MAIN(TestTileFetcher)
#include "tst_tilefetcher.moc"
