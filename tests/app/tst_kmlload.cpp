// The file loading command of the window: the Open dialog, drops, and what a
// load leaves on screen.
#include <sys/stat.h>

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "app/RecordingForm.h"
#include "common/TaskMessage.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "shell/HelpPanel.h"
#include "shell/MainForm.h"

using namespace marovel;

namespace {

using testing::TRecordingForm;

// Answers the next Open dialog as soon as it is up: cancels it, or chooses
// file. (The window handles pending events before it opens the dialog, so
// the answer waits for the dialog rather than firing once.)
void AnswerOpenDialog(const QString& file) {
  // The timer belongs to the application, so it outlives this call and keeps ticking until a
  // dialog turns up.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, qApp, [timer, file] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // The active modal widget is null, or of another type, until the dialog is up. Returning here
    // leaves the timer running, so the next look comes 10 ms later.
    if (dialog == nullptr) return;
    timer->deleteLater();
    // deleteLater takes effect only back in an event loop, so the stop ends the ticks at once and
    // the dialog is checked and answered a single time.
    timer->stop();
    QCOMPARE(dialog->objectName(), QString("OpenVistaDialog"));
    QCOMPARE(dialog->nameFilters().size(), 3);
    QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().first());
    if (file.isEmpty()) {
      dialog->reject();
    } else {
      // Typed into the file name box, as a user would.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name);
      name->setText(file);
      // QFileDialog declares accept as protected, so it is invoked by name through the meta-object
      // instead of being called directly.
      QMetaObject::invokeMethod(dialog, "accept");
    }
  });
  timer->start();
}

}  // namespace

// Runs each test on a window of its own, while Dir is shared by all of them, so files written by
// one test are still there for the next. Most tests load through WMDropFiles, which needs no
// dialog, and then compare the messages in Form->Shown and the state of the tree pane.
class TestKmlLoad : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    Form = std::make_unique<TRecordingForm>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    QVERIFY(Dir.isValid());
  }
  // Destroys the window before the next init. The assignment there would otherwise build the new
  // form while the old one still existed.
  void cleanup() { Form.reset(); }

  void loadingAKmzShowsItsTreeAndRemovesTheExtractedFile() {
    // The listing is compared with itself before and after the load, not with an empty list, so
    // .dat files that were already in the folder do not matter.
    const QStringList before = QDir(Form->TempFolder()).entryList({"*.dat"}, QDir::Files);
    Form->WMDropFiles({QString(MAROVEL_TEST_DATA) + "/trip.kmz"});
    QCOMPARE(Form->Shown, QStringList());
    QCOMPARE(QDir(Form->TempFolder()).entryList({"*.dat"}, QDir::Files), before);
    QVERIFY(Form->HelpPanel->isHidden());
    QVERIFY(Form->KmlTreePane->UtilPanel->isVisible());
    const QModelIndex document = Form->KmlTreePane->KmlModel->index(0, 0);
    QCOMPARE(document.data().toString(), QString("Sierra weekend"));
    // The first top-level node is expanded one level, deeper nodes are not.
    QVERIFY(Form->KmlTreePane->KmlTreeView->isExpanded(document));
    QVERIFY(!Form->KmlTreePane->KmlTreeView->isExpanded(
        Form->KmlTreePane->KmlModel->index(0, 0, document)));
    QCOMPARE(Form->KmlTreePane->CmtTag(), 0);
    QCOMPARE(Form->KmlTreePane->CmtMemo->toPlainText(), QString("Additional information..."));
  }

  void cancellingTheOpenDialogKeepsTheTree() {
    Form->WMDropFiles({QString(MAROVEL_TEST_DATA) + "/trip.kml"});
    QCOMPARE(Form->KmlTreePane->KmlModel->rowCount(), 1);
    Form->HelpPanel->show();
    // The answer has to be armed first: LoadBtClick comes back only once the dialog has been
    // closed.
    AnswerOpenDialog(QString());
    Form->LoadCommand->LoadBtClick();
    QVERIFY(Form->HelpPanel->isHidden());
    QCOMPARE(Form->KmlTreePane->KmlModel->rowCount(), 1);
    QVERIFY(Form->KmlTreePane->UtilPanel->isVisible());
    QCOMPARE(Form->Shown, QStringList());
  }

  void theOpenDialogLoadsTheChosenFile() {
    AnswerOpenDialog(QString(MAROVEL_TEST_DATA) + "/trip.kml");
    Form->LoadCommand->LoadBtClick();
    QCOMPARE(Form->KmlTreePane->KmlModel->index(0, 0).data().toString(), QString("Sierra weekend"));
  }

  // The next Open dialog starts in the folder of the file last opened (typed
  // with its folder into the name box), proposing its name, and shows the
  // names, sizes, types and dates of the files there whole.
  void theOpenDialogStartsWhereItsLastFileWas() {
    // Write opens a file but creates no folders, so the path to it must exist beforehand.
    QVERIFY(QDir(Dir.path()).mkpath("maps/sub"));
    const QString file =
        Write("maps/sub/walk.kml", "<kml><Document><name>Walk</name><x/></Document></kml>");
    AnswerOpenDialog(file);
    Form->LoadCommand->LoadBtClick();
    QCOMPARE(Form->KmlTreePane->KmlModel->index(0, 0).data().toString(), QString("Walk"));

    QString folder, name;
    QStringList cut;
    auto* timer = new QTimer(this);
    timer->setInterval(10);
    // The lambda fills folder, name and cut by reference. The checks on them stand after
    // LoadBtClick, because a failing QCOMPARE in here would return from the lambda only and not
    // from the test.
    connect(timer, &QTimer::timeout, this, [&, timer] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      // Must come before the wait below, which runs the event loop: a timer still ticking would
      // enter this lambda again.
      timer->stop();
      folder = dialog->directory().absolutePath();
      name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
      auto* list = dialog->findChild<QTreeView*>("treeView");
      // Sizes and types arrive from the dialog's reader a moment later.
      QTest::qWait(300);
      if (list->model()->rowCount(list->rootIndex()) != 1) cut << "not one file listed";
      // sizeHintForColumn is protected in QTreeView but public in its base class, hence the base
      // pointer.
      const QAbstractItemView* view = list;
      for (int column = 0; column < list->header()->count(); ++column) {
        // A section narrower than its widest content would show that content cut, so the column's
        // title is noted.
        if (list->header()->sectionSize(column) < view->sizeHintForColumn(column))
          cut << list->model()->headerData(column, Qt::Horizontal).toString();
        // The right edge of the column must lie inside the viewport. A column at 400 that is 150
        // wide ends at 550 and would be noted in a viewport of 500.
        if (list->header()->sectionViewportPosition(column) + list->header()->sectionSize(column) >
            list->viewport()->width())
          cut << list->model()->headerData(column, Qt::Horizontal).toString() + " out of sight";
      }
      dialog->reject();
    });
    timer->start();
    Form->LoadCommand->LoadBtClick();
    // Ends the timer while the locals its lambda refers to still exist, even if no dialog ever
    // appeared.
    delete timer;
    QCOMPARE(folder, QFileInfo(file).absolutePath());
    QCOMPARE(name, QString("walk.kml"));
    QCOMPARE(cut, QStringList());
  }

  void onlyTheFirstDroppedFileIsLoadedAndProposedNextTime() {
    const QString first =
        Write("first.KML", "<kml><Document><name>First</name><x/></Document></kml>");
    const QString second =
        Write("second.kml", "<kml><Document><name>Second</name><x/></Document></kml>");
    // The blanks and the line break around the first name must be stripped, and its upper-case
    // extension accepted. The second file is given twice and must not be loaded at all.
    Form->WMDropFiles({"  " + first + "\n", second, second});
    QCOMPARE(Form->KmlTreePane->KmlModel->rowCount(), 1);
    QCOMPARE(Form->KmlTreePane->KmlModel->index(0, 0).data().toString(), QString("First"));
    QCOMPARE(Form->LoadCommand->OpenVistaDialog->selectedFiles().value(0), first);
  }

  // Each row gives a file name, its content and the exact list of messages expected. The extension
  // matters, as it decides between the KML and the KMZ messages.
  void failuresLeaveAnEmptyTreeWithTheirMessage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("not XML") << "bad.kml" << QByteArray("<kml><Document>")
                             << QStringList{"98 Selected file is not a valid XML file."};
    QTest::newRow("empty root") << "empty.kml" << QByteArray("<kml/>")
                                << QStringList{"81 No items found."};
    // Well-formed, but without anything the tree shows: the tree ends up empty and, unlike for the
    // empty root, no message appears.
    QTest::newRow("nothing known")
        << "plain.kml" << QByteArray("<kml><Style><x/></Style></kml>") << QStringList{};
    // The length is given because the text holds zero bytes, at the first of which the constructor
    // would otherwise stop. The eight bytes are the two characters "<k" at four bytes each.
    QTest::newRow("UTF-32 big-endian") << "be.kml" << QByteArray("\0\0\0<\0\0\0k", 8)
                                       << QStringList{"98 Text encoding not supported"};
    QTest::newRow("not a ZIP") << "bad.kmz" << QByteArray("no archive here")
                               << QStringList{"98 KMZ structure error", "98 KML file not found."};
    QFile kmz(QString(MAROVEL_TEST_DATA) + "/trip.kmz");
    QVERIFY(kmz.open(QIODevice::ReadOnly));
    // Half of a real archive still starts like a ZIP, so it gets past the structure check that "no
    // archive here" fails and is caught by the checksum.
    const QByteArray whole = kmz.readAll();
    QTest::newRow("KMZ cut off in its document")
        << "cut.kmz" << whole.left(whole.size() / 2) << QStringList{"98 CRC error"};
  }
  void failuresLeaveAnEmptyTreeWithTheirMessage() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, shown);
    // A good file goes first, so that the failing load has a tree and a visible panel to clear. It
    // must add no message, since Shown is compared as a whole below.
    Form->WMDropFiles({QString(MAROVEL_TEST_DATA) + "/trip.kml"});
    QVERIFY(Form->KmlTreePane->UtilPanel->isVisible());
    Form->WMDropFiles({Write(name, bytes)});
    QCOMPARE(Form->Shown, shown);
    QCOMPARE(Form->KmlTreePane->KmlModel->rowCount(), 0);
    QVERIFY(Form->KmlTreePane->UtilPanel->isHidden());
    QVERIFY(!Form->KmlTreePane->TreeSelected.isValid());
  }

  // A file of another kind, dropped or named on the command line, is refused
  // by name; the tree, the help panel and the save dialog's proposal stay.
  void anotherKindOfFileIsRefusedAndTheTreeKept_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("GPX") << "track.gpx";
    QTest::newRow("text") << "notes.txt";
    // The whole name is "kml" with no dot, so it must not pass for an extension.
    QTest::newRow("no extension") << "kml";
  }
  void anotherKindOfFileIsRefusedAndTheTreeKept() {
    QFETCH(QString, name);
    const QString trip = QString(MAROVEL_TEST_DATA) + "/trip.kml";
    Form->WMDropFiles({trip});
    const int rows = Form->KmlTreePane->KmlModel->rowCount();
    QVERIFY(rows > 0);
    Form->HelpPanel->show();
    // The good file behind the refused one must not be loaded in its place: only the first name
    // counts.
    Form->WMDropFiles({Write(name, "<gpx/>"), trip});
    QCOMPARE(Form->Shown, QStringList{"98 \"" + name + "\" is not a KML or KMZ file."});
    QCOMPARE(Form->KmlTreePane->KmlModel->rowCount(), rows);
    QVERIFY(Form->KmlTreePane->UtilPanel->isVisible());
    QVERIFY(Form->HelpPanel->isVisible());
    QCOMPARE(Form->LoadCommand->OpenedFileName(), trip);
  }

  void aMissingFileCannotBeOpened() {
    Form->WMDropFiles({Dir.filePath("gone.kml")});
    QCOMPARE(Form->Shown, QStringList{"98 Cannot open file"});
  }

  // A FIFO without a writer would block the window, a device would feed it
  // without end: neither is opened.
  void aFifoOrADeviceIsNotOpened() {
    QVERIFY(::mkfifo(QFile::encodeName(Dir.filePath("pipe.kml")).constData(), 0600) == 0);
    Form->WMDropFiles({Dir.filePath("pipe.kml")});
    QCOMPARE(Form->Shown, QStringList{"98 Cannot open file"});
    // Cleared so that the next comparison sees the messages of the second load alone.
    Form->Shown.clear();
    // The link gives the device a .kmz name, so the load gets past the check of the extension and
    // has to notice what the name leads to.
    QVERIFY(QFile::link("/dev/zero", Dir.filePath("zero.kmz")));
    Form->WMDropFiles({Dir.filePath("zero.kmz")});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(Form->Shown, (QStringList{"98 Cannot open KMZ file", "98 KML file not found."}));
  }

 private:
  // Writes a file into the shared folder and returns its full path, or an empty string if it
  // cannot be opened. An existing file of that name is overwritten, and the content is flushed
  // when file goes out of scope, before the caller loads it.
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(Dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return file.fileName();
  }

  std::unique_ptr<TRecordingForm> Form;
  // Made once with the test object, and removed with its contents when that object goes.
  QTemporaryDir Dir;
};

QTEST_MAIN(TestKmlLoad)
#include "tst_kmlload.moc"
