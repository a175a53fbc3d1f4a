// Collecting in the window: the KML tree's menu for each kind of node, its
// adding entries, drops on the lists, the tabs and the Save button after
// each change, and conversion errors shown as messages.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditor.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "shell/MainForm.h"
#include "workspace/Workspace.h"

using namespace marovel;

namespace {

// The window with its messages recorded instead of shown.
class TRecordingForm : public TMainForm, public ITaskMessages {
 public:
  QStringList Shown;      // "icon instruction | content"
  QStringList ListShown;  // the active list's tab when each was shown
  // What each message returns; the closing test sets it to No.
  int Answer = ResultOk;
  ITaskMessages& Messages() override { return *this; }
  int ShowTaskMessage(const std::string&, const std::string& instruction,
                      const std::string& content, int icon, int) override {
    Shown << QString::number(icon) + " " + QString::fromStdString(instruction) +
                 (content.empty() ? QString() : " | " + QString::fromStdString(content));
    // Read while the message is being shown, so a test can tell whether the list and its tab were
    // updated before the message or after it.
    ListShown << GpxListsPane->PageControl->tabText(GpxListsPane->PageControl->currentIndex());
    return Answer;
  }
};

// Under Doc, row 0 is Huts, 1 Empty, 2 the path Day, 3 Bad, 4 Mixed and 5 Off; the tests select by
// these rows, so a new node belongs at the end. Coordinates are longitude, latitude, altitude:
// North has latitude 95, beyond the limit of 90, and is left out, while Bad's description makes
// its conversion fail.
const char* const kKml =
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>Doc</name>"
    "<Folder><name>Huts</name>"
    "<Placemark><name>A</name><Point><coordinates>1,2,3</coordinates></Point></Placemark>"
    "<Placemark><name>B</name><Point><coordinates>4,5,6</coordinates></Point></Placemark>"
    "</Folder>"
    "<Folder><name>Empty</name></Folder>"
    "<Placemark><name>Day</name><LineString><coordinates>1,1 2,2 3,3</coordinates>"
    "</LineString></Placemark>"
    "<Placemark><name>Bad</name><description>&amp;amp;amp;#0;</description>"
    "<Point><coordinates>7,8</coordinates></Point></Placemark>"
    "<Folder><name>Mixed</name>"
    "<Placemark><name>Good</name><Point><coordinates>1,2</coordinates></Point></Placemark>"
    "<Placemark><name>North</name><Point><coordinates>1,95</coordinates></Point></Placemark>"
    "</Folder>"
    "<Folder><name>Off</name>"
    "<Placemark><name>North</name><Point><coordinates>1,95</coordinates></Point></Placemark>"
    "</Folder>"
    "</Document></kml>";

QStringList VisibleEntries(TMainForm& form) {
  QStringList shown;
  // The menu sets which entries show when it is about to open, so the signal is sent without
  // opening it. The names come in menu order, and the expected lists must keep that order.
  QMetaObject::invokeMethod(form.KmlTreePane->KmlTreePopup, "aboutToShow");
  for (QAction* a : form.KmlTreePane->KmlTreePopup->actions())
    if (!a->isSeparator() && a->isVisible()) shown << a->objectName();
  return shown;
}

}  // namespace

class TestGpxCollect : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void menuShowsTheEntriesOfTheSelectedKind_data();
  void menuShowsTheEntriesOfTheSelectedKind();
  void addingFillsAListAndSwitchesItsTab();
  void dropsActByKind();
  void conversionErrorIsShownAndNothingIsAdded();
  void closingFreesTheLists();
  void leftOutPointsAreToldAfterTheListShowsTheOthers();

 private:
  void Select(const QModelIndex& index);
  QModelIndex Node(std::initializer_list<int> rows) const;
  std::unique_ptr<TRecordingForm> Form;
  QTemporaryDir Dir;
};

void TestGpxCollect::init() {
  Form = std::make_unique<TRecordingForm>();
  Form->show();
  QVERIFY(Dir.isValid());
  // Every test loads the tree afresh through the window's own loading command; a message at this
  // point fails the test before it begins.
  const QString file = Dir.filePath("t.kml");
  QFile out(file);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(kKml);
  // Closed first so that the whole text is in the file when the loader reads it.
  out.close();
  Form->LoadCommand->LoadKmlFile(file);
  QVERIFY2(Form->Shown.isEmpty(), qPrintable(Form->Shown.join('\n')));
}

void TestGpxCollect::cleanup() {
  Form.reset();
}

QModelIndex TestGpxCollect::Node(std::initializer_list<int> rows) const {
  // Goes down one level per row from the invalid root index: {0, 2, 1} is Doc, then Day, then its
  // second point. With no rows the root itself comes back.
  QModelIndex index;
  for (int row : rows) index = Form->KmlTreePane->KmlModel->index(row, 0, index);
  return index;
}

void TestGpxCollect::Select(const QModelIndex& index) {
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(index);
  // The pane keeps the selection in TreeSelected; checking it here shows a selection that did not
  // reach the pane before any command is tried.
  QCOMPARE(QModelIndex(Form->KmlTreePane->TreeSelected), index);
}

void TestGpxCollect::menuShowsTheEntriesOfTheSelectedKind_data() {
  QTest::addColumn<QList<int>>("node");
  QTest::addColumn<QStringList>("entries");
  // These three are offered for each kind of node; the rows below add what the kind can be
  // converted to. The document and a point's attribute line add nothing.
  const QStringList tree{"UtilsExpand", "UtilsContract", "UtilsCount"};
  QTest::newRow("document") << QList<int>{0} << tree;
  QTest::newRow("folder") << QList<int>{0, 0}
                          << tree + QStringList{"UtilsAddFolAsRteBt", "UtilsAddFolAsTrkBt",
                                                "UtilsAddAllWayOnFolBt"};
  const QStringList point = tree + QStringList{"UtilsAddWayBt", "UtilsAddAllWayBt",
                                               "UtilsAddAllWayAsRteBt", "UtilsAddAllWayAsTrkBt"};
  QTest::newRow("point") << QList<int>{0, 0, 0} << point;
  QTest::newRow("lat line") << QList<int>{0, 0, 0, 0} << tree;
  QTest::newRow("path") << QList<int>{0, 2}
                        << tree + QStringList{"UtilsAddSegAsRteBt", "UtilsAddSegAsTrkBt",
                                              "UtilsAddAllWayOnSegBt"};
  // Day's second point offers the same entries as a placemark's point.
  QTest::newRow("path point") << QList<int>{0, 2, 1} << point;
}

void TestGpxCollect::menuShowsTheEntriesOfTheSelectedKind() {
  QFETCH(QList<int>, node);
  QFETCH(QStringList, entries);
  QModelIndex index;
  // Same walk as Node, which takes an initializer list and so cannot be given the list of a data
  // row.
  for (int row : node) index = Form->KmlTreePane->KmlModel->index(row, 0, index);
  QVERIFY(index.isValid());
  Select(index);
  QCOMPARE(VisibleEntries(*Form), entries);
}

void TestGpxCollect::addingFillsAListAndSwitchesItsTab() {
  QVERIFY(!Form->SaveBt->isEnabled());
  Select(Node({0, 2}));
  Form->KmlTreePane->UtilsAddSegAsTrkBt->trigger();
  QCOMPARE(Form->GpxListsPane->PageControl->currentIndex(), 2);
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(2), QString("Tracks (1)"));
  QVERIFY(Form->SaveBt->isEnabled());
  QCOMPARE(Form->GpxListsPane->TracksModel->rowCount(), 1);
  QCOMPARE(Form->GpxListsPane->TracksModel->index(0, 0).data().toString(), QString("Day"));
  QVERIFY(Form->ItemEditor->DelAllItemsBt->isEnabled());

  Select(Node({0, 0}));
  Form->KmlTreePane->UtilsAddAllWayOnFolBt->trigger();
  // The second round adds copies under new names: the list becomes A, B, A (1), B (1), so row 3 is
  // "B (1)".
  Form->KmlTreePane->UtilsAddAllWayOnFolBt->trigger();
  QCOMPARE(Form->GpxListsPane->PageControl->currentIndex(), 0);
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(0), QString("Waypoints (4)"));
  QCOMPARE(Form->GpxListsPane->WaypointsModel->index(3, 0).data().toString(), QString("B (1)"));

  // Nothing to convert: the command's notice, nothing added, the tab stays.
  Select(Node({0, 1}));
  Form->KmlTreePane->UtilsAddFolAsRteBt->trigger();
  QCOMPARE(Form->Shown, QStringList{"81 The route \"Empty\" does not have waypoints, cannot "
                                    "continue."});
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(1), QString("Routes (0)"));
  QCOMPARE(Form->GpxListsPane->PageControl->currentIndex(), 0);

  Select(Node({0, 0}));
  Form->KmlTreePane->UtilsCount->trigger();
  // last is used since the notice of the empty folder is still in Shown.
  QCOMPARE(Form->Shown.last(), QString("81 2 waypoints"));
}

void TestGpxCollect::dropsActByKind() {
  // Only a node of the KML tree that converts is taken.
  Select(Node({0}));
  QVERIFY(!Form->GpxListsPane->GpxTreetDragOver(Form->KmlTreePane->KmlTreeView));
  Select(Node({0, 0, 0, 0}));
  QVERIFY(!Form->GpxListsPane->GpxTreetDragOver(Form->KmlTreePane->KmlTreeView));
  Select(Node({0, 0}));
  // Huts is selected and would convert, so this refusal rests on the source: a drag from one of
  // the lists is not taken.
  QVERIFY(!Form->GpxListsPane->GpxTreetDragOver(Form->GpxListsPane->WaypointsTree));
  QVERIFY(Form->GpxListsPane->GpxTreetDragOver(Form->KmlTreePane->KmlTreeView));

  // A folder becomes a route, whatever list it is dropped on.
  Form->GpxListsPane->GpxTreeDragDrop(Form->KmlTreePane->KmlTreeView);
  QCOMPARE(Form->GpxListsPane->PageControl->currentIndex(), 1);
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(1), QString("Routes (1)"));
  // A point becomes a waypoint; a path a track.
  Select(Node({0, 0, 1}));
  // The argument only tells where the drag came from; what is added is the node selected in the
  // KML tree. This drop also brings the tab of its own list forward, from routes back to
  // waypoints.
  Form->GpxListsPane->GpxTreeDragDrop(Form->KmlTreePane->KmlTreeView);
  QCOMPARE(Form->GpxListsPane->PageControl->currentIndex(), 0);
  Select(Node({0, 2}));
  Form->GpxListsPane->GpxTreeDragDrop(Form->KmlTreePane->KmlTreeView);
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(2), QString("Tracks (1)"));
  // An empty folder: the drop message with its content text.
  Select(Node({0, 1}));
  Form->GpxListsPane->GpxTreeDragDrop(Form->KmlTreePane->KmlTreeView);
  // The whole of Shown is compared, so the drops before this one are also checked to have given no
  // message.
  QCOMPARE(Form->Shown, QStringList{"81 Folder \"Empty\" does not have waypoints. | Please "
                                    "verify and try it again..."});
}

void TestGpxCollect::conversionErrorIsShownAndNothingIsAdded() {
  Select(Node({0, 3}));
  Form->KmlTreePane->UtilsAddWayBt->trigger();
  QCOMPARE(Form->Shown.size(), 1);
  // Only the start is compared, as the part after the bar is the detail of the error.
  QVERIFY2(Form->Shown[0].startsWith("98 The item could not be converted. | "),
           qPrintable(Form->Shown[0]));
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(0), QString("Waypoints (0)"));
  // A failed conversion is no change, so there is nothing to save.
  QVERIFY(!Form->SaveBt->isEnabled());
}

void TestGpxCollect::closingFreesTheLists() {
  Select(Node({0, 0}));
  Form->KmlTreePane->UtilsAddAllWayOnFolBt->trigger();
  QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t{2});
  // The unsaved waypoints make close ask first; with No it goes ahead without saving, and the
  // lists are emptied while the window object still exists, so they can be read below.
  Form->Answer = ResultNo;  // closing without saving them
  QVERIFY(Form->close());
  QCOMPARE(Form->Shown.last(), QString("99 Save the collected items before closing? | Your "
                                       "waypoints, routes and tracks have changed since they "
                                       "were last saved."));
  QCOMPARE(Form->Workspace().Lists.Waypoints.size(), size_t{0});
  QCOMPARE(Form->GpxListsPane->WaypointsModel->rowCount(), 0);
}

// The notice of the points left out comes when the list already shows what
// was added; a folder of nothing but such points gets that notice alone.
void TestGpxCollect::leftOutPointsAreToldAfterTheListShowsTheOthers() {
  const QString leftOut = "81 1 point does not have valid coordinates, it was left out.";
  // Starts on the tracks tab: a notice given too early would be recorded with that tab's text
  // instead of "Waypoints (1)".
  Form->GpxListsPane->PageControl->setCurrentIndex(2);
  Select(Node({0, 4}));
  Form->KmlTreePane->UtilsAddAllWayOnFolBt->trigger();
  QCOMPARE(Form->Shown, QStringList{leftOut});
  QCOMPARE(Form->ListShown, QStringList{"Waypoints (1)"});

  // Off holds only North, so no route is made and the notice about a route without waypoints does
  // not follow.
  Select(Node({0, 5}));
  Form->KmlTreePane->UtilsAddFolAsRteBt->trigger();
  QCOMPARE(Form->Shown, (QStringList{leftOut, leftOut}));
  QCOMPARE(Form->GpxListsPane->PageControl->tabText(1), QString("Routes (0)"));
}

QTEST_MAIN(TestGpxCollect)
#include "tst_gpxcollect.moc"
