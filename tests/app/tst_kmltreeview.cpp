// The KML tree in the window: presses select the node under the mouse or
// none, the comment area shows the selected item's information, the first
// top-level node stays open, and the options button.
#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "convert/RegionalFormats.h"
#include "core/GpxBuilders.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditor.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "shell/MainForm.h"
#include "workspace/Workspace.h"

using namespace marovel;

namespace {

class TRecordingForm : public TMainForm, public ITaskMessages {
 public:
  QStringList Shown;  // "caption|instruction"
  ITaskMessages& Messages() override { return *this; }
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string&, int, int) override {
    Shown << QString::fromStdString(caption) + "|" + QString::fromStdString(instruction);
    return ResultOk;
  }
};

const char* const kKml =
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>Doc</name>"
    "<Placemark><name>Full</name><Snippet>S</Snippet><description>D</description>"
    "<TimeStamp><when>2010-05-28T14:02:09+02:00</when></TimeStamp>"
    "<Point><coordinates>1,2,3</coordinates></Point></Placemark>"
    "<Placemark><name>Times</name><TimeSpan><begin>2010-05-28T14:02:09Z</begin>"
    "<end>2010-05-29T14:02:09Z</end></TimeSpan>"
    "<Point><coordinates>1,2,3</coordinates></Point></Placemark>"
    "<Folder><name>F</name><Folder><name>G</name></Folder></Folder>"
    "</Document></kml>";

}  // namespace

class TestKmlTreeView : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void commentAreaShowsTheSelectedItem();
  void pressesSelectTheNodeOrNone();
  void firstTopLevelNodeNeverCollapses();
  void optionsButtonHintsWithoutASelection();
  void expandAndContractReachEveryNodeBelow();
  void bigExpansionsShowTheWaitPanelFirst_data();
  void bigExpansionsShowTheWaitPanelFirst();
  void cutCaptionsShowWholeAsToolTips();
  void openListBranchesComeBackWhole_data();
  void openListBranchesComeBackWhole();

 private:
  // Writes kml to a file of the test's folder and loads it.
  void LoadKml(const QString& name, const QByteArray& kml) {
    QFile out(Dir.filePath(name));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(kml);
    out.close();
    Form->LoadCommand->LoadKmlFile(out.fileName());
  }
  // A document of one path of the given number of points.
  static QByteArray PathKml(int points) {
    QByteArray kml = "<kml><Document><Placemark><name>Path</name><LineString><coordinates>";
    for (int i = 0; i < points; ++i) kml += QByteArray::number(i % 180) + ",1,2 ";
    return kml + "</coordinates></LineString></Placemark></Document></kml>";
  }
  QModelIndex Node(std::initializer_list<int> rows) const {
    QModelIndex index;
    for (int row : rows) index = Form->KmlTreePane->KmlModel->index(row, 0, index);
    return index;
  }
  std::unique_ptr<TRecordingForm> Form;
  QTemporaryDir Dir;
};

void TestKmlTreeView::init() {
  Form = std::make_unique<TRecordingForm>();
  Form->show();
  QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  LoadKml("t.kml", kKml);
  QVERIFY2(Form->Shown.isEmpty(), qPrintable(Form->Shown.join('\n')));
}

void TestKmlTreeView::cleanup() {
  Form.reset();
}

void TestKmlTreeView::commentAreaShowsTheSelectedItem() {
  const TRegionalFormats formats = SystemRegionalFormats();
  auto display = [&](const char* iso) {
    return QString::fromStdString(FormatDisplayDateTime(ParseIso8601(iso), formats));
  };
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(Node({0, 0}));
  QCOMPARE(Form->KmlTreePane->CmtTag(), 1);
  QCOMPARE(Form->KmlTreePane->CmtMemo->toPlainText(),
           "S\n\nD\n\nTime: " + display("2010-05-28T14:02:09+02:00") + "\n");
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(Node({0, 1}));
  QCOMPARE(Form->KmlTreePane->CmtMemo->toPlainText(),
           "Time begin: " + display("2010-05-28T14:02:09Z") +
               "\nTime end: " + display("2010-05-29T14:02:09Z") + "\n");
  // A Lat line has no information: the placeholder, grey, and it stays.
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(Node({0, 1, 0}));
  QCOMPARE(Form->KmlTreePane->CmtTag(), 0);
  QCOMPARE(Form->KmlTreePane->CmtMemo->toPlainText(), QString("Additional information..."));
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(Node({0, 1, 1}));
  QCOMPARE(Form->KmlTreePane->CmtTag(), 0);
  QCOMPARE(QModelIndex(Form->KmlTreePane->TreeSelected), Node({0, 1, 1}));
}

void TestKmlTreeView::pressesSelectTheNodeOrNone() {
  QWidget* viewport = Form->KmlTreePane->KmlTreeView->viewport();
  const QRect full = Form->KmlTreePane->KmlTreeView->visualRect(Node({0, 0}));
  // On the caption: selected, for either button.
  QTest::mousePress(viewport, Qt::RightButton, {}, full.topLeft() + QPoint(30, 4));
  QCOMPARE(QModelIndex(Form->KmlTreePane->TreeSelected), Node({0, 0}));
  QCOMPARE(Form->KmlTreePane->KmlTreeView->currentIndex(), Node({0, 0}));
  // Far right of the caption, on the same row: nothing selected.
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 5, full.top() + 4));
  QVERIFY(!Form->KmlTreePane->TreeSelected.isValid());
  QVERIFY(!Form->KmlTreePane->KmlTreeView->currentIndex().isValid());
  // Below the last row: nothing selected either.
  QTest::mousePress(viewport, Qt::RightButton, {}, full.topLeft() + QPoint(30, 4));
  QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(30, viewport->height() - 5));
  QVERIFY(!Form->KmlTreePane->TreeSelected.isValid());
}

void TestKmlTreeView::firstTopLevelNodeNeverCollapses() {
  const QModelIndex first = Node({0});
  QVERIFY(Form->KmlTreePane->KmlTreeView->isExpanded(first));
  Form->KmlTreePane->KmlTreeView->collapse(first);
  QVERIFY(Form->KmlTreePane->KmlTreeView->isExpanded(first));
  Form->KmlTreePane->KmlTreeView->expand(Node({0, 2}));
  Form->KmlTreePane->KmlTreeView->collapse(Node({0, 2}));
  QVERIFY(!Form->KmlTreePane->KmlTreeView->isExpanded(Node({0, 2})));
  // "Contract items" with nothing selected keeps the first level in sight.
  Form->KmlTreePane->KmlTreeView->expand(Node({0, 2}));
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(QModelIndex());
  Form->KmlTreePane->UtilsContract->trigger();
  QVERIFY(Form->KmlTreePane->KmlTreeView->isExpanded(first));
  QVERIFY(!Form->KmlTreePane->KmlTreeView->isExpanded(Node({0, 2})));
}

void TestKmlTreeView::expandAndContractReachEveryNodeBelow() {
  QTreeView* tree = Form->KmlTreePane->KmlTreeView;
  const QModelIndex first = Node({0});
  tree->setCurrentIndex(first);
  Form->KmlTreePane->UtilsExpand->trigger();
  for (const QModelIndex& node : {Node({0, 0}), Node({0, 1}), Node({0, 2})})
    QVERIFY(tree->isExpanded(node));
  // The rows below are laid out and shown.
  QVERIFY(tree->visualRect(Node({0, 1, 2})).isValid());
  QVERIFY(tree->visualRect(Node({0, 2, 0})).isValid());

  // Contract on the first node: it stays open, everything below closes.
  Form->KmlTreePane->UtilsContract->trigger();
  QVERIFY(tree->isExpanded(first));
  for (const QModelIndex& node : {Node({0, 0}), Node({0, 1}), Node({0, 2})})
    QVERIFY(!tree->isExpanded(node));

  // "*" opens everything below the current node only.
  tree->setFocus();
  tree->setCurrentIndex(Node({0, 1}));
  QTest::keyClick(tree, Qt::Key_Asterisk);
  QVERIFY(tree->isExpanded(Node({0, 1})));
  QVERIFY(!tree->isExpanded(Node({0, 0})));
  QVERIFY(tree->visualRect(Node({0, 1, 0})).isValid());
}

namespace {

// Notes whether a widget was painted.
class TPaintWatch : public QObject {
 public:
  bool Painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted = true;
    return false;
  }
};

}  // namespace

void TestKmlTreeView::bigExpansionsShowTheWaitPanelFirst_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("* on the tree") << "tree *";
  QTest::newRow("Expand items") << "menu";
  QTest::newRow("* on a list") << "list *";
}

// Above 1000 nodes "Please wait..." is on screen before the first node opens,
// whatever key or entry started the expansion.
void TestKmlTreeView::bigExpansionsShowTheWaitPanelFirst() {
  QFETCH(QString, how);
  // A path of 300 points: 1200 rows below it.
  LoadKml("big.kml", PathKml(300));
  AddTrackNode(Form->Workspace().Lists, testing::Trk("T", {300}));
  Form->GpxListsPane->RefreshListCounts();

  const bool onList = how == "list *";
  QTreeView* tree = onList ? Form->GpxListsPane->TracksTree : Form->KmlTreePane->KmlTreeView;
  Form->GpxListsPane->PageControl->setCurrentIndex(2);
  const QModelIndex node = onList ? tree->model()->index(0, 0) : Node({0, 0});
  tree->setFocus();
  tree->setCurrentIndex(node);
  // The load's panel goes at the first idle moment.
  QEventLoop idle;
  QTimer::singleShot(50, &idle, &QEventLoop::quit);
  idle.exec();
  QVERIFY(!Form->WaitPanel->isVisible());
  TPaintWatch watch;
  Form->WaitPanel->installEventFilter(&watch);
  bool opened = false, paintedFirst = false;
  connect(tree, &QTreeView::expanded, this, [&] {
    if (!opened) paintedFirst = watch.Painted;
    opened = true;
  });
  if (how == "menu")
    Form->KmlTreePane->UtilsExpand->trigger();
  else
    QTest::keyClick(tree, Qt::Key_Asterisk);
  QVERIFY(opened);
  QVERIFY(paintedFirst);
  QVERIFY(tree->isExpanded(onList ? tree->model()->index(0, 0, node) : Node({0, 0, 299})));
  if (onList) {  // down to the segment's last point, above its lines
    const QModelIndex segment = tree->model()->index(0, 0, node);
    QVERIFY(tree->isExpanded(tree->model()->index(299, 0, segment)));
  }
  Form->WaitPanel->removeEventFilter(&watch);
  disconnect(tree, &QTreeView::expanded, this, nullptr);
}

// A caption cut with "..." at the tree's edge, or short of the options
// button over the first rows, shows whole as its tool tip; a caption shown
// whole has none.
void TestKmlTreeView::cutCaptionsShowWholeAsToolTips() {
  QTreeView* tree = Form->KmlTreePane->KmlTreeView;
  QWidget* viewport = tree->viewport();
  const QRect options(
      viewport->mapFromGlobal(Form->KmlTreePane->UtilPanel->mapToGlobal(QPoint(0, 0))),
      Form->KmlTreePane->UtilPanel->size());
  // A caption that ends between the options button's left edge and the
  // tree's right edge: cut only where the button covers its row.
  const int textLeft = tree->visualRect(Node({0, 0})).left() + tree->iconSize().width() + 8;
  QString fits = "Walk";
  while (tree->fontMetrics().horizontalAdvance(fits) < options.left() - textLeft + 10)
    fits += " on";
  QVERIFY(textLeft + tree->fontMetrics().horizontalAdvance(fits) < viewport->width() - 20);
  const QString longest = QString("Along the river ").repeated(20).trimmed();
  const QString kml = "<kml><Document><name>D</name>" +
                      QString(
                          "<Placemark><name>%1</name><Point>"
                          "<coordinates>1,2</coordinates></Point></Placemark>")
                          .arg(fits)
                          .repeated(1) +
                      QString(
                          "<Placemark><name>Short</name><Point><coordinates>1,2</coordinates>"
                          "</Point></Placemark>") +
                      QString(
                          "<Placemark><name>%1</name><Point><coordinates>1,2</coordinates>"
                          "</Point></Placemark>")
                          .arg(fits) +
                      QString(
                          "<Placemark><name>%1</name><Point><coordinates>1,2</coordinates>"
                          "</Point></Placemark>")
                          .arg(longest) +
                      "</Document></kml>";
  LoadKml("long.kml", kml.toUtf8());
  QVERIFY(Form->KmlTreePane->UtilPanel->isVisible());
  QVERIFY(tree->visualRect(Node({0, 0}))
              .intersects(QRect(0, options.top(), viewport->width(), options.height())));

  auto tip = [&](std::initializer_list<int> rows) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QString("still shown");
    const QRect row = tree->visualRect(Node(rows));
    const QPoint at(textLeft + 10, row.center().y());
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  QCOMPARE(tip({0, 0}), fits);  // under the options button
  QCOMPARE(tip({0, 1}), QString());
  QCOMPARE(tip({0, 2}), QString());  // the same caption, clear of the button
  QCOMPARE(tip({0, 3}), longest);    // past the tree's edge
  QToolTip::hideText();
}

void TestKmlTreeView::optionsButtonHintsWithoutASelection() {
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(QModelIndex());
  Form->KmlTreePane->KmlOptionsBt->click();
  QCOMPARE(Form->Shown, QStringList{"|Please select an item from this list and them click here "
                                    "to display the option menu..."});
}

namespace {

// The rows a view shows, counted from its first row down.
int RowsShown(const QTreeView* tree) {
  int rows = 0;
  for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i)) ++rows;
  return rows;
}

}  // namespace

void TestKmlTreeView::openListBranchesComeBackWhole_data() {
  QTest::addColumn<bool>("onList");
  QTest::addColumn<QString>("how");
  for (const bool onList : {true, false})
    for (const char* how : {"+", "Right", "branch sign", "double click"})
      QTest::addRow("%s, %s", onList ? "list" : "KML tree", how) << onList << QString(how);
}

// A track (or a path in the KML tree) opened all the way down, closed, and
// opened again with everything below it still open: each way of opening it
// shows the wait panel first and every row again; then the track is deleted
// while open.
void TestKmlTreeView::openListBranchesComeBackWhole() {
  QFETCH(bool, onList);
  QFETCH(QString, how);
  QTreeView* tree = nullptr;
  QModelIndex node, last;
  if (onList) {
    AddTrackNode(Form->Workspace().Lists, testing::Trk("T", {3000}));
    Form->GpxListsPane->RefreshListCounts();
    Form->GpxListsPane->PageControl->setCurrentIndex(2);
    tree = Form->GpxListsPane->TracksTree;
    node = tree->model()->index(0, 0);
    last = tree->model()->index(2999, 0, tree->model()->index(0, 0, node));
  } else {
    LoadKml("path.kml", PathKml(3000));
    tree = Form->KmlTreePane->KmlTreeView;
    node = Node({0, 0});
    last = Node({0, 0, 2999});
  }
  const QAbstractItemModel* model = tree->model();
  tree->setFocus();
  tree->setCurrentIndex(node);
  tree->collapseAll();
  tree->expand(node.parent());
  const int closed = RowsShown(tree);
  QTest::keyClick(tree, Qt::Key_Asterisk);
  const int all = RowsShown(tree);
  QVERIFY(all - closed > 10000);
  QVERIFY(tree->isExpanded(last));
  QTest::keyClick(tree, Qt::Key_Minus);
  QCOMPARE(RowsShown(tree), closed);

  QEventLoop idle;
  QTimer::singleShot(50, &idle, &QEventLoop::quit);
  idle.exec();
  TPaintWatch watch;
  Form->WaitPanel->installEventFilter(&watch);
  const QRect row = tree->visualRect(node);
  if (how == "+")
    QTest::keyClick(tree, Qt::Key_Plus);
  else if (how == "Right")
    QTest::keyClick(tree, Qt::Key_Right);
  else if (how == "branch sign")
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(row.left() - tree->indentation() / 2, row.center().y()));
  else
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  Form->WaitPanel->removeEventFilter(&watch);
  QVERIFY(watch.Painted);
  QCOMPARE(RowsShown(tree), all);
  QVERIFY(tree->isExpanded(last));
  if (!onList) return;

  tree->setCurrentIndex(node);
  Form->ItemEditor->DelItemBtClick();
  QCOMPARE(model->rowCount(), 0);
  QCOMPARE(RowsShown(tree), 0);
}
QTEST_MAIN(TestKmlTreeView)
#include "tst_kmltreeview.moc"
