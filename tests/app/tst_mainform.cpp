/*
 * Checks the main window as a user meets it: the start state and places of its controls, its
 * popups and help panel, file drops, and its use from the keyboard or a screen reader. Each test
 * gets a window of its own, which init shows and activates and cleanup destroys, so nothing done
 * to it carries over. That window is a subclass which notes dropped files instead of loading them
 * and hands out fake links. Several tables name their rows after a control, and the test finds the
 * control by that name. Input is sent as Qt events, and results that come through the event loop
 * are awaited with the QTRY macros.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "app/FakeLinks.h"
#include "common/WorkFeedback.h"
#include "gpx/GpxListsPane.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "links/LinkCommands.h"
#include "shell/HelpPanel.h"
#include "shell/MainForm.h"
#include "widgets/Images.h"
#include "widgets/MultiRowTabBar.h"

using namespace marovel;

namespace {

// Records the files the window was given by a drop. Its links start
// nothing (a click on the video link would open the browser).
class TDropRecorder : public TMainForm {
 public:
  // Holds one entry for each call, so one drop of two files differs from two drops of one file
  // each.
  QList<QStringList> Drops;
  testing::TFakeLinks Links;
  // Doesn't call the base class, so the paths given need not exist and the tree stays as it was.
  void WMDropFiles(const QStringList& paths) override { Drops << paths; }
  // While the constructor or destructor of TMainForm runs, C++ calls the base version of this
  // method, so the fake is in force only for the time in which Links exists.
  ILinkSystem& LinkSystem() override { return Links; }
};

// Counts the events of one type that reach one control (key presses, say).
class TEventCounter : public QObject {
 public:
  // The type is fixed for the life of the counter; counting another type takes a second one.
  explicit TEventCounter(QEvent::Type type) : Type(type) {}
  const QEvent::Type Type;
  int Count = 0;
  // Returning false lets the event go on to the control, so counting changes nothing in what is
  // tested. A key taken earlier on its way, by a shortcut for instance, never gets here and is not
  // counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == Type) ++Count;
    return false;
  }
};

// Runs the event loop until it has waited once for new events.
void RunUntilIdle() {
  // A loop that runs for 50 ms handles what is pending and then waits for more, which a single
  // processEvents call does not do. Work put off until the loop is about to wait has had its turn
  // by the time the timer ends it.
  QEventLoop loop;
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
}

// Gives the text a user reads on the object, trying one class after another. A tab page has no
// text of its own, so its caption is taken from the tab that holds it: WaypointsTab is page 0 and
// gives "Waypoints (0)". Frames, trees and menus fall through to the empty string, which is what
// the table of startState lists for them.
QString CaptionOf(TMainForm& form, QObject* object) {
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
  if (auto* action = qobject_cast<QAction*>(object)) return action->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(object)) return memo->toPlainText();
  if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text();
  const int tab = form.GpxListsPane->PageControl->indexOf(qobject_cast<QWidget*>(object));
  if (tab >= 0) return form.GpxListsPane->PageControl->tabText(tab);
  return QString();
}

// Gives the place of a control in the window's client area, however deeply it is nested, so that
// all expected rectangles share one origin. mapTo needs the form to be an ancestor, which holds
// for whatever findChild returns. An unknown name gives a null rectangle, so the comparison fails
// instead of the test crashing.
QRect ClientRect(TMainForm& form, const QString& name) {
  auto* widget = form.findChild<QWidget*>(name);
  if (widget == nullptr) return QRect();
  return QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size());
}

}  // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared here. A
// slot ending in _data is not a test itself: it fills the table for the slot of the same name
// without the ending.
class TestMainForm : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void startState_data();
  void startState();
  void docking_data();
  void docking();
  void theCommentAreaShowsTwoWholeLines();
  void tabsAndPopupsCarryTheirPictures();
  void f1ShowsTheHelpFromAnyControl_data();
  void f1ShowsTheHelpFromAnyControl();
  void clicksOnTheHelpHideIt_data();
  void clicksOnTheHelpHideIt();
  void waitPanelHiddenAtTheNextIdleMoment();
  void firstShowWorkRunsOnce();
  void filesDroppedAnywhereAreTaken_data();
  void filesDroppedAnywhereAreTaken();
  void contextMenusOpenTheirPopups_data();
  void contextMenusOpenTheirPopups();
  void closeIsNeverRefused();
  void listsUseTheWindowsFont();
  void tabsWrapToASecondRowRatherThanClip();
  void everyControlIsReachedAndNamed();
  void anOpenMenuIsInTheAccessibilityTree();
  void tabsAndMenusAreNamedForScreenReaders();
  void enterPressesTheFocusedButton();
  void focusComesBackToTheButtonPressed();
  void theTreesMenuOpensFromTheKeyboardAtTheCurrentNode_data();
  void theTreesMenuOpensFromTheKeyboardAtTheCurrentNode();
  void theVideoLinkIsReachedAndOpenedFromTheKeyboard();

 private:
  // The only owner of the window; pointers to controls taken from it are good only until cleanup.
  std::unique_ptr<TDropRecorder> Form;
};

// Runs before each test and, where there is a table, before each of its rows. Waiting for the
// window to be active matters for the keyboard tests, as a control gets the keyboard focus only in
// an active window. If the wait fails, the test itself is not run.
void TestMainForm::init() {
  Form = std::make_unique<TDropRecorder>();
  Form->show();
  Form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(Form.get()));
}

void TestMainForm::cleanup() {
  Form.reset();
}

// Each row is named after the object it describes. The flags are what the control reports in
// effect, with its parents counted in, not just what was set on the control itself.
void TestMainForm::startState_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("hint");
  auto row = [](const char* name, const char* kind, bool visible, bool enabled,
                const QString& caption, const QString& hint = QString()) {
    // The values are streamed by position, so their order and types must match the addColumn calls
    // above. A hint left out means that an empty tool tip is expected, not that the tip goes
    // unchecked.
    QTest::newRow(name) << kind << visible << enabled << caption << hint;
  };
  row("BackPanel", "QFrame", true, true, "");
  row("TopPanel", "QFrame", true, true, "");
  row("OpenBt", "QPushButton", true, true, "Open KMZ/KML", "Select and open KMZ or KML files...");
  row("GeOptionsBt", "QPushButton", true, true, "+", "more options...");
  row("SaveBt", "QPushButton", true, false, "Save GPX file");
  row("AboutBt", "QToolButton", true, true, "", "About...");
  row("KmlTreeView", "QTreeView", true, true, "");
  row("Splitter1", "QSplitterHandle", true, true, "");
  row("CmtMemo", "QPlainTextEdit", true, true, "Additional information...");
  row("HelpPanel", "QFrame", true, true, "");
  row("HelpImage", "QLabel", true, true, "");
  row("HelpLabel", "QLabel", true, true,
      "Open your KMZ or KML file, drag-and-drop or right-click to add single waypoints, routes "
      "(folders containing waypoints) and tracks to the right list, then edit and save your new "
      "GPX file.");
  row("Label4", "QLabel", true, true, "[F1]", "Press <F1> key to open this help again...");
  row("VideoLabel", "QLabel", true, true, "<  watch a demonstration video  >");
  row("WaitPanel", "QFrame", false, true, "Please wait...");
  row("UtilPanel", "QFrame", false, true, "");
  row("KmlOptionsBt", "QToolButton", false, true, "",
      "Select your Google Earth item and click here to display the option menu...");
  row("RightPanel", "QFrame", true, true, "");
  row("PageControl", "QTabWidget", true, true, "");
  row("WaypointsTab", "QWidget", true, true, "Waypoints (0)");
  // A page behind the current tab is not visible, and neither is what lies on it. That is why this
  // page, the tracks page and the two trees on them are listed as hidden while the waypoints page
  // and its tree are not.
  row("RoutesTab", "QWidget", false, true, "Routes (0)");
  row("TracksTab", "QWidget", false, true, "Tracks (0)");
  row("WaypointsTree", "QTreeView", true, true, "");
  row("RoutesTree", "QTreeView", false, true, "");
  row("TracksTree", "QTreeView", false, true, "");
  row("ItemsPanel", "QFrame", true, true, "");
  row("Label1", "QLabel", true, true, "Name");
  row("Label5", "QLabel", true, true, "Date/Time");
  row("Label2", "QLabel", true, true, "Description");
  row("Label3", "QLabel", true, true, "Comments");
  row("NameEdit", "QLineEdit", true, false, "");
  row("TimeEdit", "QLineEdit", true, false, "");
  row("DescEdit", "QLineEdit", true, false, "");
  row("CmtEdit", "QLineEdit", true, false, "");
  row("TimeNowBt", "QToolButton", true, false, "", "Set date/time to now");
  row("ClearTimeBt", "QToolButton", true, false, "", "Clear date/time");
  row("ClearDescBt", "QToolButton", true, false, "", "Clear description");
  row("ClearCmtBt", "QToolButton", true, false, "", "Clear comments");
  row("ApplyItemBt", "QPushButton", true, false, "Apply changes");
  row("DelItemBt", "QPushButton", true, false, "Delete this item");
  row("DelAllItemsBt", "QPushButton", true, false, "Delete all items");
  row("KmlTreePopup", "QMenu", false, true, "");
  row("GeOptionsPopup", "QMenu", false, true, "");
  row("OpenGeBt", "QAction", true, true, "Open Google Earth");
  row("LoadMyPlacesBt", "QAction", true, true, "Load My Places");
}

void TestMainForm::startState() {
  QFETCH(QString, kind);
  QFETCH(bool, visible);
  QFETCH(bool, enabled);
  QFETCH(QString, caption);
  QFETCH(QString, hint);
  const QString name = QTest::currentDataTag();
  QObject* object = Form->findChild<QObject*>(name);
  QVERIFY2(object != nullptr, qPrintable(name));
  // Passes for a subclass of the listed class too: WaitPanel is listed as a QFrame although it
  // also has a text. On failure the message names the class found.
  QVERIFY2(object->inherits(qPrintable(kind)), object->metaObject()->className());
  if (auto* widget = qobject_cast<QWidget*>(object)) {
    QCOMPARE(widget->isVisible(), visible);
    QCOMPARE(widget->isEnabled(), enabled);
    QCOMPARE(widget->toolTip(), hint);
    // A tip stays up for 10000 ms. Controls without a hint are left out, as they have no tip to
    // time.
    if (!hint.isEmpty()) QCOMPARE(widget->toolTipDuration(), 10000);
  } else {
    // An action is not a widget, so it comes here. Its tool tip is not compared, as Qt makes one
    // from the caption when none is set.
    auto* action = qobject_cast<QAction*>(object);
    QCOMPARE(action->isVisible(), visible);
    QCOMPARE(action->isEnabled(), enabled);
  }
  QCOMPARE(CaptionOf(*Form, object), caption);
  QCOMPARE(Form->windowTitle(), QString("Marovel"));
  QCOMPARE(Form->minimumSize(), QSize(640, 420));
}

// Both sizes are given in full, so a row shows how its control follows the window when that grows
// by 200 x 140. The right panel stays 350 wide and moves right by 200, while the left panel takes
// up the added width: 840 - 350 = 490.
void TestMainForm::docking_data() {
  QTest::addColumn<QRect>("designed");  // in the 640 x 420 client area
  QTest::addColumn<QRect>("grown");     // in an 840 x 560 client area
  auto row = [](const char* name, QRect designed, QRect grown) {
    QTest::newRow(name) << designed << grown;
  };
  row("BackPanel", {0, 0, 290, 420}, {0, 0, 490, 560});
  row("TopPanel", {0, 0, 290, 40}, {0, 0, 490, 40});
  row("OpenBt", {10, 8, 110, 25}, {10, 8, 110, 25});
  row("GeOptionsBt", {119, 8, 16, 25}, {119, 8, 16, 25});
  row("SaveBt", {141, 8, 110, 25}, {141, 8, 110, 25});
  row("AboutBt", {259, 9, 23, 23}, {459, 9, 23, 23});
  // Centred in the left panel both ways: (290 - 230) / 2 = 30 and (420 - 130) / 2 = 145 at first,
  // then (490 - 230) / 2 = 130 and (560 - 130) / 2 = 215.
  row("HelpPanel", {30, 145, 230, 130}, {130, 215, 230, 130});
  // Centred as well, with the half pixel dropped: (420 - 25) / 2 = 197.5 gives 197, and (560 - 25)
  // / 2 = 267.5 gives 267.
  row("WaitPanel", {95, 197, 100, 25}, {195, 267, 100, 25});
  // Keeps its distance from the right edge of the left panel: 290 - 238 = 52 and 490 - 438 = 52.
  // This panel and WaitPanel are hidden at the start, yet must already be in place for when they
  // are shown.
  row("UtilPanel", {238, 46, 30, 30}, {438, 46, 30, 30});
  row("RightPanel", {290, 0, 350, 420}, {490, 0, 350, 560});
  row("ItemsPanel", {290, 275, 350, 145}, {490, 415, 350, 145});
  row("NameEdit", {370, 281, 240, 21}, {570, 421, 240, 21});
  row("DelAllItemsBt", {523, 390, 110, 25}, {723, 530, 110, 25});
}

void TestMainForm::docking() {
  QFETCH(QRect, designed);
  QFETCH(QRect, grown);
  const QString name = QTest::currentDataTag();
  // 640 x 420 is also the window's minimum size, so a smaller one could not be tested here. The
  // comparisons wait, because a layout may follow the resize only once events have been handled.
  Form->resize(640, 420);
  QTRY_COMPARE(ClientRect(*Form, name), designed);
  Form->resize(840, 560);
  QTRY_COMPARE(ClientRect(*Form, name), grown);
}

// The tree over the comment area, which shows two whole lines of its font
// and keeps its height as the window grows; the splitter bar between them
// is 3 pixels high.
void TestMainForm::theCommentAreaShowsTwoWholeLines() {
  QPlainTextEdit* memo = Form->KmlTreePane->CmtMemo;
  // The height needed for the text is two line spacings plus the document's margin above and
  // below. With a spacing of 15 and a margin of 4 that is 2 * 15 + 2 * 4 = 38. It is held against
  // the viewport, since the memo's frame takes a part of the full height.
  const int lines =
      2 * memo->fontMetrics().lineSpacing() + 2 * qCeil(memo->document()->documentMargin());
  for (const QSize size : {QSize(640, 420), QSize(840, 560)}) {
    Form->resize(size);
    // Waits until the left panel has its new size, because the rectangles below are read just once
    // and would otherwise be those of the old layout. The 350 is the width of the right panel.
    QTRY_COMPARE(ClientRect(*Form, "BackPanel").size(), QSize(size.width() - 350, size.height()));
    const QRect tree = ClientRect(*Form, "KmlTreeView");
    const QRect cmt = ClientRect(*Form, "CmtMemo");
    QVERIFY2(memo->viewport()->height() >= lines, qPrintable(QString::number(cmt.height())));
    QCOMPARE(cmt.height(), memo->height());
    QCOMPARE(tree.top(), 40);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below the
    // tree and + 3 steps over the splitter bar. If the tree ends at 360, the bar takes 361 to 363
    // and the memo starts at 364.
    QCOMPARE(cmt.top(), tree.bottom() + 1 + 3);
    QCOMPARE(cmt.bottom(), size.height() - 1);
    QCOMPARE(cmt.width(), size.width() - 350);
    // The same limit holds for both window sizes, so the height added to the window has to go to
    // the tree.
    QVERIFY(cmt.height() < 60);
  }
}

void TestMainForm::tabsAndPopupsCarryTheirPictures() {
  // Icons are compared by cache key, not by their pixels. Copies of one QIcon share the key, so
  // this asks for the very icon that ItemImage hands out: 2, 3 and 4 for the three tabs.
  for (int tab = 0; tab < 3; ++tab)
    QCOMPARE(Form->GpxListsPane->PageControl->tabIcon(tab).cacheKey(),
             ItemImage(2 + tab).cacheKey());
  QCOMPARE(Form->GpxListsPane->PageControl->currentIndex(), 0);

  const QStringList order = {"UtilsExpand",
                             "UtilsContract",
                             "UtilsCount",
                             "N1",
                             "UtilsAddWayBt",
                             "UtilsAddAllWayBt",
                             "UtilsAddAllWayAsRteBt",
                             "UtilsAddAllWayAsTrkBt",
                             "N2",
                             "UtilsAddFolAsRteBt",
                             "UtilsAddFolAsTrkBt",
                             "UtilsAddAllWayOnFolBt",
                             "N3",
                             "UtilsAddTrkBt",
                             "UtilsAddTrkAsRteBt",
                             "UtilsAddAllWayOnTrkBt",
                             "N4",
                             "UtilsAddSegAsRteBt",
                             "UtilsAddSegAsTrkBt",
                             "UtilsAddAllWayOnSegBt"};
  // Runs in step with the list of names above; -1 marks a divider. Entry 3, N1, has -1 and must be
  // a separator, while entry 4, UtilsAddWayBt, must show picture 3. An entry added to the menu
  // needs a new item at the same place in both lists.
  const int images[] = {0, 1, 2, -1, 3, 3, 4, 5, -1, 4, 5, 3, -1, 5, 4, 3, -1, 4, 5, 3};
  const QList<QAction*> entries = Form->KmlTreePane->KmlTreePopup->actions();
  // Has to come before the loop, which uses the index of each entry in both lists without a check
  // of its own.
  QCOMPARE(entries.size(), order.size());
  for (int i = 0; i < entries.size(); ++i) {
    QCOMPARE(entries[i]->objectName(), order[i]);
    QCOMPARE(entries[i]->isSeparator(), images[i] < 0);
    if (images[i] >= 0) QCOMPARE(entries[i]->icon().cacheKey(), PopupImage(images[i]).cacheKey());
  }
  for (QAction* entry : Form->GeOptionsPopup->actions()) QVERIFY(!entry->icon().isNull());
  for (int i = 0; i < ItemImageCount; ++i) QVERIFY(!ItemImage(i).pixmap(16, 16).isNull());
}

void TestMainForm::f1ShowsTheHelpFromAnyControl_data() {
  QTest::addColumn<QString>("focus");
  QTest::newRow("tree") << "KmlTreeView";
  QTest::newRow("list") << "WaypointsTree";
  QTest::newRow("button") << "OpenBt";
  QTest::newRow("comment area") << "CmtMemo";
}

void TestMainForm::f1ShowsTheHelpFromAnyControl() {
  QFETCH(QString, focus);
  auto* control = Form->findChild<QWidget*>(focus);
  control->setFocus();
  // Focus must have arrived before the first key, so that the test speaks for this control and not
  // for the one focused at the start.
  QTRY_COMPARE(QApplication::focusWidget(), control);
  TEventCounter reached(QEvent::KeyPress);
  control->installEventFilter(&reached);

  QVERIFY(Form->HelpPanel->isVisible());
  QTest::keyClick(control, Qt::Key_F1);  // visible: stays visible
  QVERIFY(Form->HelpPanel->isVisible());
  // Hides the panel by a direct call, without a mouse click, so the focus stays on the control
  // under test.
  Form->HelpPanel->HelpClick();
  QVERIFY(!Form->HelpPanel->isVisible());
  // Another function key must leave the help hidden; otherwise the F1 below would prove nothing
  // about that key.
  QTest::keyClick(control, Qt::Key_F2);
  QVERIFY(!Form->HelpPanel->isVisible());
  QTest::keyClick(control, Qt::Key_F1);
  QVERIFY(Form->HelpPanel->isVisible());
  // Three keys were sent, F1, F2 and F1, and the control must have seen them all, including the F1
  // that brought up the help.
  QCOMPARE(reached.Count, 3);  // the window never takes the key away
  control->removeEventFilter(&reached);
}

void TestMainForm::clicksOnTheHelpHideIt_data() {
  QTest::addColumn<QPoint>("at");  // in the panel; null for the centre of the control
  QTest::addColumn<bool>("hides");
  QTest::newRow("HelpPanel") << QPoint(220, 120) << true;
  QTest::newRow("HelpImage") << QPoint() << true;
  QTest::newRow("HelpLabel") << QPoint() << true;
  QTest::newRow("Label4") << QPoint() << true;
  QTest::newRow("VideoLabel") << QPoint() << false;
}

void TestMainForm::clicksOnTheHelpHideIt() {
  QFETCH(QPoint, at);
  QFETCH(bool, hides);
  auto* target = Form->findChild<QWidget*>(QTest::currentDataTag());
  // A point of (0, 0) counts as null, so a row can't ask for the top left pixel of a control: it
  // would be clicked in the centre.
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                    at.isNull() ? target->rect().center() : at);
  QCOMPARE(Form->HelpPanel->isVisible(), !hides);
}

// Nothing here asks for the panel to be hidden. It goes by itself when the event loop next runs
// out of work, and RunUntilIdle brings that moment about.
void TestMainForm::waitPanelHiddenAtTheNextIdleMoment() {
  IWorkFeedback& feedback = Form->Feedback();
  feedback.ShowWaitPanel();
  QVERIFY(Form->WaitPanel->isVisible());
  feedback.ProcessEvents();  // the repaint before long work does not count as idle
  QVERIFY(Form->WaitPanel->isVisible());
  RunUntilIdle();
  QVERIFY(!Form->WaitPanel->isVisible());
  RunUntilIdle();  // and nothing shows it again
  QVERIFY(!Form->WaitPanel->isVisible());
}

void TestMainForm::firstShowWorkRunsOnce() {
  // The window made by init has already been shown, so the state before the first show needs a new
  // one.
  TMainForm fresh;
  QCOMPARE(fresh.KmlTreePane->CmtMemo->toPlainText(), QString());  // nothing before the first show
  QVERIFY(fresh.TempFolder().endsWith('/'));
  // TempFolder ends in a slash and tempPath does not; going through QDir drops the slash so that
  // the two can be compared.
  QCOMPARE(QDir(fresh.TempFolder()).absolutePath(), QDir::tempPath());

  fresh.show();
  QCOMPARE(fresh.KmlTreePane->CmtMemo->toPlainText(), QString("Additional information..."));
  // The tag tells what the memo holds: 0 for the grey placeholder, 1 for text set with SetCmtText.
  QCOMPARE(fresh.KmlTreePane->CmtTag(), 0);
  // Grey: darker than the designed #808080, which read at less than 4.5:1.
  QCOMPARE(fresh.KmlTreePane->CmtMemo->palette().color(QPalette::Text), QColor(0x50, 0x50, 0x50));
  QVERIFY(!fresh.KmlTreePane->TreeSelected.isValid());

  fresh.KmlTreePane->SetCmtText("Placemark 1");
  QCOMPARE(fresh.KmlTreePane->CmtTag(), 1);
  QCOMPARE(fresh.KmlTreePane->CmtMemo->palette().color(QPalette::Text), QColor(Qt::black));
  // On a second show the placeholder must not come back over the text, as it would if the work of
  // the first show were done each time.
  fresh.hide();
  fresh.show();
  QCOMPARE(fresh.KmlTreePane->CmtMemo->toPlainText(), QString("Placemark 1"));
  QCOMPARE(fresh.KmlTreePane->CmtTag(), 1);
  fresh.KmlTreePane->SetCmtPlaceholder();
  QCOMPARE(fresh.KmlTreePane->CmtTag(), 0);
}

void TestMainForm::filesDroppedAnywhereAreTaken_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<bool>("files");
  QTest::newRow("window") << "MainForm" << true;
  QTest::newRow("tree") << "KmlTreeView" << true;
  QTest::newRow("list") << "TracksTree" << true;
  QTest::newRow("comment area") << "CmtMemo" << true;
  QTest::newRow("help text") << "HelpLabel" << true;
  // The text looks like a path on purpose: only URLs in the data count as files.
  QTest::newRow("text, not files") << "KmlTreeView" << false;
}

void TestMainForm::filesDroppedAnywhereAreTaken() {
  QFETCH(QString, target);
  QFETCH(bool, files);
  // findChild looks only below the form and never returns the form itself, so the window's own row
  // is picked out by name.
  QWidget* widget = target == Form->objectName() ? Form.get() : Form->findChild<QWidget*>(target);
  // In a scroll area the viewport is the widget under the pointer, so the events of a drag go
  // there and not to the tree or memo around it.
  if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) widget = view->viewport();
  QMimeData data;
  if (files)
    data.setUrls({QUrl::fromLocalFile("/data/trip.kmz"), QUrl::fromLocalFile("/data/b.kml")});
  else
    data.setText("/data/trip.kmz");
  const QPoint at = widget->rect().center();
  // The event keeps a pointer to the data, not a copy, so data must outlive both events. The drop
  // below is sent even when the entry was refused, which checks that text is turned away at that
  // step too.
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QCOMPARE(enter.isAccepted(), files);
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  QCoreApplication::processEvents();  // the drop is taken right after it is answered
  if (files)
    QCOMPARE(Form->Drops, QList<QStringList>{QStringList({"/data/trip.kmz", "/data/b.kml"})});
  else
    QVERIFY(Form->Drops.isEmpty());
}

void TestMainForm::contextMenusOpenTheirPopups_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("menu");
  QTest::addColumn<bool>("loaded");
  QTest::addColumn<bool>("opens");
  // The tree's menu has no captioned entry for an empty tree: no menu opens,
  // and no sliver of dividers is left to take the next click.
  QTest::newRow("empty tree") << "KmlTreeView"
                              << "KmlTreePopup" << false << false;
  QTest::newRow("tree") << "KmlTreeView"
                        << "KmlTreePopup" << true << true;
  QTest::newRow("options button, empty tree") << "KmlOptionsBt"
                                              << "KmlTreePopup" << false << false;
  QTest::newRow("options button") << "KmlOptionsBt"
                                  << "KmlTreePopup" << true << true;
  QTest::newRow("+") << "GeOptionsBt"
                     << "GeOptionsPopup" << false << true;
}

void TestMainForm::contextMenusOpenTheirPopups() {
  QFETCH(QString, control);
  QFETCH(QString, menu);
  QFETCH(bool, loaded);
  QFETCH(bool, opens);
  if (loaded) Form->LoadCommand->LoadKmlFile(QString(MAROVEL_TEST_DATA) + "/trip.kml");
  // The panel is hidden at the start. It is shown here so that the options button on it can be
  // asked for its menu even while the tree is empty.
  Form->KmlTreePane->UtilPanel->show();
  auto* widget = Form->findChild<QWidget*>(control);
  if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) widget = view->viewport();
  auto* popup = Form->findChild<QMenu*>(menu);
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                            widget->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(widget, &request);
  if (opens) {
    // This line is reached only if the menu opens without blocking: with QMenu::exec, sendEvent
    // would not return until the menu had been closed.
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(!popup->isEmpty());
    // An open popup grabs mouse and keyboard, so it is put away before cleanup destroys the
    // window.
    popup->hide();
  } else {
    // There is no condition to wait for when nothing should happen, so a menu that opens late gets
    // 50 ms to show itself.
    QTest::qWait(50);
    QVERIFY(!popup->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
  }
}

// The three GPX lists show their captions in the window's font, as the KML
// tree does (a style sheet on their tab widget once gave them the
// application's larger one).
void TestMainForm::listsUseTheWindowsFont() {
  // QFontInfo describes the font in use after matching, whereas a QFont holds only the request. So
  // the sizes compare in pixels even where one font was set in points.
  const QFontInfo window(Form->font());
  for (QTreeView* tree : {Form->KmlTreePane->KmlTreeView, Form->GpxListsPane->WaypointsTree,
                          Form->GpxListsPane->RoutesTree, Form->GpxListsPane->TracksTree}) {
    const QFontInfo shown(tree->font());
    QCOMPARE(shown.family(), window.family());
    QCOMPARE(shown.pixelSize(), window.pixelSize());
  }
}

// The tabs are 115 x 23; a caption that needs more widens its tab, and a tab
// that does not fit the row goes to a second one, whole. The row of the
// current tab lies next to its page.
void TestMainForm::tabsWrapToASecondRowRatherThanClip() {
  QTabWidget* pages = Form->GpxListsPane->PageControl;
  auto* bar = qobject_cast<TMultiRowTabBar*>(pages->tabBar());
  QVERIFY(bar != nullptr);
  // Three tabs of 115 take 345 pixels and fit the right panel's 350, so at first there is one row,
  // with tabs at 0, 115 and 230.
  for (int i = 0; i < 3; ++i) QCOMPARE(bar->RowTabRect(i), QRect(115 * i, 0, 115, 23));
  QCOMPARE(bar->height(), 23);

  pages->setTabText(0, "Waypoints (1000000)");
  // Two rows of 23 pixels. The bar changes its height through the event loop, hence the wait; the
  // row count can then be read at once.
  QTRY_COMPARE(bar->height(), 46);
  QCOMPARE(bar->RowCount(), 2);
  // A tab fits if it lies wholly inside the bar, keeps the least size and leaves its caption more
  // than 16 pixels to spare. A caption 98 wide passes in a tab of 115, since 98 + 16 = 114; one of
  // 100 comes to 116 and needs a wider tab.
  auto fits = [&](int i) {
    const QRect tab = bar->RowTabRect(i);
    return bar->rect().contains(tab) && tab.width() >= 115 && tab.height() == 23 &&
           bar->fontMetrics().horizontalAdvance(pages->tabText(i)) + 16 < tab.width();
  };
  for (int i = 0; i < 3; ++i) QVERIFY2(fits(i), qPrintable(pages->tabText(i)));
  QCOMPARE(bar->RowTabRect(0).top(), 23);  // the current tab's row, next to the page
  QCOMPARE(bar->RowTabRect(2).top(), 0);
  QVERIFY(pages->currentWidget()->mapTo(pages, QPoint(0, 0)).y() > bar->geometry().bottom());

  // A click on the tab in the other row shows its list, and that row moves
  // down to its page.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->RowTabRect(2).center());
  QCOMPARE(pages->currentIndex(), 2);
  QCOMPARE(bar->RowTabRect(2).top(), 23);
  QCOMPARE(bar->RowTabRect(0).top(), 0);

  // With the short caption back, all tabs fit one row again, and the bar must shrink as readily as
  // it grew.
  pages->setTabText(0, "Waypoints (0)");
  QTRY_COMPARE(bar->height(), 23);
}

// close() returns false if the window ignores the close event. No load is running here; during one
// the window does turn the first close down and cancels the load instead.
void TestMainForm::closeIsNeverRefused() {
  QVERIFY(Form->close());
  QVERIFY(!Form->isVisible());
}

// Tests defined below this line run as well, since they are found through the class declaration
// and not by their place in the file.
QTEST_MAIN(TestMainForm)
// Every button, field and tree can be reached with Tab and carries a name
// for screen readers; every popup entry has its caption.
void TestMainForm::everyControlIsReachedAndNamed() {
  // Faults are gathered and reported together, so one run names every control that needs work.
  QStringList faults;
  QList<QWidget*> controls;
  // The ending of the name picks out the window's own buttons and passes over those that Qt makes
  // inside its widgets. A new button whose name ends otherwise is not checked.
  for (QAbstractButton* w : Form->findChildren<QAbstractButton*>())
    if (w->objectName().endsWith("Bt")) controls << w;
  for (QLineEdit* w : Form->findChildren<QLineEdit*>())
    if (w->objectName().endsWith("Edit")) controls << w;
  for (QTreeView* w : Form->findChildren<QTreeView*>()) controls << w;
  // Guards against a search that finds nothing and so passes. The table of startState alone has 12
  // such buttons, 4 fields and 4 trees, which makes 20.
  QVERIFY(controls.size() >= 20);
  for (QWidget* w : controls) {
    // Looks at the focus policy instead of pressing Tab, so controls that are disabled or hidden
    // at the start are checked too.
    if (!(w->focusPolicy() & Qt::TabFocus)) faults << w->objectName() + " not reached by Tab";
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (a == nullptr || a->text(QAccessible::Name).trimmed().isEmpty())
      faults << w->objectName() + " has no accessible name";
  }
  for (QMenu* menu : {Form->KmlTreePane->KmlTreePopup, Form->GeOptionsPopup})
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->text().isEmpty()) faults << a->objectName() + " has no caption";
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

// Qt leaves popup windows out of the application's children, so a screen
// reader walking the tree would never find the menu while it is open.
void TestMainForm::anOpenMenuIsInTheAccessibilityTree() {
  QMenu* menu = Form->KmlTreePane->KmlTreePopup;
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  QVERIFY(app != nullptr);
  // Searches afresh on each call, as the application's children change when the menu opens and
  // closes; -1 means that the menu is not among them.
  auto menuIndex = [&] {
    for (int i = 0; i < app->childCount(); ++i)
      if (QAccessibleInterface* child = app->child(i); child && child->object() == menu) return i;
    return -1;
  };
  QCOMPARE(menuIndex(), -1);

  // Opened directly, because the tree is empty here and a context menu request would open nothing.
  menu->popup(Form->mapToGlobal(QPoint(40, 40)));
  QTRY_VERIFY(menu->isVisible());
  const int index = menuIndex();
  QVERIFY(index >= 0);
  QAccessibleInterface* a = app->child(index);
  QCOMPARE(a->role(), QAccessible::PopupMenu);
  // The tree must agree in both directions: the child found at an index has to report that same
  // index.
  QCOMPARE(app->indexOfChild(a), index);
  QStringList captions;
  for (int i = 0; i < a->childCount(); ++i) captions << a->child(i)->text(QAccessible::Name);
  QVERIFY2(captions.contains("Add this Segment as a Track"), qPrintable(captions.join("|")));

  menu->hide();
  QTRY_COMPARE(menuIndex(), -1);
}

// The tab bar and the popup menus carry names; each tab is a page tab named
// by its caption, and the current one reports itself selected.
void TestMainForm::tabsAndMenusAreNamedForScreenReaders() {
  QTabWidget* pages = Form->GpxListsPane->PageControl;
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(pages->tabBar());
  QVERIFY(bar != nullptr);
  QCOMPARE(bar->role(), QAccessible::PageTabList);
  QCOMPARE(bar->text(QAccessible::Name), QString("GPX lists"));
  QCOMPARE(bar->childCount(), 3);
  // Lists all tabs that call themselves selected, so none or two at once fail just as the wrong
  // one does. A child with the wrong role or index gives "?", which matches no caption.
  auto selected = [&] {
    QStringList tabs;
    for (int i = 0; i < bar->childCount(); ++i) {
      QAccessibleInterface* tab = bar->child(i);
      if (tab->role() != QAccessible::PageTab || bar->indexOfChild(tab) != i)
        return QStringList{"?"};
      if (tab->state().selected) tabs << tab->text(QAccessible::Name);
    }
    return tabs;
  };
  QCOMPARE(selected(), QStringList{"Waypoints (0)"});
  pages->setCurrentIndex(2);
  QCOMPARE(selected(), QStringList{"Tracks (0)"});
  // A tab is where the bar draws it, and pressing it shows its list.
  QAccessibleInterface* routes = bar->child(1);
  const QRect drawn = qobject_cast<TMultiRowTabBar*>(pages->tabBar())->RowTabRect(1);
  QCOMPARE(routes->rect(), QRect(pages->tabBar()->mapToGlobal(drawn.topLeft()), drawn.size()));
  // childAt takes screen coordinates, the same that rect() gives, so the centre of the tab must
  // lead back to the tab.
  QCOMPARE(bar->childAt(routes->rect().center().x(), routes->rect().center().y()), routes);
  routes->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(pages->currentIndex(), 1);

  for (QMenu* menu : {Form->KmlTreePane->KmlTreePopup, Form->GeOptionsPopup})
    QVERIFY2(!QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name).isEmpty(),
             qPrintable(menu->objectName()));
}

// Enter presses the focused button, a push button or a picture button, as
// Space does.
void TestMainForm::enterPressesTheFocusedButton() {
  Form->GeOptionsBt->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), Form->GeOptionsBt);
  QTest::keyClick(Form->GeOptionsBt, Qt::Key_Return);
  QTRY_VERIFY(Form->GeOptionsPopup->isVisible());
  // Put away first, because an open popup would take the keys meant for the next button.
  Form->GeOptionsPopup->hide();

  Form->LoadCommand->LoadKmlFile(QString(MAROVEL_TEST_DATA) + "/trip.kml");
  QToolButton* options = Form->KmlTreePane->KmlOptionsBt;
  // Makes a node current, so that the menu has something to act on.
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(Form->KmlTreePane->KmlModel->index(0, 0));
  options->setFocus();
  // A hidden button can't take the focus, so this also needs the panel around it, hidden at the
  // start, to have come up by now.
  QTRY_COMPARE(QApplication::focusWidget(), options);
  // The keypad's Enter has a key code of its own, apart from the Key_Return used above, so both
  // are covered.
  QTest::keyClick(options, Qt::Key_Enter, Qt::KeypadModifier);
  QTRY_VERIFY(Form->KmlTreePane->KmlTreePopup->isVisible());
  Form->KmlTreePane->KmlTreePopup->hide();
}

// A command that turns off the button pressed while it runs (Open during the
// load) gives it the focus back afterwards, instead of leaving it on the next
// control.
void TestMainForm::focusComesBackToTheButtonPressed() {
  Form->OpenBt->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), Form->OpenBt);
  TEventCounter switched(QEvent::EnabledChange);
  Form->OpenBt->installEventFilter(&switched);
  Form->LoadCommand->LoadKmlFile(QString(MAROVEL_TEST_DATA) + "/trip.kml");
  Form->OpenBt->removeEventFilter(&switched);
  // Without this count the focus check below would also pass if the load had never turned the
  // button off.
  QCOMPARE(switched.Count, 2);  // off while the file was read, on again
  QVERIFY(Form->OpenBt->isEnabled());
  QCOMPARE(QApplication::focusWidget(), Form->OpenBt);
  // Turned off and on by the busy protocol directly.
  Form->Feedback().SetActionsEnabled(false);
  // Qt moves the focus on when the focused control is disabled, so getting it back takes a
  // deliberate step when the actions are turned on.
  QVERIFY(QApplication::focusWidget() != Form->OpenBt);
  Form->Feedback().SetActionsEnabled(true);
  QCOMPARE(QApplication::focusWidget(), Form->OpenBt);
}

void TestMainForm::theTreesMenuOpensFromTheKeyboardAtTheCurrentNode_data() {
  QTest::addColumn<bool>("shiftF10");
  QTest::newRow("Shift+F10") << true;
  QTest::newRow("Menu key") << false;
}

// Shift+F10 opens the tree's menu as the Menu key does, both at the current
// node rather than at the mouse pointer.
void TestMainForm::theTreesMenuOpensFromTheKeyboardAtTheCurrentNode() {
  QFETCH(bool, shiftF10);
  Form->LoadCommand->LoadKmlFile(QString(MAROVEL_TEST_DATA) + "/trip.kml");
  QTreeView* tree = Form->KmlTreePane->KmlTreeView;
  // The second child of the first top node, so the menu must open below a row further down and not
  // at the top of the tree.
  const QModelIndex node = Form->KmlTreePane->KmlModel->index(1, 0, tree->model()->index(0, 0));
  tree->setFocus();
  tree->setCurrentIndex(node);
  QTRY_COMPARE(QApplication::focusWidget(), tree);
  // Puts the pointer over the right panel, well away from the tree, so that a menu opened at the
  // pointer fails the check of its place. The Menu key event below carries this same position.
  QCursor::setPos(Form->mapToGlobal(QPoint(600, 400)));
  if (shiftF10) {
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
  } else {
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(600, 400),
                              Form->mapToGlobal(QPoint(600, 400)));
    // Sent to the tree itself and not to its viewport, as a key goes to the control with the
    // focus.
    QApplication::sendEvent(tree, &menuKey);
  }
  QMenu* menu = Form->KmlTreePane->KmlTreePopup;
  QTRY_VERIFY(menu->isVisible());
  // visualRect is relative to the viewport, so its corners are mapped from there to the screen,
  // where the menu's position is given.
  const QRect row = tree->visualRect(node);
  const QPoint under = tree->viewport()->mapToGlobal(row.bottomLeft());
  // The menu's top may be 2 pixels off the bottom of the row, and its left edge must lie within
  // the width of the row. With the row ending at 300, a top from 298 to 302 passes.
  QVERIFY2(qAbs(menu->pos().y() - under.y()) <= 2 && menu->pos().x() >= under.x() &&
               menu->pos().x() <= tree->viewport()->mapToGlobal(row.bottomRight()).x(),
           qPrintable(QString("%1,%2").arg(menu->pos().x()).arg(menu->pos().y())));
  QVERIFY(Form->KmlTreePane->UtilsAddFolAsRteBt->isVisible());  // the node's own entries
  menu->hide();
}

// The help panel's video link is reached with Tab after the button bar and
// opened with Enter or Space.
void TestMainForm::theVideoLinkIsReachedAndOpenedFromTheKeyboard() {
  // Gives the fake links a browser to find; it must be in place before the link is opened.
  Form->Links.Browser.Found = true;
  Form->Links.Browser.Command = "browser %u";
  QLabel* link = Form->HelpPanel->VideoLabel;
  Form->AboutBt->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), Form->AboutBt);
  QTest::keyClick(Form->AboutBt, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), link);
  QTest::keyClick(link, Qt::Key_Return);
  QTest::keyClick(link, Qt::Key_Space);
  // Return and Space must each open the link exactly once.
  QTRY_COMPARE(Form->Links.Started.size(), size_t(2));
  QCOMPARE(Form->Links.Started[0], "open " + std::string(Video));
  // A click on the other labels hides the help, but opening the video must leave it up, or the Tab
  // below would not start from the link.
  QVERIFY(Form->HelpPanel->isVisible());
  QTest::keyClick(link, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Form->KmlTreePane->KmlTreeView);
}

#include "tst_mainform.moc"
