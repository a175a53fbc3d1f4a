// The progress of a big load in the window: the wait panel's percentage and
// its Cancel button, Escape, the events handled meanwhile, and what a load
// keeps from the user (drops, the close) and leaves alone (Save). The core's
// reading is played by calls to the window's feedback, as the reader makes
// them.
#include <QDialog>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "RecordingForm.h"
#include "common/WorkFeedback.h"
#include "gpx/GpxItems.h"
#include "gpx/GpxListsPane.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "workspace/Workspace.h"

using namespace marovel;

class TestLoadProgress : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void panelShowsThePercentageAndCancelStopsTheLoad();
  void escapeStopsTheLoad();
  void eventsAreHandledNowAndThen();
  void closingCancelsTheLoadFirst();
  void dropsAreIgnoredAndSaveStaysAsItWas();
  void aSaveDuringALoadKeepsSaveOffUntilItEnds();

 private:
  void StartLoad() {
    emit Form->LoadCommand->FileLoading(QString(MAROVEL_TEST_DATA) + "/trip.kml");
  }
  void EndLoad() { emit Form->LoadCommand->LoadFinished(); }
  std::unique_ptr<testing::TRecordingForm> Form;
};

void TestLoadProgress::init() {
  Form = std::make_unique<testing::TRecordingForm>();
  Form->show();
  QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
}

void TestLoadProgress::cleanup() {
  Form.reset();
}

void TestLoadProgress::panelShowsThePercentageAndCancelStopsTheLoad() {
  const QRect plain = Form->WaitPanel->geometry();
  IWorkFeedback& feedback = Form->Feedback();
  StartLoad();
  QVERIFY(feedback.ShowProgress(0, 400'000'000));
  QVERIFY(Form->WaitPanel->isVisible());
  QCOMPARE(Form->WaitPanel->text(), QString("Please wait... 0 %"));
  QVERIFY(Form->WaitCancelBt->isVisible());
  // The wider panel keeps its centre and holds the button.
  QCOMPARE(Form->WaitPanel->geometry().center(), plain.center());
  QVERIFY(Form->WaitPanel->rect().contains(Form->WaitCancelBt->geometry()));
  QVERIFY(feedback.ShowProgress(100'000'000, 400'000'000));
  QCOMPARE(Form->WaitPanel->text(), QString("Please wait... 25 %"));
  QVERIFY(feedback.ShowProgress(399'999'999, 400'000'000));
  QCOMPARE(Form->WaitPanel->text(), QString("Please wait... 99 %"));

  QTest::mouseClick(Form->WaitCancelBt, Qt::LeftButton);
  QVERIFY(!feedback.ShowProgress(400'000'000, 400'000'000));
  QVERIFY(!feedback.ShowProgress(400'000'000, 400'000'000));  // it stays stopped
  EndLoad();
  QCOMPARE(Form->WaitPanel->text(), QString("Please wait..."));
  QCOMPARE(Form->WaitPanel->geometry(), plain);
  QVERIFY(Form->WaitCancelBt->isHidden());

  // The next load starts afresh; without a load Cancel changes nothing.
  StartLoad();
  QVERIFY(feedback.ShowProgress(1, 2));
  QCOMPARE(Form->WaitPanel->text(), QString("Please wait... 50 %"));
  EndLoad();
}

void TestLoadProgress::escapeStopsTheLoad() {
  IWorkFeedback& feedback = Form->Feedback();
  StartLoad();
  QVERIFY(feedback.ShowProgress(10, 100));
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : Form.get(), Qt::Key_Escape);
  QVERIFY(!feedback.ShowProgress(20, 100));
  EndLoad();
  QVERIFY(Form->Shown.isEmpty());
}

void TestLoadProgress::eventsAreHandledNowAndThen() {
  IWorkFeedback& feedback = Form->Feedback();
  StartLoad();
  int handled = 0;
  QMetaObject::invokeMethod(
      Form.get(), [&] { ++handled; }, Qt::QueuedConnection);
  QVERIFY(feedback.ShowProgress(1, 100));
  QCOMPARE(handled, 1);  // the first report handles what waits
  QMetaObject::invokeMethod(
      Form.get(), [&] { ++handled; }, Qt::QueuedConnection);
  QVERIFY(feedback.ShowProgress(2, 100));
  QCOMPARE(handled, 1);  // too soon after: the reading goes on
  QTest::qWait(60);
  QVERIFY(feedback.ShowProgress(3, 100));
  QCOMPARE(handled, 2);
  EndLoad();
}

void TestLoadProgress::closingCancelsTheLoadFirst() {
  IWorkFeedback& feedback = Form->Feedback();
  StartLoad();
  QVERIFY(feedback.ShowProgress(10, 100));
  QVERIFY(!Form->close());
  QVERIFY(Form->isVisible());
  QVERIFY(!feedback.ShowProgress(20, 100));
  // The load ends cancelled: it says so to no one, and the window goes.
  ShowMessage(Form->Workspace().Messages(), "Loading cancelled.", IconInformation);
  EndLoad();
  QTRY_VERIFY(!Form->isVisible());
  QVERIFY(Form->Shown.isEmpty());
}

void TestLoadProgress::dropsAreIgnoredAndSaveStaysAsItWas() {
  auto wpt = std::make_unique<TWpt>();
  wpt->Name = std::string("W");  // GCC 12 sees a false overlap in assigning the literal
  wpt->SetLat("1");
  wpt->SetLon("2");
  AddWaypointNode(Form->Workspace().Lists, std::move(wpt));
  Form->GpxListsPane->RefreshListCounts();
  QVERIFY(Form->SaveBt->isEnabled());
  StartLoad();
  const QString title = Form->windowTitle();
  {
    TBusyScope busy(Form->Feedback(), true);  // as the reading runs
    QVERIFY(!Form->OpenBt->isEnabled());
    QVERIFY(Form->SaveBt->isEnabled());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString(MAROVEL_TEST_DATA) + "/trip.kml")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form->KmlTreePane->KmlTreeView->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    Form->WMDropFiles({QString(MAROVEL_TEST_DATA) + "/trip.kml"});
    QCOMPARE(Form->windowTitle(), title);
  }
  QVERIFY(!Form->OpenBt->isEnabled());  // until the load has ended
  EndLoad();
  QVERIFY(Form->OpenBt->isEnabled());
  QVERIFY(Form->SaveBt->isEnabled());
  QVERIFY(Form->Shown.isEmpty());
}

void TestLoadProgress::aSaveDuringALoadKeepsSaveOffUntilItEnds() {
  auto wpt = std::make_unique<TWpt>();
  wpt->Name = std::string("W");
  wpt->SetLat("1");
  wpt->SetLon("2");
  AddWaypointNode(Form->Workspace().Lists, std::move(wpt));
  Form->GpxListsPane->RefreshListCounts();
  StartLoad();
  {
    TBusyScope busy(Form->Feedback(), true);
    QVERIFY(Form->SaveBt->isEnabled());
    // The save's dialog is up: a second click must find Save off.
    bool seen = false, offMeanwhile = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (modal == nullptr || seen) return;
      seen = true;
      offMeanwhile = !Form->SaveBt->isEnabled();
      modal->reject();
    });
    poll.start(10);
    QTest::mouseClick(Form->SaveBt, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(offMeanwhile);
    QVERIFY(Form->SaveBt->isEnabled());  // as it was when the save began
  }
  EndLoad();
  QVERIFY(Form->SaveBt->isEnabled());
}

QTEST_MAIN(TestLoadProgress)
#include "tst_loadprogress.moc"
