// Closing the window with unsaved items, the title that names the file and
// marks them, and where a save went.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <cerrno>
#include <memory>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "gpx/GpxItems.h"
#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditor.h"
#include "gpx/SaveCommand.h"
#include "kml/KmlTreePane.h"
#include "platform/SystemError.h"
#include "shell/MainForm.h"
#include "workspace/Workspace.h"

using namespace marovel;

namespace {

// The window with its messages recorded ("icon instruction | content") and
// answered in turn from Answers (OK once they are used up).
class TAnsweringForm : public TMainForm, public ITaskMessages {
 public:
  QStringList Shown;
  QList<int> Answers;
  ITaskMessages& Messages() override { return *this; }
  int ShowTaskMessage(const std::string&, const std::string& instruction,
                      const std::string& content, int icon, int) override {
    Shown << QString::number(icon) + " " + QString::fromStdString(instruction) +
                 (content.empty() ? QString() : " | " + QString::fromStdString(content));
    return Answers.isEmpty() ? ResultOk : Answers.takeFirst();
  }
};

const QString kQuestion =
    "99 Save the collected items before closing? | Your waypoints, routes and tracks have "
    "changed since they were last saved.";

// Answers the next save dialog once it is up: chooses file, or cancels it
// for an empty one.
void AnswerSaveDialog(const QString& file) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, qApp, [timer, file] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    timer->deleteLater();
    if (file.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(file);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  timer->start();
}

void AddWaypoint(TGpxLists& lists, const char* name) {
  auto wpt = std::make_unique<TWpt>();
  wpt->SetLat("1");
  wpt->SetLon("2");
  wpt->Name = name;
  AddWaypointNode(lists, std::move(wpt));
}

}  // namespace

class TestClosing : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    Dir = std::make_unique<QTemporaryDir>();
    Form = std::make_unique<TAnsweringForm>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  }
  void cleanup() {
    Form.reset();
    Dir.reset();
  }

  // Save, Discard, Cancel: the window goes only when nothing is lost.
  void theQuestionsThreeAnswers_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs");  // typed into the save dialog; empty: cancelled
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("failed");  // the save's error is shown
    QTest::newRow("discard") << int(ResultNo) << QString() << true << false;
    QTest::newRow("cancel") << int(ResultCancel) << QString() << false << false;
    QTest::newRow("save, dialog cancelled") << int(ResultYes) << QString() << false << false;
    QTest::newRow("save fails") << int(ResultYes) << "missing/out.gpx" << false << true;
    QTest::newRow("saved") << int(ResultYes) << "out.gpx" << true << false;
  }
  void theQuestionsThreeAnswers() {
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closed);
    QFETCH(bool, failed);
    AddWaypoint(Form->Workspace().Lists, "W");
    Form->Answers = {answer};
    if (answer == ResultYes) AnswerSaveDialog(saveAs.isEmpty() ? saveAs : Dir->filePath(saveAs));
    QCOMPARE(Form->close(), closed);
    QCOMPARE(Form->isVisible(), !closed);
    QStringList shown{kQuestion};
    if (failed)
      shown << "98 Error saving GPX file. | " + QString::fromStdString(SystemErrorText(ENOENT));
    QCOMPARE(Form->Shown, shown);
    QCOMPARE(QFileInfo::exists(Dir->filePath("out.gpx")), saveAs == "out.gpx");
    if (!closed) QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t{1});
  }

  // Added, changed or deleted since the last save counts; never saved, only
  // lists that hold something do.
  void whatCountsAsUnsaved() {
    TGpxLists& lists = Form->Workspace().Lists;
    QVERIFY(!Form->HasUnsavedItems());
    AddWaypoint(lists, "W");
    QVERIFY(Form->HasUnsavedItems());
    lists.Waypoints.Remove(0);
    QVERIFY(!Form->HasUnsavedItems());  // never saved, and nothing to lose

    AddWaypoint(lists, "W");
    AddWaypoint(lists, "V");
    AnswerSaveDialog(Dir->filePath("out.gpx"));
    QVERIFY(Form->SaveCommand->SaveBtClick());
    QVERIFY(!Form->HasUnsavedItems());

    // An edit in the item editor.
    Form->GpxListsPane->WaypointsTree->setCurrentIndex(
        Form->GpxListsPane->WaypointsModel->index(0, 0));
    Form->ItemEditor->NameEdit->setText("Renamed");
    Form->ItemEditor->ApplyItemBtClick();
    QCOMPARE(QString::fromStdString(lists.Waypoints[0].Name), QString("Renamed"));
    QVERIFY(Form->HasUnsavedItems());
    AnswerSaveDialog(Dir->filePath("again.gpx"));
    QVERIFY(Form->SaveCommand->SaveBtClick());
    QVERIFY(!Form->HasUnsavedItems());

    // Deleting everything after a save loses the saved items from the lists.
    lists.Waypoints.Remove(1);
    lists.Waypoints.Remove(0);
    QVERIFY(Form->HasUnsavedItems());
  }

  void theTitleNamesTheFileAndMarksUnsavedItems() {
    QCOMPARE(Form->windowTitle(), QString("Marovel"));
    Form->WMDropFiles({QString(MAROVEL_TEST_DATA) + "/trip.kmz"});
    QCOMPARE(Form->windowTitle(), QString::fromUtf8("trip.kmz \u2014 Marovel"));
    AddWaypoint(Form->Workspace().Lists, "W");
    QCOMPARE(Form->windowTitle(), QString::fromUtf8("trip.kmz* \u2014 Marovel"));

    // Where the save went: the title and the information area say it.
    const QString out = Dir->filePath("walk.gpx");
    AnswerSaveDialog(out);
    QVERIFY(Form->SaveCommand->SaveBtClick());
    QCOMPARE(Form->windowTitle(), QString::fromUtf8("walk.gpx \u2014 Marovel"));
    QCOMPARE(Form->KmlTreePane->CmtMemo->toPlainText(),
             "GPX file saved: " + QDir::toNativeSeparators(out));
    QVERIFY(Form->close());
    QCOMPARE(Form->Shown, QStringList());  // nothing left to ask about
  }

  // A close asked for while long work runs (a load, a conversion) waits for
  // its end, then asks as any close does.
  void aCloseDuringLongWorkComesAfterIt() {
    AddWaypoint(Form->Workspace().Lists, "W");
    Form->Feedback().SetActionsEnabled(false);
    QVERIFY(!Form->close());
    QVERIFY(Form->isVisible());
    QCOMPARE(Form->Shown, QStringList());
    Form->Answers = {ResultNo};
    Form->Feedback().SetActionsEnabled(true);
    QTRY_VERIFY(!Form->isVisible());
    QCOMPARE(Form->Shown, QStringList{kQuestion});
  }

  // Ending the process takes the memory back at once: the window releases
  // nothing itself then.
  void aWindowThatEndsTheProcessReleasesNothing() {
    AddWaypoint(Form->Workspace().Lists, "W");
    Form->EndProcessOnClose = true;
    Form->Answers = {ResultNo};
    QVERIFY(Form->close());
    QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t{1});
  }

 private:
  std::unique_ptr<TAnsweringForm> Form;
  std::unique_ptr<QTemporaryDir> Dir;
};

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
