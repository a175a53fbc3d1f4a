// The online notices against a local HTTP server started by the test: the
// worker, the presenter with a frozen clock, and the window.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/FakeLinks.h"
#include "common/TaskMessage.h"
#include "notices/NoticePresenter.h"
#include "notices/NoticeStore.h"
#include "notices/NoticeWorker.h"
#include "shell/MainForm.h"

using namespace marovel;

namespace {

const QByteArray kNoticeFile =
    "[Notice]\n"
    "Id=2026-12-01\n"
    "Text=Marovel 6.4 reads <b>Zip64</b> archives &amp; more.\n"
    "Url=https://www.brelmont.com/marovel/news/\n"
    "Button=Read more\n"
    "[Version]\n"
    "Latest=6.4\n"
    "Url=https://www.brelmont.com/marovel/download/\n";
const QString kNoticeText = "Marovel 6.4 reads <b>Zip64</b> archives &amp; more.";
const QString kOfferText = "A new version of Marovel is available: 6.4.";

// A notice file of the given size in bytes: a notice, then comment lines.
QByteArray PaddedFile(qint64 size) {
  QByteArray file = "[Notice]\nId=big\nText=A long file.\n";
  while (file.size() < size)
    file += QByteArray(qMin<qint64>(99, size - file.size() - 1), ';') + '\n';
  return file;
}

// What the local server answers.
enum class TAnswer {
  File,             // Status with Body, its length announced
  Garbage,          // bytes that are no HTTP at all
  Huge,             // a 10 MB notice file, its length announced
  HugeUnannounced,  // the same without a length, ended by closing
  RedirectLoop,     // "302 Found" back to the same address
  RedirectOnce,     // "302 Found" to another path, which answers File
  Stall,            // the headers and part of the body, then nothing
};

// An HTTP server on 127.0.0.1 that answers every request alike and keeps the
// head of each request.
class TNoticeServer : public QObject {
 public:
  TAnswer Answer = TAnswer::File;
  int Status = 200;
  QByteArray Body = kNoticeFile;
  QList<QByteArray> Requests;
  int Stalled = 0;  // connections left waiting mid-answer
  int Closed = 0;   // connections that ended

  TNoticeServer() {
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection()) Accept(socket);
    });
  }
  QString Url(const QString& path = "/notice.ini") const {
    return QString("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path);
  }

 private:
  void Accept(QTcpSocket* socket) {
    auto head = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, this, [=, this] {
      if (*answered) return socket->readAll(), void();
      *head += socket->readAll();
      const qsizetype end = head->indexOf("\r\n\r\n");
      if (end < 0) return;
      *answered = true;
      Requests << head->left(end);
      Respond(socket, head->left(end));
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      ++Closed;
      socket->deleteLater();
    });
  }

  static QByteArray Head(int status, const QByteArray& fields) {
    const QByteArray reason = status == 200 ? "OK" : status == 302 ? "Found" : "Not Found";
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" + fields +
           "Connection: close\r\n\r\n";
  }

  static QByteArray Length(qint64 size) {
    return "Content-Length: " + QByteArray::number(size) + "\r\n";
  }

  void Respond(QTcpSocket* socket, const QByteArray& head) {
    const QByteArray path = head.split(' ').value(1);
    switch (Answer) {
      case TAnswer::File:
        socket->write(
            Head(Status, "Content-Type: text/plain; charset=utf-8\r\n" + Length(Body.size())) +
            Body);
        break;
      case TAnswer::Garbage: {
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
        socket->write(noise);
        break;
      }
      case TAnswer::Huge:
        socket->write(Head(200, Length(10 << 20)) + PaddedFile(10 << 20));
        break;
      case TAnswer::HugeUnannounced:
        socket->write(Head(200, "") + PaddedFile(10 << 20));
        break;
      case TAnswer::RedirectLoop:
        socket->write(Head(302, "Location: " + Url().toUtf8() + "\r\n" + Length(0)));
        break;
      case TAnswer::RedirectOnce:
        if (path == "/moved")
          socket->write(Head(200, Length(Body.size())) + Body);
        else
          socket->write(Head(302, "Location: /moved\r\n" + Length(0)));
        break;
      case TAnswer::Stall:
        socket->write(Head(200, Length(1000)) + "[Notice]\nText=Half a no");
        ++Stalled;
        return;  // and never more
    }
    socket->disconnectFromHost();
  }

  QTcpServer FServer;
};

// An address where nothing listens.
QString RefusingUrl() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QString("http://127.0.0.1:%1/notice.ini").arg(port);
}

// Runs a worker to its end; what it handed over, and how long it took.
struct TFetch {
  QList<TNoticeFile> Arrived;
  qint64 Ms = 0;
};
TFetch Fetch(const QString& url, const TNoticeLimits& limits = {}) {
  TFetch fetch;
  TNoticeWorker worker{QUrl(url), limits};
  QObject receiver;
  QObject::connect(
      &worker, &TNoticeWorker::NoticeFileArrived, &receiver,
      [&](const TNoticeFile& file) { fetch.Arrived << file; }, Qt::QueuedConnection);
  QElapsedTimer clock;
  clock.start();
  worker.start();
  if (!QTest::qWaitFor([&] { return worker.isFinished(); }, 20000)) return fetch;
  fetch.Ms = clock.elapsed();
  QCoreApplication::processEvents();
  return fetch;
}

// The window with a browser that opens nothing: it writes down what it was
// asked to open.
class TNoticeForm : public TMainForm {
 public:
  testing::TFakeLinks Links;
  TNoticeForm() { Links.Browser = {true, "browser %u", "browser.desktop"}; }
  ILinkSystem& LinkSystem() override { return Links; }
  TNoticePresenter* Presenter() { return findChild<TNoticePresenter*>("NoticePresenter"); }
};

// Watches for modal dialogs while it lives: writes down the instruction of
// each and answers it with the next of Answers (a button's caption; "" or
// none left: Escape).
class TDialogWatcher : public QObject {
 public:
  QStringList Seen;
  QStringList Answers;
  QStringList Captions;  // the buttons of each dialog, sorted and joined with '|'
  bool PlainText = true;

  TDialogWatcher() {
    connect(&FTimer, &QTimer::timeout, this, &TDialogWatcher::Look);
    FTimer.start(10);
  }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == FLast) return;
    FLast = modal;
    auto* instruction = modal->findChild<QLabel*>("InstructionLabel");
    Seen << (instruction != nullptr ? instruction->text() : modal->objectName());
    if (instruction != nullptr && instruction->textFormat() != Qt::PlainText) PlainText = false;
    QStringList captions;
    QPushButton* chosen = nullptr;
    const QString answer = Answers.isEmpty() ? QString() : Answers.takeFirst();
    if (auto* box = modal->findChild<QDialogButtonBox*>("ButtonBox"))
      for (QAbstractButton* button : box->buttons()) {
        captions << button->text();
        if (!answer.isEmpty() && button->text() == answer)
          chosen = qobject_cast<QPushButton*>(button);
      }
    captions.sort();
    Captions << captions.join('|');
    if (chosen != nullptr)
      chosen->click();
    else
      QTest::keyClick(modal, Qt::Key_Escape);
  }

  QTimer FTimer;
  QPointer<QWidget> FLast;
};

QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brelmont", "Marovel");
}

}  // namespace

class TestNotices : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void workerHandsOverOnlyACompleteNoticeFile_data();
  void workerHandsOverOnlyACompleteNoticeFile();
  void requestCarriesNothingButTheRequest();
  void systemProxyIsHonoured();
  void eachAtMostOnceADay();
  void addressOpenedOnlyOnTheUsersChoice_data();
  void addressOpenedOnlyOnTheUsersChoice();
  void waitsUntilTheWindowIsFree();
  void windowShowsTheNoticeOnceAndOffersTheVersion();
  void windowClosesWithinASecondWhileTheServerStalls();
  void settingTurnsTheNoticesOff();
};

void TestNotices::initTestCase() {
  // The system's proxy settings come from the environment here: none, unless
  // a test sets one.
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                           "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"})
    qunsetenv(name);
  // The settings live in the scratch folder of the test (TestEnvironment.cpp).
  QVERIFY(Settings().fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  QVERIFY(!qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(QDir::homePath() + "/.config"));
}

void TestNotices::init() {
  QSettings settings = Settings();
  settings.remove("Notices");
  settings.sync();
  qputenv("MAROVEL_NOTICE_URL", "off");
}

void TestNotices::workerHandsOverOnlyACompleteNoticeFile_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("text");  // the notice handed over; empty: nothing
  const auto file = int(TAnswer::File);
  QTest::newRow("notice file") << file << 200 << kNoticeFile << kNoticeText;
  QTest::newRow("just under the bound") << file << 200 << PaddedFile(64 * 1024) << "A long file.";
  QTest::newRow("just over the bound") << file << 200 << PaddedFile(64 * 1024 + 1) << "";
  QTest::newRow("one redirect") << int(TAnswer::RedirectOnce) << 200 << kNoticeFile << kNoticeText;
  QTest::newRow("404") << file << 404 << kNoticeFile << "";
  QTest::newRow("not a notice file") << file << 200 << QByteArray("<html>Sign in</html>") << "";
  QTest::newRow("binary body") << file << 200 << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << "";
  QTest::newRow("garbage instead of HTTP") << int(TAnswer::Garbage) << 0 << QByteArray() << "";
  QTest::newRow("10 MB announced") << int(TAnswer::Huge) << 0 << QByteArray() << "";
  QTest::newRow("10 MB unannounced") << int(TAnswer::HugeUnannounced) << 0 << QByteArray() << "";
  QTest::newRow("redirect loop") << int(TAnswer::RedirectLoop) << 0 << QByteArray() << "";
  QTest::newRow("stall after the headers") << int(TAnswer::Stall) << 0 << QByteArray() << "";
  QTest::newRow("connection refused") << -1 << 0 << QByteArray() << "";
}

void TestNotices::workerHandsOverOnlyACompleteNoticeFile() {
  QFETCH(int, answer);
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(QString, text);
  TNoticeServer server;
  server.Answer = TAnswer(answer);
  server.Status = status;
  server.Body = body;
  const TNoticeLimits limits{64 * 1024, 1500, 5};
  const TFetch fetch = Fetch(answer < 0 ? RefusingUrl() : server.Url(), limits);
  QVERIFY2(fetch.Ms > 0, "the worker did not end");
  // Nothing waits longer than the whole fetch may take.
  QVERIFY2(fetch.Ms < limits.TotalMs + 1000, qPrintable(QString::number(fetch.Ms)));
  if (text.isEmpty()) {
    QCOMPARE(fetch.Arrived.size(), 0);
  } else {
    QCOMPARE(fetch.Arrived.size(), 1);
    QCOMPARE(QString::fromStdString(fetch.Arrived[0].NoticeText), text);
  }
  // The loop is followed as far as allowed (Qt may send a request again on a
  // new connection when the server closed the old one).
  if (server.Answer == TAnswer::RedirectLoop)
    QVERIFY2(server.Requests.size() > limits.MaxRedirects &&
                 server.Requests.size() <= 2 * (1 + limits.MaxRedirects),
             qPrintable(QString::number(server.Requests.size())));
  if (server.Answer == TAnswer::Stall) QVERIFY(fetch.Ms >= limits.TotalMs - 100);
}

void TestNotices::requestCarriesNothingButTheRequest() {
  TNoticeServer server;
  QCOMPARE(Fetch(server.Url()).Arrived.size(), 1);
  QCOMPARE(server.Requests.size(), 1);
  const QList<QByteArray> lines = server.Requests[0].split('\n');
  QCOMPARE(lines[0].trimmed(), QByteArray("GET /notice.ini HTTP/1.1"));
  QMap<QByteArray, QByteArray> fields;
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype colon = line.indexOf(':');
    fields[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
  }
  QCOMPARE(fields.value("user-agent"), QByteArray("Marovel/6.3"));
  QCOMPARE(fields.value("accept-language"), QByteArray("en"));
  const QSet<QByteArray> allowed = {
      "host",       "user-agent",    "accept-language", "accept-encoding",
      "connection", "cache-control", "pragma"};
  for (const QByteArray& name : fields.keys()) QVERIFY2(allowed.contains(name), name.constData());
}

void TestNotices::systemProxyIsHonoured() {
  // The local server stands in for a proxy: the request for a host that does
  // not exist reaches it, with the whole address in the request line.
  TNoticeServer proxy;
  qputenv("http_proxy", proxy.Url("/").toUtf8());
  const TFetch fetch = Fetch("http://notices.marovel.invalid/notice.ini");
  qunsetenv("http_proxy");
  QCOMPARE(proxy.Requests.size(), 1);
  QVERIFY2(proxy.Requests[0].startsWith("GET http://notices.marovel.invalid/notice.ini HTTP/1.1"),
           proxy.Requests[0].constData());
  QCOMPARE(fetch.Arrived.size(), 1);
}

// One run of the program after another, each on a day of a frozen clock, with
// what the server says then: the notice and the offer shown that run.
void TestNotices::eachAtMostOnceADay() {
  struct Run {
    const char* name;
    QDate day;
    QByteArray file;
    int answer;  // how each dialog is closed
    QStringList shown;
  };
  const QByteArray idA = "[Notice]\nId=A\nText=Notice A\n";
  const QByteArray idB = "[Notice]\nId=B\nText=Notice B\n";
  const QDate first(2026, 12, 1);
  const Run runs[] = {
      {"first run",
       first,
       idA + "[Version]\nLatest=6.4\n",
       ResultOk,
       {"Notice A", "A new version of Marovel is available: 6.4."}},
      {"same day", first, idA + "[Version]\nLatest=6.4\n", ResultOk, {}},
      {"same day, new notice", first, idB + "[Version]\nLatest=6.4\n", ResultOk, {"Notice B"}},
      {"same day, newer version",
       first,
       idB + "[Version]\nLatest=6.4.1\n",
       ResultNo,
       {"A new version of Marovel is available: 6.4.1."}},
      {"next day",
       first.addDays(1),
       idB + "[Version]\nLatest=6.4.1\n",
       ResultCancel,
       {"Notice B", "A new version of Marovel is available: 6.4.1."}},
      {"own and older versions", first.addDays(2), "[Version]\nLatest=6.3\n", ResultOk, {}},
      {"older version", first.addDays(2), "[Version]\nLatest=5.9\n", ResultOk, {}},
      {"no dialog could be shown", first.addDays(3), idB, ResultNone, {"Notice B"}},
      {"so it comes again", first.addDays(3), idB, ResultOk, {"Notice B"}},
  };
  QWidget window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  for (const Run& run : runs) {
    QStringList shown;
    TNoticePresenter presenter(
        &window,
        [&](const QString& instruction, const QString&, int, int, const QString&) {
          shown << instruction;
          return run.answer;
        },
        [](const QString&) { return true; }, [&] { return run.day; });
    QSignalSpy done(&presenter, &TNoticePresenter::Done);
    presenter.NoticeFileArrived(ParseNoticeFile(run.file.toStdString()));
    QVERIFY2(done.wait(2000), run.name);
    QCOMPARE(shown, run.shown);
  }
  QCOMPARE(Settings().value("Notices/NoticeId").toString(), "B");
  QCOMPARE(Settings().value("Notices/NoticeDay").toString(), "2026-12-04");
}

void TestNotices::addressOpenedOnlyOnTheUsersChoice_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("answer");
  QTest::addColumn<int>("buttons");
  QTest::addColumn<QString>("yesCaption");
  QTest::addColumn<QStringList>("opened");
  const QByteArray notice = "[Notice]\nText=News\nUrl=https://www.brelmont.com/marovel/news/\n";
  const QByteArray offer = "[Version]\nLatest=7.0\nUrl=http://www.brelmont.com/dl/\n";
  const int okYes = ButtonOk | ButtonYes;
  QTest::newRow("notice: the page's button")
      << notice << int(ResultYes) << okYes << "Read more"
      << QStringList{"https://www.brelmont.com/marovel/news/"};
  QTest::newRow("notice: OK") << notice << int(ResultOk) << okYes << "Read more" << QStringList();
  QTest::newRow("notice: closed") << notice << int(ResultCancel) << okYes << "Read more"
                                  << QStringList();
  QTest::newRow("notice: its own caption")
      << QByteArray(notice + "Button=Zip64 & more\n") << int(ResultYes) << okYes << "Zip64 & more"
      << QStringList{"https://www.brelmont.com/marovel/news/"};
  QTest::newRow("notice: no web page, no button")
      << QByteArray("[Notice]\nText=News\nUrl=file:///etc/passwd\n") << int(ResultYes)
      << int(ButtonOk) << "" << QStringList();
  QTest::newRow("offer: yes") << offer << int(ResultYes) << int(ButtonYes | ButtonNo) << ""
                              << QStringList{"http://www.brelmont.com/dl/"};
  QTest::newRow("offer: no") << offer << int(ResultNo) << int(ButtonYes | ButtonNo) << ""
                             << QStringList();
  QTest::newRow("offer: no page of its own")
      << QByteArray("[Version]\nLatest=7.0\nUrl=javascript:alert(1)\n") << int(ResultYes)
      << int(ButtonYes | ButtonNo) << "" << QStringList{"https://www.brelmont.com/marovel/"};
}

void TestNotices::addressOpenedOnlyOnTheUsersChoice() {
  QFETCH(QByteArray, file);
  QFETCH(int, answer);
  QFETCH(int, buttons);
  QFETCH(QString, yesCaption);
  QFETCH(QStringList, opened);
  QWidget window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QStringList asked;
  QList<int> offered;
  QStringList captions;
  TNoticePresenter presenter(
      &window,
      [&](const QString&, const QString&, int, int set, const QString& yes) {
        offered << set;
        captions << yes;
        return answer;
      },
      [&](const QString& address) {
        asked << address;
        return true;
      });
  QSignalSpy done(&presenter, &TNoticePresenter::Done);
  presenter.NoticeFileArrived(ParseNoticeFile(file.toStdString()));
  QVERIFY(done.wait(2000));
  QCOMPARE(offered, QList<int>{buttons});
  QCOMPARE(captions, QStringList{yesCaption});
  QCOMPARE(asked, opened);
}

// Not over another dialog, nor while a command is busy: the notice waits.
void TestNotices::waitsUntilTheWindowIsFree() {
  QWidget window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QStringList shown;
  TNoticePresenter presenter(
      &window,
      [&](const QString& instruction, const QString&, int, int, const QString&) {
        shown << instruction;
        return int(ResultOk);
      },
      [](const QString&) { return true; });
  const TNoticeFile file = ParseNoticeFile("[Notice]\nText=Later\n");

  QApplication::setOverrideCursor(Qt::WaitCursor);
  presenter.NoticeFileArrived(file);
  QTest::qWait(600);
  QVERIFY(shown.isEmpty());
  QApplication::restoreOverrideCursor();
  QTRY_COMPARE(shown, QStringList{"Later"});

  QDialog other(&window);
  other.setModal(true);
  other.show();
  QTRY_VERIFY(QApplication::activeModalWidget() == &other);
  Settings().remove("Notices");
  presenter.NoticeFileArrived(file);
  QTest::qWait(600);
  QCOMPARE(shown.size(), 1);
  other.close();
  QTRY_COMPARE(shown.size(), 2);

  // Nothing at all once the window is closing.
  Settings().remove("Notices");
  presenter.Cancel();
  presenter.NoticeFileArrived(file);
  QTest::qWait(400);
  QCOMPARE(shown.size(), 2);
}

void TestNotices::windowShowsTheNoticeOnceAndOffersTheVersion() {
  TNoticeServer server;
  qputenv("MAROVEL_NOTICE_URL", server.Url().toUtf8());
  const QDate day = QDate::currentDate();
  {
    TDialogWatcher watcher;
    watcher.Answers = QStringList{"Read more", "&No"};
    TNoticeForm form;
    form.show();
    QTRY_VERIFY(form.Presenter() != nullptr);
    QSignalSpy done(form.Presenter(), &TNoticePresenter::Done);
    QVERIFY(done.wait(5000));
    // The server's text is shown as it is written, never as markup; the
    // page opens on the notice's button; No to the offer opens nothing.
    QCOMPARE(watcher.Seen, (QStringList{kNoticeText, kOfferText}));
    QVERIFY(watcher.PlainText);
    QCOMPARE(watcher.Captions, (QStringList{"OK|Read more", "&No|&Yes"}));
    QCOMPARE(form.Links.Started,
             std::vector<std::string>{"open https://www.brelmont.com/marovel/news/"});
    form.close();
  }
  // Started again the same day: the file is fetched, nothing is shown.
  TDialogWatcher watcher;
  TNoticeForm form;
  form.show();
  QTRY_VERIFY(form.Presenter() != nullptr);
  QSignalSpy done(form.Presenter(), &TNoticePresenter::Done);
  QVERIFY(done.wait(5000));
  if (QDate::currentDate() != day) QSKIP("midnight passed during the test");
  QCOMPARE(server.Requests.size(), 2);
  QCOMPARE(watcher.Seen, QStringList());
  QVERIFY(form.Links.Started.empty());
}

void TestNotices::windowClosesWithinASecondWhileTheServerStalls() {
  TNoticeServer server;
  server.Answer = TAnswer::Stall;
  qputenv("MAROVEL_NOTICE_URL", server.Url().toUtf8());
  TDialogWatcher watcher;
  auto form = std::make_unique<TNoticeForm>();
  form->show();
  QTRY_COMPARE(server.Stalled, 1);
  QTest::qWait(200);  // the worker waits for the rest of the answer
  QElapsedTimer clock;
  clock.start();
  form->close();
  const qint64 ms = clock.elapsed();
  QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
  QVERIFY(form->isHidden());
  // The worker has ended: its connection is gone, and nothing arrives later.
  QTRY_COMPARE(server.Closed, 1);
  form.reset();
  QTest::qWait(300);
  QCOMPARE(watcher.Seen, QStringList());
}

void TestNotices::settingTurnsTheNoticesOff() {
  struct Row {
    const char* value;
    bool enabled;
  };
  const Row rows[] = {{"false", false}, {"False", false}, {" off ", false}, {"NO", false},
                      {"0", false},     {"true", true},   {"1", true},      {"", true}};
  for (const Row& r : rows) {
    Settings().setValue("Notices/Enabled", r.value);
    QCOMPARE(TNoticeStore().Enabled(), r.enabled);
  }
  Settings().remove("Notices/Enabled");
  QVERIFY(TNoticeStore().Enabled());

  // With the setting off, the window does not even ask.
  TNoticeServer server;
  qputenv("MAROVEL_NOTICE_URL", server.Url().toUtf8());
  Settings().setValue("Notices/Enabled", "false");
  TDialogWatcher watcher;
  {
    TNoticeForm form;
    form.show();
    QTest::qWait(1000);
    QVERIFY(form.Presenter() == nullptr);
  }
  QCOMPARE(server.Requests.size(), 0);
  // And the environment turns them off as well.
  Settings().remove("Notices/Enabled");
  qputenv("MAROVEL_NOTICE_URL", "off");
  {
    TNoticeForm form;
    form.show();
    QTest::qWait(300);
    QVERIFY(form.Presenter() == nullptr);
  }
  QCOMPARE(watcher.Seen, QStringList());
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
