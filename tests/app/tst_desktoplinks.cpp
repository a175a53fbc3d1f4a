// The window's Google Earth commands and web links on the desktop's own
// associations and launcher, in a desktop made up in a temporary folder
// before the application starts (GLib reads the XDG folders once): a fake
// Google Earth and a fake browser, scripts that write down their arguments,
// and Google Earth's settings and My Places file in the fake home.
#include <stdlib.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/TaskMessage.h"
#include "desktop/DesktopLinks.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "links/LinkCommands.h"
#include "shell/HelpPanel.h"
#include "shell/MainForm.h"

using namespace marovel;

namespace {

// The folders, files and scripts come first and the environment is pointed at them last; that
// change holds for the whole process and is not undone. The temporary folder goes with the object,
// so it must outlive the tests.
class TFakeDesktop {
 public:
  TFakeDesktop() {
    const QString root = Dir.path() + "/";
    for (const char* folder :
         {"data/applications", "config/Google", "home/.googleearth", "sys", "etc", "bin"})
      QDir().mkpath(root + folder);
    // The MIME database is looked up under the XDG data folders, which the variables below
    // replace, so the machine's own one is linked in.
    QFile::link("/usr/share/mime", root + "sys/mime");
    Write(
        "data/applications/google-earth-pro.desktop",
        "[Desktop Entry]\nType=Application\nName=Google Earth\nExec=" + Program("earth") + " %f\n");
    Write("data/applications/browser.desktop",
          "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + Program("browser") + " %u\n");
    Write("data/applications/mimeinfo.cache",
          "[MIME Cache]\napplication/vnd.google-earth.kml+xml=google-earth-pro.desktop;\n"
          "x-scheme-handler/https=browser.desktop;\n");
    Write(QString("config/") + GeSettingsFile, "[General]\n");
    QFile::copy(QString(MAROVEL_TEST_DATA) + "/trip.kml", root + "home/.googleearth/myplaces.kml");
    const std::pair<const char*, QString> environment[] = {
        {"XDG_DATA_HOME", root + "data"}, {"XDG_CONFIG_HOME", root + "config"},
        {"XDG_DATA_DIRS", root + "sys"},  {"XDG_CONFIG_DIRS", root + "etc"},
        {"HOME", root + "home"},
    };
    for (const auto& [name, value] : environment) qputenv(name, QFile::encodeName(value));
    // With these gone, associations specific to the desktop running the tests are not consulted,
    // and its session bus is not named to the programs.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS"}) qunsetenv(name);
  }

  // What the program wrote down, once it has run.
  QString Log(const QString& name) const {
    // The program runs in a process of its own, so this waits up to five seconds for its log.
    // "<not run>" keeps a program that did not start apart from one started without arguments,
    // which logs "[]".
    QFile log(Dir.filePath("bin/" + name + ".log"));
    if (!QTest::qWaitFor([&log] { return log.exists(); }, 5000)) return "<not run>";
    log.open(QIODevice::ReadOnly);
    return QString::fromUtf8(log.readAll());
  }

  QTemporaryDir Dir;

 private:
  void Write(const QString& name, const QString& text) {
    QFile file(Dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
  }
  // A script that writes its arguments, each in brackets, to bin/NAME.log.
  QString Program(const QString& name) {
    const QString log = Dir.filePath("bin/" + name + ".log");
    const QString path = Dir.filePath("bin/" + name);
    // printf repeats its format for each argument: a and b give [a][b], none gives []. The text
    // goes to a .part file and is renamed once complete, so Log cannot find the log half written.
    Write("bin/" + name, "#!/bin/sh\nprintf '[%s]' \"$@\" > '" + log + ".part'\nmv '" + log +
                             ".part' '" + log + "'\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
};

// Messages land in Shown and are answered with OK at once, so no dialog holds a test up.
// LinkSystem is left alone, so the commands reach the desktop's real lookup.
class TRecordingForm : public TMainForm, public ITaskMessages {
 public:
  QStringList Shown;
  ITaskMessages& Messages() override { return *this; }
  int ShowTaskMessage(const std::string&, const std::string& instruction, const std::string&, int,
                      int) override {
    Shown << QString::fromStdString(instruction);
    return ResultOk;
  }
};

}  // namespace

class TestDesktopLinks : public QObject {
  Q_OBJECT
 public:
  explicit TestDesktopLinks(const TFakeDesktop& desktop) : Desktop(desktop) {}

 private slots:
  void init() {
    // A new window gives each test an empty Shown; the logs stay for the whole run, so a program
    // started by two tests could show the first one's log to the second.
    Form = std::make_unique<TRecordingForm>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  }
  void cleanup() { Form.reset(); }

  void openGoogleEarthStartsItsProgram() {
    Form->OpenGeBt->trigger();
    QCOMPARE(Form->Shown, QStringList());
    QCOMPARE(Desktop.Log("earth"), QString("[]"));
  }

  void videoLinkOpensTheBrowser() {
    QTest::mouseClick(Form->HelpPanel->VideoLabel, Qt::LeftButton);
    QCOMPARE(Desktop.Log("browser"), QString("[%1]").arg(Video));
    QCOMPARE(Form->Shown, QStringList());
  }

  void loadMyPlacesLoadsTheFileOfTheHomeFolder() {
    Form->LoadMyPlacesBt->trigger();
    QCOMPARE(Form->Shown, QStringList());
    QCOMPARE(Form->KmlTreePane->KmlModel->index(0, 0).data().toString(), QString("Sierra weekend"));
  }

 private:
  const TFakeDesktop& Desktop;
  std::unique_ptr<TRecordingForm> Form;
};

int main(int argc, char* argv[]) {
  // Declared first, it is also destroyed last, after the test that refers to it and the
  // application.
  TFakeDesktop desktop;
  QApplication app(argc, argv);
  TestDesktopLinks test(desktop);
  return QTest::qExec(&test, argc, argv);
}

#include "tst_desktoplinks.moc"
