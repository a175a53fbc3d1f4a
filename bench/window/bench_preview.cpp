// The preview on a big path: the preparation (gathering the shape from the
// KML tree and preparing it, what runs away from the window's thread) and the
// frames of the map and the profile, fitted, zoomed in and moved. The
// preparation is set against xmllint --noout on the same file, in the same
// run, rounds interleaved.
//
//   QT_QPA_PLATFORM=offscreen bench_preview FILE [ROUNDS]
//
// FILE's first top-level node must hold a path as its first child (the
// track files of tools/genkml.py).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kml/KmlReader.h"
#include "preview/MapCanvas.h"
#include "preview/PreviewPane.h"
#include "preview/ProfileCanvas.h"
#include "preview/ShapeGathering.h"

using namespace marovel;

namespace {

// Takes its samples by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: for 4 samples it returns v[2], the third smallest. An empty list
// gives 0.0, which is what the xmllint column shows when BENCH_NO_REFERENCE is set.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

double Ms(const QElapsedTimer& timer) {
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_preview FILE [ROUNDS]\n");
    return 2;
  }
  // atoi turns a word such as "abc" into 0 and max lifts that to 1. At least one round must run,
  // because prepared is dereferenced after the loop and only the loop sets it.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QApplication app(argc, argv);
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  TKmlTree tree;
  // The parse happens once and outside the timers, so the preparation figures start from a
  // finished tree.
  if (ReadKmlDocument(text.str(), tree) != TKmlReadResult::Ok || tree.Empty()) {
    std::fprintf(stderr, "bench_preview: cannot read %s\n", argv[1]);
    return 1;
  }
  const TKmlNodeRef path = Child(tree.TopLevelRef(0), 0);

  std::vector<double> gather, prepare, xmllint;
  std::shared_ptr<const TPreparedShape> prepared;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer timer;
    timer.start();
    TPreviewShape shape = GatherKmlShape(path);
    gather.push_back(Ms(timer));
    prepared = std::make_shared<TPreparedShape>(PrepareShape(std::move(shape)));
    // The timer still runs from before the gathering, so this sample holds both steps: 40 ms of
    // gathering and 60 ms of preparing are recorded as 40 and 100. The report relies on this when
    // it prints "of which gathering".
    prepare.push_back(Ms(timer));
    if (qEnvironmentVariableIsSet("BENCH_NO_REFERENCE")) continue;
    timer.restart();
    // Blocks until xmllint exits, so the sample also covers starting the process and reading the
    // file.
    QProcess::execute("xmllint", {"--noout", QString::fromLocal8Bit(argv[1])});
    xmllint.push_back(Ms(timer));
  }
  std::printf("points: %zu\n", prepared->Shape.Points.size());

  TPreviewPane pane(nullptr);
  pane.resize(350, 300);
  pane.show();
  pane.ShowShape(prepared);
  // Lets the pane handle its show and layout events before the canvas sizes are read for the
  // images below.
  QApplication::processEvents();
  TMapCanvas* map = pane.Map;
  TProfileCanvas* profile = pane.Profile;
  std::printf("map %dx%d, profile %dx%d\n", map->width(), map->height(), profile->width(),
              profile->height());
  QImage mapImage(map->size(), QImage::Format_ARGB32_Premultiplied);
  QImage profileImage(profile->size(), QImage::Format_ARGB32_Premultiplied);
  // Calls Draw straight into an image instead of waiting for a paint event, so only the drawing
  // and the painter's setup and end are timed.
  auto frame = [&](std::vector<double>& times, QWidget* canvas, QImage& image) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    if (canvas == map)
      map->Draw(painter);
    else
      profile->Draw(painter);
    painter.end();
    times.push_back(Ms(timer));
  };
  std::vector<double> fitted, zoomed, moved, profileFirst, profileAgain;
  for (int r = 0; r < rounds; ++r) {
    // Undoes the zoom and move of the round before, so every round starts from the same view.
    map->FitToShape();
    frame(fitted, map, mapImage);
    // Ten wheel notches of 120 at the middle of the map. sendEvent returns after the map has
    // handled it, so the next frame is drawn from the new view.
    QWheelEvent wheel(QPointF(map->width() / 2.0, map->height() / 2.0), QPointF(), QPoint(),
                      QPoint(0, 120 * 10), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(map, &wheel);
    frame(zoomed, map, mapImage);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(map, &left);
    frame(moved, map, mapImage);
    // The argument alternates false, true, false over the rounds, so each round after the first
    // changes the mode. The second frame below follows with nothing changed in between.
    profile->SetByTime(r % 2 == 1);  // laid out afresh
    frame(profileFirst, profile, profileImage);
    frame(profileAgain, profile, profileImage);
  }
  const double p = Median(prepare), x = Median(xmllint);
  std::printf("\nMedians of %d rounds (a shared, noisy machine):\n", rounds);
  std::printf("  preparation            %8.1f ms; xmllint --noout %8.1f ms; ratio %.2fx\n", p, x,
              p / x);
  std::printf("  of which gathering      %8.1f ms\n", Median(gather));
  std::printf("  map frame, fitted      %8.1f ms\n", Median(fitted));
  std::printf("  map frame, zoomed in   %8.1f ms\n", Median(zoomed));
  std::printf("  map frame, moved       %8.1f ms\n", Median(moved));
  std::printf("  profile frame, new     %8.1f ms\n", Median(profileFirst));
  std::printf("  profile frame, again   %8.1f ms\n", Median(profileAgain));
  return 0;
}
