// The window on a big path, driven offscreen as a user would: each step is
// timed from the call to the end of the repaint it causes, so a figure is how
// long the window stops answering. The conversion is also timed in the core
// alone, the way marovel-cli runs it, for the ratio between the two fronts.
//
//   QT_QPA_PLATFORM=offscreen bench_window FILE [ROUNDS]
//
// FILE's first top-level node must hold a path as its first child (the
// track files of tools/genkml.py).
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchLoad.h"
#include "common/TaskMessage.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditor.h"
#include "gpx/TreeActions.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "shell/MainForm.h"

using namespace marovel;

namespace {

std::map<std::string, std::vector<double>> gTimes;
std::vector<std::string> gOrder;

void Record(const std::string& name, double ms) {
  if (!gTimes.count(name)) gOrder.push_back(name);
  gTimes[name].push_back(ms);
}

// Runs the step, then lets the window handle what it posted and paint.
void Step(TMainForm& form, const std::string& name, const std::function<void()>& step) {
  QElapsedTimer timer;
  timer.start();
  step();
  QCoreApplication::processEvents();
  form.repaint();
  Record(name, timer.nsecsElapsed() / 1e6);
  std::fprintf(stderr, "  %-45s %10.1f ms\n", name.c_str(), timer.nsecsElapsed() / 1e6);
}

void Key(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

// The window as the program runs it: closing ends the process, and the
// question about the unsaved track is answered No (discard); the deletes are
// confirmed; the notices of the steps are answered OK.
class TBenchForm : public TMainForm, public ITaskMessages {
 public:
  TBenchForm() { EndProcessOnClose = true; }
  ITaskMessages& Messages() override { return *this; }
  int ShowTaskMessage(const std::string&, const std::string& instruction, const std::string&,
                      int icon, int) override {
    if (icon != IconQuestion) return ResultOk;
    return instruction == kSaveBeforeClosing ? ResultNo : ResultYes;
  }
};

// Runs a menu entry of the KML tree on its current node.
void RunKmlEntry(TMainForm& form, QAction* entry) {
  QMetaObject::invokeMethod(form.KmlTreePane->KmlTreePopup, "aboutToShow");
  entry->trigger();
}

double CoreConversionMs(const std::string& file) {
  TKmlTree tree;
  bench::LoadForBench(file, tree);
  bench::TStderrMessages messages;
  TGpxLists lists;
  TConvertContext context{lists, messages, NoFeedback(), {}};
  QElapsedTimer timer;
  timer.start();
  RunTreeAction(TreeActionInfo(TTreeAction::AddSegAsTrk), context, Child(tree.TopLevelRef(0), 0));
  return timer.nsecsElapsed() / 1e6;
}

// The lists at a million: the track opened all the way down and closed
// again with the keys, the tabs switched over it, the track deleted, and a
// million waypoints deleted one and all.
void ListSteps(TMainForm& form) {
  QTreeView* kml = form.KmlTreePane->KmlTreeView;
  const QModelIndex path =
      form.KmlTreePane->KmlModel->index(0, 0, form.KmlTreePane->KmlModel->index(0, 0));
  QTreeView* tracks = form.GpxListsPane->TracksTree;
  QAbstractItemModel* model = tracks->model();
  QTabWidget* tabs = form.GpxListsPane->PageControl;
  tracks->setFocus();
  tracks->setCurrentIndex(model->index(0, 0));
  Step(form, "Tracks: Left on the track", [&] { Key(tracks, Qt::Key_Left); });
  Step(form, "Tracks: \"*\" on the track", [&] { Key(tracks, Qt::Key_Asterisk, "*"); });
  Step(form, "Tracks: End after \"*\"", [&] { Key(tracks, Qt::Key_End); });
  tracks->setCurrentIndex(model->index(0, 0));
  Step(form, "Tracks: \"-\" on the track", [&] { Key(tracks, Qt::Key_Minus, "-"); });
  if (!qEnvironmentVariableIsSet("BENCH_NO_PLUS"))
    Step(form, "Tracks: \"+\" on the track", [&] { Key(tracks, Qt::Key_Plus, "+"); });
  Step(form, "switch to the Waypoints tab (track open)", [&] { tabs->setCurrentIndex(0); });
  Step(form, "switch back to the Tracks tab (track open)", [&] { tabs->setCurrentIndex(2); });
  tracks->setFocus();
  tracks->setCurrentIndex(model->index(0, 0));
  Step(form, "Tracks: Delete this item (track open)", [&] { form.ItemEditor->DelItemBtClick(); });
  kml->setCurrentIndex(path);
  Step(form, "Add this Segment as a Track (again)",
       [&] { RunKmlEntry(form, form.KmlTreePane->UtilsAddSegAsTrkBt); });
  tracks->setFocus();
  tracks->setCurrentIndex(model->index(0, 0));
  Step(form, "Tracks: \"*\" on the track (again)", [&] { Key(tracks, Qt::Key_Asterisk, "*"); });
  Step(form, "Tracks: Delete all items (track open)",
       [&] { form.ItemEditor->DelAllItemsBtClick(); });

  kml->setCurrentIndex(path);
  Step(form, "Add all Waypoints on this Segment",
       [&] { RunKmlEntry(form, form.KmlTreePane->UtilsAddAllWayOnSegBt); });
  QTreeView* waypoints = form.GpxListsPane->WaypointsTree;
  waypoints->setFocus();
  Step(form, "Waypoints: End", [&] { Key(waypoints, Qt::Key_End); });
  Step(form, "Waypoints: \"*\" on the last", [&] { Key(waypoints, Qt::Key_Asterisk, "*"); });
  Step(form, "switch to the Tracks tab (a million waypoints)", [&] { tabs->setCurrentIndex(2); });
  Step(form, "switch back to the Waypoints tab", [&] { tabs->setCurrentIndex(0); });
  waypoints->setFocus();
  waypoints->setCurrentIndex(waypoints->model()->index(500000, 0));
  Step(form, "Waypoints: Delete this item", [&] { form.ItemEditor->DelItemBtClick(); });
  Step(form, "Waypoints: Delete all items", [&] { form.ItemEditor->DelAllItemsBtClick(); });
  // Both lists filled again for the close.
  kml->setCurrentIndex(path);
  RunKmlEntry(form, form.KmlTreePane->UtilsAddAllWayOnSegBt);
  RunKmlEntry(form, form.KmlTreePane->UtilsAddSegAsTrkBt);
  QCoreApplication::processEvents();
}

void Round(const std::string& file) {
  Record("core conversion alone (as marovel-cli)", CoreConversionMs(file));

  auto form = std::make_unique<TBenchForm>();
  form->resize(1000, 700);
  form->show();
  QCoreApplication::processEvents();
  Step(*form, "load the file",
       [&] { form->LoadCommand->LoadKmlFile(QString::fromStdString(file)); });
  QTreeView* kml = form->KmlTreePane->KmlTreeView;
  const QModelIndex path =
      form->KmlTreePane->KmlModel->index(0, 0, form->KmlTreePane->KmlModel->index(0, 0));
  Step(*form, "KML tree: select the path", [&] { kml->setCurrentIndex(path); });
  Step(*form, "KML tree: expand the path", [&] { kml->expand(path); });
  Step(*form, "KML tree: End", [&] { Key(kml, Qt::Key_End); });
  Step(*form, "KML tree: Home", [&] { Key(kml, Qt::Key_Home); });
  Step(*form, "KML tree: collapse the path", [&] { kml->collapse(path); });
  kml->setCurrentIndex(path);
  Step(*form, "Add this Segment as a Track",
       [&] { RunKmlEntry(*form, form->KmlTreePane->UtilsAddSegAsTrkBt); });

  QTreeView* tracks = form->GpxListsPane->TracksTree;
  QAbstractItemModel* model = tracks->model();
  const QModelIndex track = model->index(0, 0);
  const QModelIndex segment = model->index(0, 0, track);
  Step(*form, "Tracks: select the track", [&] { tracks->setCurrentIndex(track); });
  Step(*form, "Tracks: expand the track", [&] { tracks->expand(track); });
  Step(*form, "Tracks: expand the segment", [&] { tracks->expand(segment); });
  tracks->setFocus();
  Step(*form, "Tracks: Page Down", [&] { Key(tracks, Qt::Key_PageDown); });
  Step(*form, "Tracks: End", [&] { Key(tracks, Qt::Key_End); });
  Step(*form, "Tracks: Home", [&] { Key(tracks, Qt::Key_Home); });
  Step(*form, "Tracks: select a point",
       [&] { tracks->setCurrentIndex(model->index(500000, 0, segment)); });
  Step(*form, "switch to the Waypoints tab",
       [&] { form->GpxListsPane->PageControl->setCurrentIndex(0); });
  Step(*form, "switch back to the Tracks tab",
       [&] { form->GpxListsPane->PageControl->setCurrentIndex(2); });
  Step(*form, "Tracks: collapse the segment", [&] { tracks->collapse(segment); });

  // BENCH_QUICK=1 stops before the steps that expand millions of rows.
  if (qEnvironmentVariableIsSet("BENCH_QUICK")) return;
  // BENCH_LISTS=1 leaves out the KML tree's big expansions.
  if (!qEnvironmentVariableIsSet("BENCH_LISTS")) {
    kml->setFocus();
    kml->setCurrentIndex(path);
    Step(*form, "KML tree: \"*\" on the path", [&] { Key(kml, Qt::Key_Asterisk, "*"); });
    Step(*form, "KML tree: End after \"*\"", [&] { Key(kml, Qt::Key_End); });
    kml->setCurrentIndex(path);
    Step(*form, "KML tree: Contract items on the path",
         [&] { form->KmlTreePane->RunTreeMenuAction(TreeActionInfo(TTreeAction::Contract)); });
    kml->setCurrentIndex(QModelIndex());
    Step(*form, "KML tree: Expand items, nothing selected",
         [&] { form->KmlTreePane->RunTreeMenuAction(TreeActionInfo(TTreeAction::Expand)); });
    tracks->setFocus();
    tracks->setCurrentIndex(segment);
    Step(*form, "Tracks: \"*\" on the segment", [&] { Key(tracks, Qt::Key_Asterisk, "*"); });
  }
  ListSteps(*form);
  // Closing ends the process; the release node by node that it spares is
  // what destroying the window still does here.
  Step(*form, "close the window (the process ends)", [&] { form->close(); });
  QElapsedTimer timer;
  timer.start();
  form.reset();
  Record("destroy the window (the release spared)", timer.nsecsElapsed() / 1e6);
}

}  // namespace

int main(int argc, char* argv[]) {
  // No online notice may interrupt the measured steps.
  qputenv("MAROVEL_NOTICE_URL", "off");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_window FILE [ROUNDS]\n");
    return 2;
  }
  const std::string file = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  for (int r = 0; r < rounds; ++r) Round(file);

  std::printf("%-45s %10s %10s\n", "step (window stops answering for ...)", "median ms", "max ms");
  for (const std::string& name : gOrder) {
    std::vector<double> t = gTimes[name];
    std::sort(t.begin(), t.end());
    std::printf("%-45s %10.1f %10.1f\n", name.c_str(), t[t.size() / 2], t.back());
  }
  const double window = [] {
    std::vector<double> t = gTimes["Add this Segment as a Track"];
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }();
  const double core = [] {
    std::vector<double> t = gTimes["core conversion alone (as marovel-cli)"];
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }();
  std::printf("\nwindow conversion / core conversion: %.2fx\n", window / core);
  const auto median = [](const char* name) {
    std::vector<double> t = gTimes[name];
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  };
  std::printf("closing / the release it spares: %.3fx\n",
              median("close the window (the process ends)") /
                  median("destroy the window (the release spared)"));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory of the process: %.0f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
