// The Google Earth commands in the window: the "+" button's menu, "Open
// Google Earth" and "Load My Places" with their messages, the help panel's
// video link and the About button; over a system that starts nothing.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "app/FakeLinks.h"
#include "common/TaskMessage.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "links/LinkCommands.h"
#include "shell/AboutForm.h"
#include "shell/HelpPanel.h"
#include "shell/MainForm.h"

using namespace marovel;

namespace {

// The window with its messages written down instead of shown, over a
// system that starts nothing.
class TRecordingForm : public TMainForm, public ITaskMessages {
 public:
  QStringList Shown;  // "caption|icon|buttons|instruction|content"
  // Stands in for the system: tests fill it before the command runs and read back what it noted as
  // started.
  testing::TFakeLinks Links;
  ITaskMessages& Messages() override { return *this; }
  ILinkSystem& LinkSystem() override { return Links; }
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override {
    Shown << QStringList{QString::fromStdString(caption), QString::number(icon),
                         QString::number(buttons), QString::fromStdString(instruction),
                         QString::fromStdString(content)}
                 .join('|');
    return ResultOk;
  }
  QStringList Started() const {
    QStringList started;
    for (const std::string& s : Links.Started) started << QString::fromStdString(s);
    return started;
  }
};

// The line ShowTaskMessage writes for an error with an OK button and no content, hence the bar at
// the end with nothing after it.
QString Error(const char* instruction) {
  return QString("%1|%2|%3|%4|").arg(MessageCaption).arg(IconError).arg(ButtonOk).arg(instruction);
}

// Empty when nothing is loaded, as an invalid index has no data.
QString TopNode(TMainForm& form) {
  return form.KmlTreePane->KmlModel->index(0, 0).data().toString();
}

}  // namespace

class TestGeCommands : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    Form = std::make_unique<TRecordingForm>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    QVERIFY(Dir.isValid());
  }
  void cleanup() { Form.reset(); }

  void plusButtonPopsTheMenuUpAtItsCentre() {
    // The click has to clear a wait cursor that is still set, or it would stay over the open menu.
    // The corner expected below is 119 + 8 = 127 and 8 + 12 = 20, half of 16 and of 25 rounded
    // down.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTest::mouseClick(Form->GeOptionsBt, Qt::LeftButton);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QTRY_VERIFY(Form->GeOptionsPopup->isVisible());
    // The button is at 119, 8, 16 x 25 in the button bar.
    QCOMPARE(Form->GeOptionsPopup->pos(), Form->TopPanel->mapToGlobal(QPoint(119 + 8, 8 + 12)));
    Form->GeOptionsPopup->hide();
  }

  void openGoogleEarth_data() {
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("started");
    const QString exe = "/opt/google/earth/pro/googleearth";
    QTest::newRow("not installed") << false << QString() << false
                                   << QStringList{Error(kGoogleEarthNotInstalled)} << QStringList();
    // A registration without a command and a command whose file does not exist give the same
    // message; only the last row starts anything.
    QTest::newRow("no command") << true << QString() << false
                                << QStringList{Error(kGoogleEarthNotFound)} << QStringList();
    QTest::newRow("program gone") << true << exe << false
                                  << QStringList{Error(kGoogleEarthNotFound)} << QStringList();
    QTest::newRow("installed") << true << exe << true << QStringList()
                               << QStringList{"start " + exe};
  }
  void openGoogleEarth() {
    QFETCH(bool, found);
    QFETCH(QString, executable);
    QFETCH(bool, exists);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, started);
    Form->Links.Earth.Found = found;
    Form->Links.EarthExecutable = executable.toStdString();
    // The fake knows a file only when it is listed here, so the "program gone" row has a path but
    // no file.
    if (exists) Form->Links.Files.insert(executable.toStdString());
    Form->OpenGeBt->trigger();
    QCOMPARE(Form->Shown, shown);
    QCOMPARE(Form->Started(), started);
  }

  void loadMyPlacesMessages_data() {
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("message");
    // The rows go one step further each time: settings, then folder, then file. The last has both
    // settings and folder, but no My Places file is listed in the fake.
    QTest::newRow("no settings") << false << false << Error(kGoogleEarthNotInstalled);
    QTest::newRow("no folder") << true << false << Error(kGoogleEarthNotFound);
    QTest::newRow("no file") << true << true << Error(kCannotOpenMyPlaces);
  }
  void loadMyPlacesMessages() {
    QFETCH(bool, settings);
    QFETCH(bool, folder);
    QFETCH(QString, message);
    // Whatever was loaded stays.
    Form->WMDropFiles({QString(MAROVEL_TEST_DATA) + "/trip.kml"});
    QCOMPARE(TopNode(*Form), QString("Sierra weekend"));
    Form->Links.EarthSettings = settings;
    // Named in each row; whether the folder exists is decided by the next line alone.
    Form->Links.EarthFolder = Dir.path().toStdString();
    if (folder) Form->Links.Folders.insert(Dir.path().toStdString());
    Form->LoadMyPlacesBt->trigger();
    QCOMPARE(Form->Shown, QStringList{message});
    QCOMPARE(TopNode(*Form), QString("Sierra weekend"));
  }

  void loadMyPlacesLoadsWithoutADialogAndKeepsTheRememberedName() {
    const QString dropped = QString(MAROVEL_TEST_DATA) + "/trip.kmz";
    Form->WMDropFiles({dropped});
    const QString remembered =
        Form->LoadCommand->OpenVistaDialog->property(kOpenFileNameProperty).toString();
    // Without this, two empty names would pass the comparison at the end.
    QVERIFY(remembered.endsWith("trip.kmz"));
    const QString places = Dir.filePath("myplaces.kml");
    // copy does not overwrite, and Dir is shared by the tests of the class, so another test must
    // not leave a file of this name there.
    QVERIFY(QFile::copy(QString(MAROVEL_TEST_DATA) + "/trip.kml", places));
    Form->Links.EarthSettings = true;
    // The folder as Google Earth names it, with its delimiter.
    Form->Links.EarthFolder = Dir.path().toStdString() + "/";
    // Registered with the delimiter, while the file is registered with just one before its name:
    // the path is to be joined without a second.
    Form->Links.Folders.insert(Form->Links.EarthFolder);
    Form->Links.Files.insert(places.toStdString());
    // Empties the tree, so the top node checked below can only come from My Places and not from
    // the dropped file.
    Form->KmlTreePane->KmlModel->ReplaceTree(std::make_unique<TKmlTree>());
    // A dialog would be answered by nobody: it is closed and fails the test.
    bool dialogShown = false;
    // A modal dialog would run its own event loop inside trigger; the timer fires in that loop and
    // rejects the dialog, so the test fails instead of hanging.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&dialogShown] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        dialogShown = true;
        static_cast<QDialog*>(modal)->reject();
      }
    });
    watch.start(10);
    Form->LoadMyPlacesBt->trigger();
    watch.stop();
    QVERIFY(!dialogShown);
    QCOMPARE(Form->Shown, QStringList());
    QCOMPARE(TopNode(*Form), QString("Sierra weekend"));
    QVERIFY(Form->KmlTreePane->UtilPanel->isVisible());
    QCOMPARE(Form->LoadCommand->OpenVistaDialog->property(kOpenFileNameProperty).toString(),
             remembered);
  }

  void videoLinkOpensTheVideoPage() {
    Form->Links.Browser.Found = true;
    Form->Links.Browser.Command = "browser %u";
    QTest::mouseClick(Form->HelpPanel->VideoLabel, Qt::LeftButton);
    QCOMPARE(Form->Started(), QStringList{QString("open ") + Video});
    QVERIFY(Form->HelpPanel->isVisible());
    QCOMPARE(Form->Shown, QStringList());
  }

  void openUrlWithoutABrowserStartsNothing() {
    // Both ways of having no browser return false without a message: none registered, and one
    // registered with an empty command.
    QVERIFY(!Form->OpenUrl(HomeUrl));
    Form->Links.Browser.Found = true;  // registered, but with no command
    QVERIFY(!Form->OpenUrl(HomeUrl));
    QCOMPARE(Form->Started(), QStringList());
    QCOMPARE(Form->Shown, QStringList());
  }

  void aboutButtonShowsTheBoxModallyAndItsButtonsOpenTheirPages() {
    Form->Links.Browser.Found = true;
    Form->Links.Browser.Command = "browser %u";
    // Turns null by itself when the box is destroyed, which the check after the click relies on.
    QPointer<TAboutForm> shownBox;
    // The click below does not return while the modal box is open, so the work on the box is
    // queued beforehand and runs in the box's own event loop. Closing the box at the end lets the
    // click return.
    QTimer::singleShot(0, [&shownBox, this] {
      shownBox = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
      QVERIFY(shownBox);
      QCOMPARE(shownBox->parentWidget(), static_cast<QWidget*>(Form.get()));
      shownBox->HomeBt->click();
      shownBox->close();
    });
    QTest::mouseClick(Form->AboutBt, Qt::LeftButton);
    QVERIFY(shownBox.isNull());  // gone once closed
    QCOMPARE(Form->Started(), QStringList{QString("open ") + HomeUrl});
  }

 private:
  std::unique_ptr<TRecordingForm> Form;
  QTemporaryDir Dir;
};

QTEST_MAIN(TestGeCommands)
#include "tst_gecommands.moc"
