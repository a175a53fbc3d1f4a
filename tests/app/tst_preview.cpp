// The preview pane in the window: hidden at first, shown and hidden by F3
// and its button with the choice remembered; what it shows for the KML tree
// and for the GPX lists; the line drawn where the projection puts it; the
// profile and its figures; the sizes at the window's smallest; the picture
// on the clipboard.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "preview/MapCanvas.h"
#include "preview/PixelReduction.h"
#include "preview/PreviewJobs.h"
#include "preview/PreviewPane.h"
#include "preview/PreviewSource.h"
#include "preview/ProfileCanvas.h"
#include "shell/MainForm.h"

using namespace marovel;

namespace {

const char* const kKml =
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>Doc</name>"
    "<Placemark><name>Hut</name><Point><coordinates>7.5,46.2,2100</coordinates></Point>"
    "</Placemark>"
    "<Placemark><name>Walk</name><LineString><coordinates>"
    "7.40,46.10,1500 7.55,46.16,1800 7.62,46.05,2400 7.70,46.12,2000"
    "</coordinates></LineString></Placemark>"
    "<Folder><name>Nothing</name></Folder>"
    "</Document></kml>";

QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brelmont", "Marovel");
}

}  // namespace

class TestPreview : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void hiddenAtFirstThenToggledAndRemembered();
  void drawsThePathWhereTheProjectionSaysWithItsProfile();
  void folderPointAndEmptyNode();
  void showsTheGpxItemWhileAListHasTheFocus();
  void sizesAtTheSmallestWindow();
  void hoverOnTheProfileMarksTheMapAndPictureIsCopied();
  void zoomPanAndFitFromKeysWheelAndDoubleClick();
  void aNewSelectionDropsTheWorkBeforeIt();
  void reducedLineLightsThePixelsOfTheWholeLine();

 private:
  QModelIndex Node(std::initializer_list<int> rows) const;
  // Selects the node and waits until the pane shows it.
  bool SelectAndWait(const QModelIndex& index);
  std::unique_ptr<TMainForm> Form;
  QTemporaryDir Dir;
};

void TestPreview::init() {
  Settings().remove("Preview");
  Form = std::make_unique<TMainForm>();
  Form->show();
  QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  const QString file = Dir.filePath("t.kml");
  QFile out(file);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(kKml);
  out.close();
  Form->LoadCommand->LoadKmlFile(file);
}

void TestPreview::cleanup() {
  Form.reset();
}

QModelIndex TestPreview::Node(std::initializer_list<int> rows) const {
  QModelIndex index;
  for (int row : rows) index = Form->KmlTreePane->KmlModel->index(row, 0, index);
  return index;
}

bool TestPreview::SelectAndWait(const QModelIndex& index) {
  QSignalSpy shown(Form->PreviewPane, &TPreviewPane::ShapeShown);
  Form->KmlTreePane->KmlTreeView->setFocus();
  Form->KmlTreePane->KmlTreeView->setCurrentIndex(index);
  return shown.wait(5000);
}

void TestPreview::hiddenAtFirstThenToggledAndRemembered() {
  QVERIFY(Form->PreviewPane->isHidden());
  QVERIFY(!Form->PreviewAction->isChecked());
  QCOMPARE(Form->PreviewPane->accessibleName(), QString("Preview"));
  QCOMPARE(Form->PreviewAction->text(), QString("Preview"));
  QCOMPARE(Form->PreviewBt->defaultAction(), Form->PreviewAction);

  // F3 from the tree shows the pane; the button hides it again.
  Form->KmlTreePane->KmlTreeView->setFocus();
  QTest::keyClick(Form->KmlTreePane->KmlTreeView, Qt::Key_F3);
  QVERIFY(Form->PreviewPane->isVisible());
  QCOMPARE(Settings().value("Preview/Shown").toBool(), true);
  Form->resize(900, 600);  // room for the button beside the information button
  QTRY_VERIFY(Form->PreviewBt->isVisible());
  QCOMPARE(Form->PreviewBt->geometry().right() < Form->AboutBt->geometry().left(), true);
  QTest::mouseClick(Form->PreviewBt, Qt::LeftButton);
  QVERIFY(Form->PreviewPane->isHidden());
  QCOMPARE(Settings().value("Preview/Shown").toBool(), false);

  // A new window opens it as it was left, at the height it was given.
  Form->PreviewAction->trigger();
  QTRY_VERIFY(Form->PreviewPane->height() > 100);
  const QList<int> sizes = Form->RightSplitter->sizes();
  Form->RightSplitter->setSizes({sizes[0] - 40, sizes[1] + 40});
  QMetaObject::invokeMethod(Form->RightSplitter, "splitterMoved", Q_ARG(int, sizes[0] - 40),
                            Q_ARG(int, 1));
  const int height = Form->PreviewPane->height();
  Form.reset();
  Form = std::make_unique<TMainForm>();
  Form->resize(900, 600);
  Form->show();
  QVERIFY(Form->PreviewAction->isChecked());
  QTRY_COMPARE(Form->PreviewPane->height(), height);
}

void TestPreview::drawsThePathWhereTheProjectionSaysWithItsProfile() {
  Form->resize(900, 700);
  Form->PreviewAction->setChecked(true);
  QVERIFY(SelectAndWait(Node({0, 1})));
  const TPreparedShape& shape = *Form->PreviewPane->Shape();
  QCOMPARE(shape.Shape.Lines.size(), size_t{1});
  QCOMPARE(shape.Shape.Points.size(), size_t{4});

  TMapCanvas* map = Form->PreviewPane->Map;
  QTRY_VERIFY(map->height() > 150);
  const QImage picture = map->grab().toImage();
  const TMapView& view = map->View();
  const QColor ink = map->palette().color(QPalette::Highlight);
  auto inkNear = [&](QPointF at) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const QColor c = picture.pixelColor(qRound(at.x()) + dx, qRound(at.y()) + dy);
        if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) +
                qAbs(c.blue() - ink.blue()) <
            40)
          return true;
      }
    return false;
  };
  // The fitted path fills the map to its margin.
  const double west = view.PixelX(MercatorX(7.40)), east = view.PixelX(MercatorX(7.70));
  const double north = view.PixelY(MercatorY(46.16)), south = view.PixelY(MercatorY(46.05));
  QVERIFY(qAbs(west - TMapCanvas::FitMargin) < 1.0 || qAbs(north - TMapCanvas::FitMargin) < 1.0);
  QVERIFY(east <= map->width() - TMapCanvas::FitMargin + 1.0);
  QVERIFY(south <= map->height() - TMapCanvas::FitMargin + 1.0);
  // Ink at the quarter points of every segment, as the coordinates project;
  // none between them, off the line.
  const double lon[] = {7.40, 7.55, 7.62, 7.70}, lat[] = {46.10, 46.16, 46.05, 46.12};
  for (int i = 0; i < 3; ++i)
    for (double t : {0.25, 0.5, 0.75}) {
      const double x = MercatorX(lon[i]) + t * (MercatorX(lon[i + 1]) - MercatorX(lon[i]));
      const double y = MercatorY(lat[i]) + t * (MercatorY(lat[i + 1]) - MercatorY(lat[i]));
      QVERIFY2(inkNear({view.PixelX(x), view.PixelY(y)}), qPrintable(QString::number(i)));
    }
  QVERIFY(!inkNear({(west + view.PixelX(MercatorX(7.55))) / 2, south - 3}));

  // Its profile and figures: 1500 up to 1800 and 2400, down to 2000.
  QVERIFY(Form->PreviewPane->Profile->isVisible());
  QCOMPARE(Form->PreviewPane->AscentLabel->text(), QString("Ascent: 900 m"));
  QCOMPARE(Form->PreviewPane->DescentLabel->text(), QString("Descent: 400 m"));
  QVERIFY(Form->PreviewPane->DistanceLabel->text().startsWith("Distance: "));
  QVERIFY(Form->PreviewPane->DistanceLabel->text().endsWith(" km"));
  QVERIFY(!Form->PreviewPane->DurationLabel->isVisible());  // no times

  // A point of the path: the same path, the point highlighted.
  QVERIFY(SelectAndWait(Node({0, 1, 2})));
  QCOMPARE(Form->PreviewPane->Shape()->Shape.Highlight, size_t{2});
}

void TestPreview::folderPointAndEmptyNode() {
  Form->PreviewAction->setChecked(true);
  QVERIFY(SelectAndWait(Node({0})));
  QCOMPARE(Form->PreviewPane->Shape()->Shape.Points.size(), size_t{5});
  QVERIFY(SelectAndWait(Node({0, 0})));
  QCOMPARE(Form->PreviewPane->Shape()->Shape.Dots.size(), size_t{1});
  QVERIFY(Form->PreviewPane->Profile->isHidden());
  QVERIFY(Form->PreviewPane->FiguresPanel->isHidden());
  QVERIFY(SelectAndWait(Node({0, 2})));
  QVERIFY(Form->PreviewPane->Shape()->Shape.Empty());
  // Loading another file drops what was shown of the old tree.
  QSignalSpy shown(Form->PreviewPane, &TPreviewPane::ShapeShown);
  Form->LoadCommand->LoadKmlFile(Dir.filePath("t.kml"));
  QVERIFY(shown.wait(5000));
}

void TestPreview::showsTheGpxItemWhileAListHasTheFocus() {
  Form->PreviewAction->setChecked(true);
  QVERIFY(SelectAndWait(Node({0, 1})));
  Form->KmlTreePane->UtilsAddSegAsTrkBt->trigger();
  QCOMPARE(Form->GpxListsPane->TracksModel->rowCount(), 1);
  QVERIFY(SelectAndWait(Node({0, 0})));
  QCOMPARE(Form->PreviewPane->Shape()->Shape.Dots.size(), size_t{1});

  // The list takes the focus: its current item is shown.
  QSignalSpy shown(Form->PreviewPane, &TPreviewPane::ShapeShown);
  QTreeView* tracks = Form->GpxListsPane->TracksTree;
  tracks->setFocus();
  tracks->setCurrentIndex(Form->GpxListsPane->TracksModel->index(0, 0));
  QTRY_VERIFY(!shown.isEmpty() && Form->PreviewPane->Shape()->Shape.Lines.size() == 1);
  QCOMPARE(Form->PreviewSource->Side(), TPreviewSource::TSide::Gpx);
  QCOMPARE(Form->PreviewPane->Shape()->Shape.Points.size(), size_t{4});
  // Working in the preview keeps the list's item.
  Form->PreviewPane->Map->setFocus();
  QCOMPARE(Form->PreviewSource->Side(), TPreviewSource::TSide::Gpx);
  // The tree again.
  shown.clear();
  Form->KmlTreePane->KmlTreeView->setFocus();
  QTRY_VERIFY(!shown.isEmpty());
  QCOMPARE(Form->PreviewPane->Shape()->Shape.Dots.size(), size_t{1});
}

void TestPreview::sizesAtTheSmallestWindow() {
  Form->PreviewAction->setChecked(true);
  Form->resize(Form->minimumSize());
  QTest::qWait(50);
  QTRY_VERIFY(Form->PreviewPane->height() >= 100);
  QVERIFY(Form->GpxListsPane->PageControl->height() >= 120);
  // Dragging the splitter to either end keeps both.
  for (int to : {0, 10000}) {
    QList<int> sizes = Form->RightSplitter->sizes();
    Form->RightSplitter->setSizes({to, sizes[0] + sizes[1] - to});
    QApplication::processEvents();
    QVERIFY(Form->PreviewPane->height() >= 100);
    QVERIFY(Form->GpxListsPane->PageControl->height() >= 120);
  }
}

void TestPreview::hoverOnTheProfileMarksTheMapAndPictureIsCopied() {
  Form->resize(900, 700);
  Form->PreviewAction->setChecked(true);
  QVERIFY(SelectAndWait(Node({0, 1})));
  TProfileCanvas* profile = Form->PreviewPane->Profile;
  QTRY_VERIFY(profile->width() > 100);
  QSignalSpy hovered(profile, &TProfileCanvas::HoverChanged);
  QTest::mouseMove(profile, QPoint(profile->width() - 8, profile->height() / 2));
  QTRY_VERIFY(!hovered.isEmpty());
  QCOMPARE(hovered.last().at(0).value<size_t>(), size_t{3});

  QApplication::clipboard()->clear();
  Form->PreviewPane->CopyPictureBt->trigger();
  const QImage copied = QApplication::clipboard()->image();
  QCOMPARE(copied.size(), Form->PreviewPane->Picture().size());
  QVERIFY(!copied.isNull());
}

void TestPreview::zoomPanAndFitFromKeysWheelAndDoubleClick() {
  Form->resize(900, 700);
  Form->PreviewAction->setChecked(true);
  QVERIFY(SelectAndWait(Node({0, 1})));
  TMapCanvas* map = Form->PreviewPane->Map;
  QTRY_VERIFY(map->height() > 150);
  map->FitToShape();
  const TMapView fitted = map->View();
  map->setFocus();
  QTest::keyClick(map, Qt::Key_Plus);
  QCOMPARE(map->View().Scale, fitted.Scale * 1.5);
  QCOMPARE(map->View().CenterX, fitted.CenterX);
  QTest::keyClick(map, Qt::Key_Minus);
  QCOMPARE(map->View().Scale, fitted.Scale);
  // The arrow names where the view goes: the map moves the other way.
  QTest::keyClick(map, Qt::Key_Left);
  QVERIFY(map->View().CenterX < fitted.CenterX);
  QTest::keyClick(map, Qt::Key_Up);
  QVERIFY(map->View().CenterY < fitted.CenterY);
  QTest::keyClick(map, Qt::Key_Home);
  QCOMPARE(map->View().CenterX, fitted.CenterX);
  QCOMPARE(map->View().CenterY, fitted.CenterY);
  // The wheel zooms around the pointer; dragging moves; a double click fits.
  const QPointF at(40, 30);
  const double worldX = map->View().WorldX(at.x()), worldY = map->View().WorldY(at.y());
  QWheelEvent wheel(at, map->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(map, &wheel);
  QVERIFY(map->View().Scale > fitted.Scale * 1.5);
  QVERIFY(qAbs(map->View().PixelX(worldX) - at.x()) < 1e-6);
  QVERIFY(qAbs(map->View().PixelY(worldY) - at.y()) < 1e-6);
  const double beforeDrag = map->View().PixelX(worldX);
  QTest::mousePress(map, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(map, QPoint(130, 100));
  QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(130, 100));
  QVERIFY(qAbs(map->View().PixelX(worldX) - beforeDrag - 30) < 1e-6);
  QTest::mouseDClick(map, Qt::LeftButton, {}, QPoint(100, 100));
  QCOMPARE(map->View().Scale, fitted.Scale);
}

void TestPreview::aNewSelectionDropsTheWorkBeforeIt() {
  TPreviewJobs jobs;
  QList<size_t> shown;
  connect(&jobs, &TPreviewJobs::Ready, this, [&](std::shared_ptr<const TPreparedShape> shape) {
    shown << shape->Shape.Points.size();
  });
  std::atomic<bool> started{false}, dropped{false};
  jobs.Start([&](const std::atomic<bool>& cancel) {
    started = true;
    while (!cancel.load()) QThread::msleep(1);  // a big node, until it is dropped
    dropped = true;
    TPreviewShape shape;
    shape.Points.resize(1);
    return shape;
  });
  QTRY_VERIFY(started.load());
  jobs.Start([](const std::atomic<bool>&) {
    TPreviewShape shape;
    shape.Points.resize(2);
    shape.Dots = {0, 1};
    return shape;
  });
  QTRY_COMPARE(shown, QList<size_t>{2});
  // The old job sees its cancel within its next millisecond's wait.
  QTRY_VERIFY(dropped.load());
  QTest::qWait(50);
  QCOMPARE(shown, QList<size_t>{2});
}

// The map draws big lines thin and without antialiasing. Drawn so at small
// sizes, the reduced line leaves out no part of the whole one: Qt's aliased
// lines light a pixel where a line passes near its middle, so the two
// drawings may differ by a pixel beside the line, but every pixel the whole
// line lights is lit, or has a lit neighbour, in the reduced drawing, and a
// spike out of the line is drawn whole.
void TestPreview::reducedLineLightsThePixelsOfTheWholeLine() {
  std::mt19937 random(3);
  for (int round = 0; round < 30; ++round) {
    TMapView view;
    view.Width = 24 + round;
    view.Height = 16 + round % 5;
    view.Scale = 1.0;
    view.CenterX = view.Width / 2.0;
    view.CenterY = view.Height / 2.0;
    std::normal_distribution<double> walk(0.0, round % 2 ? 0.08 : 0.4);
    std::vector<double> x{view.Width / 2.0}, y{view.Height / 2.0};
    for (int i = 0; i < 3000; ++i) {
      if (i == 1500) {  // a spike to the corner and back
        x.push_back(0.0);
        y.push_back(0.0);
        x.push_back(x[x.size() - 2]);
        y.push_back(y[y.size() - 2]);
      }
      x.push_back(std::clamp(x.back() + walk(random), -6.0, view.Width + 6.0));
      y.push_back(std::clamp(y.back() + walk(random), -6.0, view.Height + 6.0));
    }
    std::vector<size_t> kept;
    ReduceLineForView(x.data(), y.data(), 0, x.size(), view, 4.0, kept);
    QVERIFY(kept.size() < x.size());
    auto draw = [&](const std::vector<size_t>& which) {
      QImage image(view.Width, view.Height, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setPen(QPen(Qt::black, 0.0));
      QPolygonF line;
      for (size_t i : which) line << QPointF(x[i], y[i]);
      painter.drawPolyline(line);
      return image;
    };
    std::vector<size_t> all(x.size());
    std::iota(all.begin(), all.end(), size_t{0});
    const QImage reduced = draw(kept), whole = draw(all);
    auto lit = [](const QImage& image, int px, int py) {
      return image.rect().contains(px, py) && qGray(image.pixel(px, py)) < 128;
    };
    for (int py = 0; py < whole.height(); ++py)
      for (int px = 0; px < whole.width(); ++px) {
        if (!lit(whole, px, py)) continue;
        if (lit(reduced, px, py)) continue;
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) near = near || lit(reduced, px + dx, py + dy);
        QVERIFY2(near, qPrintable(QString("round %1 pixel %2,%3").arg(round).arg(px).arg(py)));
      }
    // The spike's tip.
    QVERIFY(lit(reduced, 0, 0));
  }
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
