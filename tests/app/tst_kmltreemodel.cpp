// The item model over the KML tree: checked by Qt's model tester, and against
// the core tree's own printing.
#include <QAbstractItemModelTester>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "kml/KmlReader.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePrint.h"
#include "workspace/Workspace.h"

using namespace marovel;

namespace {

// A workspace whose messages nobody reads.
class TSilentMessages : public ITaskMessages {
 public:
  // Answers ResultOk at once, so nothing waits for a user.
  int ShowTaskMessage(const std::string&, const std::string&, const std::string&, int,
                      int) override {
    return ResultOk;
  }
};

// Reads a test data file in binary, so the parser gets its bytes unchanged, and returns null
// unless the result is Ok. Callers must check for null before using the tree.
std::unique_ptr<TKmlTree> ReadFixture(const char* name) {
  std::ifstream in(std::string(MAROVEL_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  auto tree = std::make_unique<TKmlTree>();
  if (ReadKmlDocument(text.str(), *tree) != TKmlReadResult::Ok) return nullptr;
  return tree;
}

// The model printed the way the core prints a tree.
void PrintModel(const TKmlTreeModel& model, const QModelIndex& parent, int depth,
                std::string& out) {
  // Goes depth first, each node before its children, indenting by two spaces a level. A node at
  // depth 2 with image 5 and caption "X" becomes four spaces and "[5] X". The format must match
  // KmlTreeText exactly, as the two texts are compared whole.
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    out += std::string(2 * depth, ' ') + "[" + std::to_string(ImageIndex(model.NodeRef(index))) +
           "] " + index.data().toString().toStdString() + "\n";
    PrintModel(model, index, depth + 1, out);
  }
}

}  // namespace

class TestKmlTreeModel : public QObject {
  Q_OBJECT
 private slots:
  void passesTheModelTesterAndShowsWhatTheTreeHolds() {
    // The messages, workspace, model and tester are declared in the order they depend on each
    // other, so they are destroyed in reverse and none outlives what it refers to.
    TSilentMessages messages;
    TWorkspace workspace(messages);
    TKmlTreeModel model(workspace);
    // Stays attached for the whole test, so it also checks the signals of both ReplaceTree calls
    // and reports a broken rule as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);

    auto tree = ReadFixture("trip.kml");
    QVERIFY(tree);
    // Printed before the move, after which tree is null.
    const std::string printed = KmlTreeText(*tree);
    model.ReplaceTree(std::move(tree));

    std::string fromModel;
    PrintModel(model, {}, 0, fromModel);
    QCOMPARE(QString::fromStdString(fromModel), QString::fromStdString(printed));

    // A leaf line: no item, no children, its parent is the point node.
    const QModelIndex point = model.index(0, 0, model.index(0, 0, model.index(0, 0)));
    QCOMPARE(point.data().toString(), QString("Refugio Elorrieta"));
    // The lines below a point are Lat, Lon and Alt, in rows 0 to 2.
    const QModelIndex alt = model.index(2, 0, point);
    QCOMPARE(alt.data().toString(), QString("Alt: 3187"));
    QCOMPARE(model.rowCount(alt), 0);
    QCOMPARE(model.parent(alt), point);
    QVERIFY(!alt.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(Data(model.NodeRef(alt)), nullptr);

    // Replacing the tree hands the old one back and empties the view.
    std::unique_ptr<TKmlTree> old = model.ReplaceTree(nullptr);
    // Ownership of the old tree passes to the caller with its nodes intact.
    QVERIFY(old && !old->Empty());
    QCOMPARE(model.rowCount(), 0);
  }

  void answersBigPathsWithoutMakingLeafObjects() {
    std::string kml = "<kml><Placemark><LineString><coordinates>";
    // The longitude equals the point's row, so a caption shows which point it came from. The
    // values run far past 180 and are expected back as written.
    for (int i = 0; i < 20000; ++i) kml += std::to_string(i) + ",1,2 ";
    kml += "</coordinates></LineString></Placemark></kml>";
    auto tree = std::make_unique<TKmlTree>();
    QCOMPARE(ReadKmlDocument(kml, *tree), TKmlReadResult::Ok);
    // Each point counts four nodes, itself and its three lines, and the path adds one: 80001 in
    // all.
    QCOMPARE(tree->NodeCount(), size_t(4 * 20000 + 1));
    TSilentMessages messages;
    TWorkspace workspace(messages);
    TKmlTreeModel model(workspace);
    model.ReplaceTree(std::move(tree));
    const QModelIndex path = model.index(0, 0);
    QCOMPARE(path.data().toString(), QString("Path (20000 points)"));
    QCOMPARE(model.rowCount(path), 20000);
    const QModelIndex last = model.index(19999, 0, path);
    // Captions count from 1 and rows from 0, so row 19999 is "Point 20000" while its longitude is
    // still 19999.
    QCOMPARE(last.data().toString(), QString("Point 20000"));
    QCOMPARE(model.index(1, 0, last).data().toString(), QString("Lon: 19999"));
    // Going up from a line must find the row of its own point, even at the far end of the path.
    QCOMPARE(model.parent(model.index(1, 0, last)).row(), 19999);
  }
};

QTEST_MAIN(TestKmlTreeModel)
#include "tst_kmltreemodel.moc"
