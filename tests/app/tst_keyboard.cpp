// The window from the keyboard: Tab as the eye reads, Escape on the help,
// Enter in the editor's fields, Delete on the lists.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "common/TaskMessage.h"
#include "gpx/GpxItems.h"
#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditor.h"
#include "kml/KmlTreePane.h"
#include "shell/HelpPanel.h"
#include "shell/MainForm.h"
#include "workspace/Workspace.h"

using namespace marovel;

namespace {

// The window with its questions recorded and answered with Answer.
class TAnsweringForm : public TMainForm, public ITaskMessages {
 public:
  int Answer = ResultYes;
  QStringList Asked;
  ITaskMessages& Messages() override { return *this; }
  int ShowTaskMessage(const std::string&, const std::string& instruction, const std::string&, int,
                      int) override {
    Asked << QString::fromStdString(instruction);
    return Answer;
  }
};

void AddWaypoint(TGpxLists& lists, const char* name) {
  auto wpt = std::make_unique<TWpt>();
  wpt->SetLat("1");
  wpt->SetLon("2");
  wpt->Name = name;
  wpt->Desc = "d";
  AddWaypointNode(lists, std::move(wpt));
}

QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus == nullptr ? QString("(none)") : focus->objectName();
}

}  // namespace

class TestKeyboard : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    Form = std::make_unique<TAnsweringForm>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    AddWaypoint(Form->Workspace().Lists, "Home");
    AddWaypoint(Form->Workspace().Lists, "Summit");
    Form->GpxListsPane->RefreshListCounts();
  }
  void cleanup() { Form.reset(); }

  // Tab goes through the window as it is read; with a file loaded and a
  // waypoint selected every control takes its turn once.
  void tabFollowsWhatTheEyeSees() {
    Form->WMDropFiles({QString(MAROVEL_TEST_DATA) + "/trip.kml"});
    Form->HelpPanel->show();
    Form->GpxListsPane->WaypointsTree->setCurrentIndex(
        Form->GpxListsPane->WaypointsModel->index(0, 0));
    // The small time buttons belong to a field that a waypoint has not got:
    // on for the walk, as for a track point.
    for (QWidget* w : {static_cast<QWidget*>(Form->ItemEditor->TimeEdit),
                       static_cast<QWidget*>(Form->ItemEditor->TimeNowBt),
                       static_cast<QWidget*>(Form->ItemEditor->ClearTimeBt),
                       static_cast<QWidget*>(Form->ItemEditor->ApplyItemBt)})
      w->setEnabled(true);
    Form->OpenBt->setFocus();
    QStringList walk{FocusName()};
    for (int i = 0; i < 40; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (QApplication::focusWidget() == Form->OpenBt) break;
      walk << FocusName();
    }
    const QStringList expected{"OpenBt",          "GeOptionsBt",   "SaveBt",       "AboutBt",
                               "VideoLabel",      "KmlTreeView",   "KmlOptionsBt", "CmtMemo",
                               "PageControlTabs", "WaypointsTree", "NameEdit",     "TimeEdit",
                               "TimeNowBt",       "ClearTimeBt",   "DescEdit",     "ClearDescBt",
                               "CmtEdit",         "ClearCmtBt",    "ApplyItemBt",  "DelItemBt",
                               "DelAllItemsBt"};
    QCOMPARE(walk, expected);
  }

  void escapeClosesTheHelp() {
    QVERIFY(Form->HelpPanel->isVisible());
    Form->OpenBt->setFocus();
    QTest::keyClick(Form->OpenBt, Qt::Key_Escape);
    QVERIFY(Form->HelpPanel->isHidden());
    QTest::keyClick(Form->OpenBt, Qt::Key_F1);
    QVERIFY(Form->HelpPanel->isVisible());
  }

  // Enter in a field applies what was typed; without typing it changes
  // nothing.
  void enterInAFieldApplies() {
    QTreeView* list = Form->GpxListsPane->WaypointsTree;
    list->setCurrentIndex(Form->GpxListsPane->WaypointsModel->index(1, 0));
    QLineEdit* name = Form->ItemEditor->NameEdit;
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), name);  // nothing to apply
    name->selectAll();
    QTest::keyClicks(name, "Peak");
    QTest::keyClick(name, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QString::fromStdString(Form->Workspace().Lists.Waypoints[1].Name), QString("Peak"));
    QVERIFY(!Form->ItemEditor->ApplyItemBt->isEnabled());
    QCOMPARE(QApplication::focusWidget(), list);
  }

  // Delete on a list is "Delete this item", with its question.
  void deleteOnAListDeletesTheItem() {
    QTreeView* list = Form->GpxListsPane->WaypointsTree;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);  // nothing selected: nothing asked
    QCOMPARE(Form->Asked, QStringList());
    list->setCurrentIndex(Form->GpxListsPane->WaypointsModel->index(0, 0));
    Form->Answer = ResultNo;
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t(2));
    Form->Answer = ResultYes;
    list->setCurrentIndex(Form->GpxListsPane->WaypointsModel->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Form->Asked, QStringList(2, kConfirmDeleteItem));
    QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t(1));
    QCOMPARE(QString::fromStdString(Form->Workspace().Lists.Waypoints[0].Name), QString("Summit"));
  }

 private:
  std::unique_ptr<TAnsweringForm> Form;
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
