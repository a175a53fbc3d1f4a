// The item editor under the GPX lists: the fields each selected node offers,
// what enables "Apply changes", applying to each kind of item, and the two
// delete commands with their confirmations.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "convert/RegionalFormats.h"
#include "core/GpxBuilders.h"
#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditor.h"
#include "shell/MainForm.h"
#include "workspace/Workspace.h"

using namespace marovel;

namespace {

// The window with its confirmations answered by the test.
// Notices (every message with the OK button alone) are recorded apart, as
// "caption|icon|instruction|content".
class TAnsweringForm : public TMainForm, public ITaskMessages {
 public:
  // Returned for a question that offers more than OK. It starts as yes, so a test that leaves it
  // alone confirms its deletes.
  int Answer = ResultYes;
  // Instruction texts of the questions in the order asked; caption and content are not kept.
  QStringList Asked;
  QStringList Notices;
  ITaskMessages& Messages() override { return *this; }
  // Sorts by the buttons: a message with OK alone is a notice and gets ResultOk whatever Answer
  // holds, so a notice cannot disturb the count of questions.
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override {
    if (buttons == ButtonOk) {
      Notices << QStringList{QString::fromStdString(caption), QString::number(icon),
                             QString::fromStdString(instruction), QString::fromStdString(content)}
                     .join('|');
      return ResultOk;
    }
    Asked << QString::fromStdString(instruction);
    // A wrong icon or button set is written into the recorded text, so it surfaces as a mismatch
    // where a test compares Asked.
    if (icon != IconQuestion || buttons != (ButtonYes | ButtonNo | ButtonCancel))
      Asked.last() += " (wrong icon or buttons)";
    return Answer;
  }
};

// A waypoint with a position, a description and a comment.
std::unique_ptr<TWpt> Wpt(const std::string& name) {
  // The qualifier is needed: a plain Wpt(name) would find this function and call itself without
  // end.
  auto wpt = testing::Wpt(name);
  wpt->SetLat("1");
  wpt->SetLon("2");
  wpt->Desc = "d " + name;
  wpt->Cmt = "c " + name;
  return wpt;
}

using testing::Rte;
using testing::Trk;

}  // namespace

// Drives the editor through a real, shown window. Qt Test runs init() before and cleanup() after
// each test function, and for a data-driven one around each row, so edits and deletes do not carry
// over. Select() and Caption() address a node by its list number and a path of rows, and Enabled()
// reports the editor's state as a list of object names.
class TestItemEditor : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void selectionEnablesTheFieldsOfItsKind_data();
  void selectionEnablesTheFieldsOfItsKind();
  void keysAndSmallButtonsEnableApply();
  void applyRenamesAndRewritesCaptions();
  void applyToATrackPointTime();
  void deleteAsksAndCascades();
  void deleteAllEmptiesOnlyTheActiveList();
  void pressesBesideACaptionClearTheSelection();
  void theKeyboardPressesButtonsAndKeepsClearOfDeletes();

 private:
  // Shows the tab of the list and selects the node at the rows.
  QModelIndex Select(int list, std::initializer_list<int> rows);
  // Reads a node's text from the model without touching the selection, so the editor keeps its
  // state.
  QString Caption(int list, std::initializer_list<int> rows) const;
  QStringList Enabled() const;
  // Both the window under test and the one answering its messages.
  std::unique_ptr<TAnsweringForm> Form;
};

// Fills the lists the tests count on: waypoints Home and Summit, routes R1 with points A and B and
// R2 with point A, and track T1 with a segment of two points and one of a single point. Row
// numbers and names in the tests depend on this order.
void TestItemEditor::init() {
  Form = std::make_unique<TAnsweringForm>();
  Form->show();
  // The tests compare QApplication::focusWidget(), which needs an active window.
  QVERIFY(QTest::qWaitForWindowActive(Form.get()));
  AddWaypointNode(Form->Workspace().Lists, Wpt("Home"));
  AddWaypointNode(Form->Workspace().Lists, Wpt("Summit"));
  AddRouteNode(Form->Workspace().Lists, Rte("R1", {"A", "B"}));
  AddRouteNode(Form->Workspace().Lists, Rte("R2", {"A"}));
  AddTrackNode(Form->Workspace().Lists, Trk("T1", {2, 1}));
  // The nodes were added straight to the lists, not through the window, so the pane has to bring
  // its counts up to date.
  Form->GpxListsPane->RefreshListCounts();
}

void TestItemEditor::cleanup() {
  Form.reset();
}

// Walks down from the root, one row per level: list 1 with rows {0, 1, 5} is the first route, its
// second point, and the sixth line under it. The tab is shown first, because the editor works on
// the active list.
QModelIndex TestItemEditor::Select(int list, std::initializer_list<int> rows) {
  Form->GpxListsPane->PageControl->setCurrentIndex(list);
  // The cast holds as long as the tab order and the values of TGpxListKind agree: 0 waypoints, 1
  // routes, 2 tracks.
  QTreeView* tree = Form->GpxListsPane->GpxTree(static_cast<TGpxListKind>(list));
  QModelIndex index;
  for (int row : rows) index = tree->model()->index(row, 0, index);
  tree->setCurrentIndex(index);
  return index;
}

QString TestItemEditor::Caption(int list, std::initializer_list<int> rows) const {
  QAbstractItemModel* model = Form->GpxListsPane->GpxTree(static_cast<TGpxListKind>(list))->model();
  QModelIndex index;
  for (int row : rows) index = model->index(row, 0, index);
  return index.data().toString();
}

// Names come out in the order of the list below, so an expected list has to use the same order to
// compare equal.
QStringList TestItemEditor::Enabled() const {
  QStringList names;
  for (QWidget* w : std::initializer_list<QWidget*>{
           Form->ItemEditor->NameEdit, Form->ItemEditor->TimeEdit, Form->ItemEditor->TimeNowBt,
           Form->ItemEditor->ClearTimeBt, Form->ItemEditor->DescEdit, Form->ItemEditor->ClearDescBt,
           Form->ItemEditor->CmtEdit, Form->ItemEditor->ClearCmtBt, Form->ItemEditor->ApplyItemBt,
           Form->ItemEditor->DelItemBt, Form->ItemEditor->DelAllItemsBt})
    if (w->isEnabled()) names << w->objectName();
  return names;
}

void TestItemEditor::selectionEnablesTheFieldsOfItsKind_data() {
  QTest::addColumn<int>("list");
  QTest::addColumn<QList<int>>("rows");
  QTest::addColumn<QStringList>("enabled");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("desc");
  // Everything but ApplyItemBt: selecting a node must not enable it before something is edited.
  const QStringList point{"NameEdit",    "TimeEdit", "TimeNowBt",  "ClearTimeBt", "DescEdit",
                          "ClearDescBt", "CmtEdit",  "ClearCmtBt", "DelItemBt",   "DelAllItemsBt"};
  const QStringList named{"NameEdit", "DelItemBt", "DelAllItemsBt"};
  QTest::newRow("waypoint") << 0 << QList<int>{1} << point << "Summit"
                            << "d Summit";
  // The lines under a point have fixed rows, among them Ele at 2, Time at 3, Desc at 4 and Cmt at
  // 5. Selecting a line edits the point that owns it, here Home.
  QTest::newRow("waypoint's Ele line") << 0 << QList<int>{0, 2} << point << "Home"
                                       << "d Home";
  QTest::newRow("route") << 1 << QList<int>{0} << named << "R1"
                         << "";
  // R1, its second point B, and the Cmt line; the points built by Rte() have no description, so
  // that field is expected empty.
  QTest::newRow("route point's Cmt line") << 1 << QList<int>{0, 1, 5} << point << "B"
                                          << "";
  QTest::newRow("track") << 2 << QList<int>{0} << named << "T1"
                         << "";
  // A segment has no name, time or texts to edit, which leaves the two deletes.
  QTest::newRow("segment") << 2 << QList<int>{0, 0} << QStringList{"DelItemBt", "DelAllItemsBt"}
                           << ""
                           << "";
  QTest::newRow("track point's Lat line")
      << 2 << QList<int>{0, 0, 1, 0}
      << QStringList{"TimeEdit", "TimeNowBt", "ClearTimeBt", "DelItemBt", "DelAllItemsBt"} << ""
      << "";
  // An empty path selects nothing. "Delete all items" stays on because it depends on the list
  // having items, not on a selection.
  QTest::newRow("nothing") << 2 << QList<int>{} << QStringList{"DelAllItemsBt"} << ""
                           << "";
}

void TestItemEditor::selectionEnablesTheFieldsOfItsKind() {
  QFETCH(int, list);
  QFETCH(QList<int>, rows);
  QFETCH(QStringList, enabled);
  QFETCH(QString, name);
  QFETCH(QString, desc);
  Select(0, {0});  // fields filled before, so that the reset shows
  // Select() takes an initializer_list, which a QList from the data table cannot become, so its
  // walk is repeated here. With no rows the index stays invalid and the tree ends up with no
  // current node.
  QModelIndex index;
  Form->GpxListsPane->PageControl->setCurrentIndex(list);
  QTreeView* tree = Form->GpxListsPane->GpxTree(static_cast<TGpxListKind>(list));
  for (int row : rows) index = tree->model()->index(row, 0, index);
  tree->setCurrentIndex(index);
  QCOMPARE(Enabled(), enabled);
  QCOMPARE(Form->ItemEditor->NameEdit->text(), name);
  QCOMPARE(Form->ItemEditor->DescEdit->text(), desc);
}

// Apply has to follow what the user does, not what the text holds: setText() leaves it off, while
// a key that changes the text or one of the small buttons turns it on.
void TestItemEditor::keysAndSmallButtonsEnableApply() {
  Select(0, {1});
  Form->ItemEditor->NameEdit->setText("pasted");  // a change without a key press
  QVERIFY(!Form->ItemEditor->ApplyItemBt->isEnabled());
  // Moving through the fields changes nothing; typing does.
  Form->ItemEditor->NameEdit->setFocus();
  QTest::keyClick(Form->ItemEditor->NameEdit, Qt::Key_Left);
  QTest::keyClick(Form->ItemEditor->NameEdit, Qt::Key_End);
  // Tab moves the focus away, so the keys go to whichever widget has it; Backtab sent to NameEdit
  // would not start from the neighbour.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), Form->ItemEditor->NameEdit);
  QVERIFY(!Form->ItemEditor->ApplyItemBt->isEnabled());
  // NameEdit still holds "pasted", so Backspace has something to remove and counts as typing.
  QTest::keyClick(Form->ItemEditor->NameEdit, Qt::Key_Backspace);
  QVERIFY(Form->ItemEditor->ApplyItemBt->isEnabled());

  // A clear button with the field it empties.
  struct Small {
    QToolButton* button;
    QLineEdit* field;
  };
  for (const Small& s : {Small{Form->ItemEditor->ClearTimeBt, Form->ItemEditor->TimeEdit},
                         Small{Form->ItemEditor->ClearDescBt, Form->ItemEditor->DescEdit},
                         Small{Form->ItemEditor->ClearCmtBt, Form->ItemEditor->CmtEdit}}) {
    Select(0, {0});  // a new selection drops the earlier edit
    // From the second round on row 1 is already current, and setting it again would signal no
    // change; the detour over row 0 makes this a real selection.
    Select(0, {1});
    QVERIFY(!Form->ItemEditor->ApplyItemBt->isEnabled());
    s.button->click();
    QVERIFY(s.field->text().isEmpty());
    QVERIFY(Form->ItemEditor->ApplyItemBt->isEnabled());
    // A clear button hands the focus to its field, ready for typing.
    QCOMPARE(QApplication::focusWidget(), s.field);
  }

  Select(0, {1});
  Form->ItemEditor->NameEdit->setFocus();
  Form->ItemEditor->TimeNowBt->click();
  QVERIFY(Form->ItemEditor->TimeEdit->text().contains("GMT"));
  QVERIFY(Form->ItemEditor->ApplyItemBt->isEnabled());
  // Unlike the clear buttons, TimeNowBt leaves the focus where it was.
  QCOMPARE(QApplication::focusWidget(), Form->ItemEditor->NameEdit);

  // Another tab drops what was typed.
  Form->ItemEditor->NameEdit->setText("typed");
  // No route is selected, so the editor has no item to show and empties.
  Form->GpxListsPane->PageControl->setCurrentIndex(1);
  QVERIFY(Form->ItemEditor->NameEdit->text().isEmpty());
  QVERIFY(!Form->ItemEditor->ApplyItemBt->isEnabled());
}

void TestItemEditor::applyRenamesAndRewritesCaptions() {
  // From the Ele line: the waypoint takes the edit, is expanded and selected.
  const QModelIndex ele = Select(0, {1, 2});
  // The blanks are trimmed, and "home" clashes with the first waypoint "Home" because case is
  // ignored, so the result is "home (1)".
  Form->ItemEditor->NameEdit->setText("  home ");
  // A time typed in the regional display form without an offset: UTC.
  TDateTimeZ time;
  time.DateTime = EncodeDateTime({2011, 2, 3, 4, 5, 0, 0});
  time.Exists = true;
  // The text is built with the system's regional formats, since a fixed string would match only
  // some machines.
  QString typed = QString::fromStdString(FormatDisplayDateTime(time, SystemRegionalFormats()));
  QVERIFY(typed.endsWith(" GMT"));
  // Removes the four characters of " GMT"; the caption checked below must show them again.
  typed.chop(4);
  Form->ItemEditor->TimeEdit->setText(typed);
  // The trailing tab must be trimmed too.
  Form->ItemEditor->DescEdit->setText("new desc\t");
  Form->ItemEditor->CmtEdit->clear();
  // Setting the texts from code does not enable Apply, and click() on a disabled button does
  // nothing.
  Form->ItemEditor->ApplyItemBt->setEnabled(true);
  Form->ItemEditor->ApplyItemBt->click();
  QTreeView* tree = Form->GpxListsPane->WaypointsTree;
  QCOMPARE(tree->currentIndex(), ele.parent());
  QVERIFY(tree->isExpanded(ele.parent()));
  QCOMPARE(QApplication::focusWidget(), tree);
  QVERIFY(!Form->ItemEditor->ApplyItemBt->isEnabled());
  QCOMPARE(Caption(0, {1}), QString("home (1)"));
  // The field shows the name actually given, not the one typed.
  QCOMPARE(Form->ItemEditor->NameEdit->text(), QString("home (1)"));
  QCOMPARE(Caption(0, {1, 3}), "Time: " + typed + " GMT");
  QCOMPARE(Caption(0, {1, 4}), QString("Desc: new desc"));
  // An emptied comment keeps the blank after its colon, while a removed time reads "Time:" without
  // one.
  QCOMPARE(Caption(0, {1, 5}), QString("Cmt: "));
  QCOMPARE(Form->Workspace().Lists.Waypoints[1].Cmt, std::string());

  // A route point is named among the points of its route only.
  Select(1, {1, 0});
  Form->ItemEditor->NameEdit->setText("B");
  // Calls the handler directly, which works without enabling the button first.
  Form->ItemEditor->ApplyItemBtClick();
  // R2 accepts "B" although R1 has a point of that name.
  QCOMPARE(Caption(1, {1, 0}), QString("B"));
  Select(1, {0, 0});
  Form->ItemEditor->NameEdit->setText("B");
  Form->ItemEditor->ApplyItemBtClick();
  // Here R1's own second point is already "B", so the first becomes "B (1)".
  QCOMPARE(Caption(1, {0, 0}), QString("B (1)"));

  // A route and a track by their list's rule.
  Select(1, {1});
  // Renaming R2 to "r1" clashes with R1, again regardless of case.
  Form->ItemEditor->NameEdit->setText("r1");
  Form->ItemEditor->ApplyItemBtClick();
  QCOMPARE(Caption(1, {1}), QString("r1 (1)"));
  QCOMPARE(Form->ItemEditor->NameEdit->text(), QString("r1 (1)"));
  Select(2, {0});
  // No other track has this name, so it is taken as typed.
  Form->ItemEditor->NameEdit->setText("Day");
  Form->ItemEditor->ApplyItemBtClick();
  QCOMPARE(Caption(2, {0}), QString("Day"));
}

void TestItemEditor::applyToATrackPointTime() {
  QTreeView* tree = Form->GpxListsPane->TracksTree;
  // Read from the inside out: track 0, its segment 0, and in that the point at row 1, which is
  // also Time(1) in the segment's data.
  const QModelIndex point =
      tree->model()->index(1, 0, tree->model()->index(0, 0, tree->model()->index(0, 0)));
  Select(2, {0, 0, 1, 3});
  Form->ItemEditor->TimeNowBt->click();
  Form->ItemEditor->ApplyItemBtClick();
  // The selection moves up from the Time line to its point.
  QCOMPARE(tree->currentIndex(), point);
  const QString now = Caption(2, {0, 0, 1, 3});
  QVERIFY(now.startsWith("Time: ") && now.contains("GMT"));
  QVERIFY(Form->Workspace().Lists.Tracks[0].Segments[0]->Time(1).Exists);

  // A typing slip keeps the time, says so once, and waits in its field.
  Form->ItemEditor->TimeEdit->setText("2016-05-28 1000");
  Form->ItemEditor->ApplyItemBtClick();
  QCOMPARE(Caption(2, {0, 0, 1, 3}), now);
  QCOMPARE(Form->Notices,
           QStringList{"Marovel|81|Date/Time \"2016-05-28 1000\" cannot be read, the item keeps "
                       "its time.|Please verify and try it again..."});
  QCOMPARE(Form->ItemEditor->TimeEdit->text(), QString("2016-05-28 1000"));
  // After a failed apply the focus goes to the field in question instead of the list, and Apply
  // stays on for another try.
  QCOMPARE(QApplication::focusWidget(), Form->ItemEditor->TimeEdit);
  QVERIFY(Form->ItemEditor->ApplyItemBt->isEnabled());

  // ISO 8601 as a GPX file writes it is read too.
  Form->ItemEditor->TimeEdit->setText("2016-05-28T10:00:00+02:00");
  Form->ItemEditor->ApplyItemBtClick();
  TDateTimeZ expected;
  expected.DateTime = EncodeDateTime({2016, 5, 28, 10, 0, 0, 0});
  // The offset is in minutes: +02:00 is 2 * 60 = 120. DateTime keeps 10:00 as written and is not
  // shifted to UTC.
  expected.TimeZone = 120;
  expected.Exists = true;
  QCOMPARE(Caption(2, {0, 0, 1, 3}), "Time: " + QString::fromStdString(FormatDisplayDateTime(
                                                    expected, SystemRegionalFormats())));
  // Still the one notice from the slip, so reading this text raised none.
  QCOMPARE(Form->Notices.size(), 1);
  QCOMPARE(QApplication::focusWidget(), tree);

  // The clear button still removes the time.
  Form->ItemEditor->ClearTimeBt->click();
  // An empty field removes the time, where an unreadable one keeps it.
  Form->ItemEditor->ApplyItemBtClick();
  QCOMPARE(Caption(2, {0, 0, 1, 3}), QString("Time:"));
  QVERIFY(!Form->Workspace().Lists.Tracks[0].Segments[0]->Time(1).Exists);
}

void TestItemEditor::deleteAsksAndCascades() {
  // No and Cancel leave everything.
  for (int answer : {int(ResultNo), int(ResultCancel)}) {
    Form->Answer = answer;
    // The Ele line of Home, so a delete would concern the whole waypoint.
    Select(0, {0, 2});
    Form->ItemEditor->DelItemBt->click();
    QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t(2));
  }
  // One question for each of the two clicks.
  QCOMPARE(Form->Asked.size(), 2);
  QCOMPARE(Form->Asked.first(),
           QString("Are you sure you want to delete this item from the list?"));

  // Yes, or no dialog at all, goes ahead: the Ele line takes its waypoint.
  Form->Answer = ResultNone;
  Select(0, {0, 2});
  Form->ItemEditor->DelItemBt->click();
  // Home is gone and Summit has moved up to row 0.
  QCOMPARE(Caption(0, {0}), QString("Summit"));
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(0), QString("Waypoints (1)"));
  // The neighbour is not selected in its place, so a second press cannot delete it by accident.
  QVERIFY(!Form->GpxListsPane->WaypointsTree->currentIndex().isValid());
  QVERIFY(!Form->ItemEditor->DelItemBt->isEnabled());

  Form->Answer = ResultYes;
  // The only point of R2 takes the route with it.
  Select(1, {1, 0, 3});
  // The path leads to the Time line of the point; deleting it removes the point, and with that the
  // then empty route.
  Form->ItemEditor->DelItemBtClick();
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(1), QString("Routes (1)"));
  // The first segment goes point by point; the second keeps its caption.
  Select(2, {0, 0, 0});
  Form->ItemEditor->DelItemBtClick();
  // Row 0 now holds the former second point, which keeps its number.
  QCOMPARE(Caption(2, {0, 0, 0}), QString("Point 2"));
  // A line under the remaining point. Its delete empties the first segment, so that segment goes
  // as well and "Segment 2" moves to row 0.
  Select(2, {0, 0, 0, 1});
  Form->ItemEditor->DelItemBtClick();
  QCOMPARE(Caption(2, {0, 0}), QString("Segment 2"));
  QCOMPARE(Form->GpxListsPane->TracksTree->model()->rowCount(
               Form->GpxListsPane->TracksTree->model()->index(0, 0)),
           1);
  // Its last point takes the segment and the track.
  Select(2, {0, 0, 0});
  Form->ItemEditor->DelItemBtClick();
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(2), QString("Tracks (0)"));
  QVERIFY(!Form->ItemEditor->DelAllItemsBt->isEnabled());
  // Summit and R1 are left, so there is still something to save.
  QVERIFY(Form->SaveBt->isEnabled());
  QCOMPARE(Form->Workspace().Lists.Tracks.size(), size_t(0));
}

void TestItemEditor::deleteAllEmptiesOnlyTheActiveList() {
  Form->GpxListsPane->PageControl->setCurrentIndex(1);
  Form->Answer = ResultCancel;
  Form->ItemEditor->DelAllItemsBt->click();
  // Cancel must leave both routes in place.
  QCOMPARE(Form->Workspace().Lists.Routes.size(), size_t(2));
  Form->Answer = ResultYes;
  Form->ItemEditor->DelAllItemsBt->click();
  QCOMPARE(Form->Asked.last(),
           QString("Are you sure you want to delete all items from this list?"));
  QCOMPARE(Form->Workspace().Lists.Routes.size(), size_t(0));
  QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t(2));
  QCOMPARE(Form->GpxListsPane->RoutesTree->model()->rowCount(), 0);
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(1), QString("Routes (0)"));
  QVERIFY(!Form->ItemEditor->DelAllItemsBt->isEnabled());
  // The last list emptied disables Save.
  for (int list : {0, 2}) {
    Form->GpxListsPane->PageControl->setCurrentIndex(list);
    // Answer is still yes from above, so the waypoints and then the tracks are emptied.
    Form->ItemEditor->DelAllItemsBtClick();
  }
  QVERIFY(!Form->SaveBt->isEnabled());
}

// As in the KML tree, only a press on a node's picture or caption selects
// it; beside the caption, on the same row, the list's selection goes and the
// editor empties.
void TestItemEditor::pressesBesideACaptionClearTheSelection() {
  // The first item of all three lists has a name, so NameEdit can show in each whether something
  // is selected.
  for (int list : {0, 1, 2}) {
    Form->GpxListsPane->PageControl->setCurrentIndex(list);
    QTreeView* tree = Form->GpxListsPane->GpxTree(static_cast<TGpxListKind>(list));
    QWidget* viewport = tree->viewport();
    const QModelIndex first = tree->model()->index(0, 0);
    const QRect row = tree->visualRect(first);
    // Far enough from the row's left edge to land on the node's picture or caption.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row.topLeft() + QPoint(30, 4));
    QCOMPARE(tree->currentIndex(), first);
    QVERIFY(Form->ItemEditor->NameEdit->isEnabled());
    // Same row, but 5 pixels from the right edge of the viewport and so beyond the caption.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 5, row.top() + 4));
    QVERIFY2(!tree->currentIndex().isValid(), qPrintable(tree->objectName()));
    // Qt keeps the current index and the selection apart, so both are checked.
    QVERIFY(tree->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!Form->ItemEditor->NameEdit->isEnabled());
    QVERIFY(!Form->ItemEditor->DelItemBt->isEnabled());
  }
}

// Enter presses the focused button. After a delete pressed from the keyboard
// its button is off, and the focus goes to the list, not on to "Delete all
// items", where the next Enter would empty the list.
void TestItemEditor::theKeyboardPressesButtonsAndKeepsClearOfDeletes() {
  Select(0, {1});
  Form->ItemEditor->ClearDescBt->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), Form->ItemEditor->ClearDescBt);
  QTest::keyClick(Form->ItemEditor->ClearDescBt, Qt::Key_Return);
  QVERIFY(Form->ItemEditor->DescEdit->text().isEmpty());
  QPushButton* apply = Form->ItemEditor->ApplyItemBt;
  apply->setFocus();
  // Clearing the description has enabled Apply; a disabled button would not react to the key.
  QTest::keyClick(apply, Qt::Key_Return);
  QCOMPARE(Form->Workspace().Lists.Waypoints[1].Desc, std::string());

  Select(0, {1});
  QPushButton* remove = Form->ItemEditor->DelItemBt;
  remove->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), remove);
  QTest::keyClick(remove, Qt::Key_Return);
  QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t(1));
  QVERIFY(!remove->isEnabled());
  // Summit was deleted and Home remains, so the focus is in a list that still has an item.
  QCOMPARE(QApplication::focusWidget(), Form->GpxListsPane->WaypointsTree);

  QPushButton* removeAll = Form->ItemEditor->DelAllItemsBt;
  removeAll->setFocus();
  // The keypad's Enter is a different key code from Key_Return, and it has to press a button as
  // well.
  QTest::keyClick(removeAll, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t(0));
  // The focus goes to the list even when it has just become empty.
  QCOMPARE(QApplication::focusWidget(), Form->GpxListsPane->WaypointsTree);
}

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because a Q_OBJECT class declared in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestItemEditor)
#include "tst_itemeditor.moc"
