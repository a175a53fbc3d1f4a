/*
 * Draws a prepared shape over map tiles and a degree grid, and lets mouse, keys and gestures move
 * the view. World coordinates become pixels through View_: the input handlers change it and ask
 * for a repaint, and the drawing methods and PointNear read it. Fitted_ tells whether the view
 * still follows the shape, so that a resize fits it anew; a pan or zoom ends that until the next
 * fit. Hover_ is a point index exchanged with the outside through SetHover and HoverChanged, with
 * None for no point.
 */
#include "preview/MapCanvas.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "preview/MapGrid.h"
#include "preview/MapTiles.h"
#include "preview/PixelReduction.h"
#include "preview/TileSource.h"

namespace marovel {
namespace {

// Above this many points to draw, lines are drawn without antialiasing: a
// frame of a million-point path stays well under a tenth of a second.
constexpr size_t kSmoothLimit = 4000;
// How far beyond the edges a reduced line keeps its detail (line width and
// marks).
constexpr double kOutside = 4.0;
// One key press zooms by this factor or its inverse, so a plus and a minus cancel out.
constexpr double kKeyZoom = 1.5;

QString Text(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Text with a halo of the background, readable over lines.
void HaloText(QPainter& painter, const QRectF& box, int flags, const QString& text,
              const QColor& halo) {
  // The text is drawn four times in the halo colour, one pixel off to each side, then once on top.
  // restore() brings back the caller's pen for that last pass, so the text colour must be set
  // before the call.
  painter.save();
  painter.setPen(halo);
  for (const QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
    painter.drawText(box.translated(d), flags, text);
  painter.restore();
  painter.drawText(box, flags, text);
}

}  // namespace

TMapCanvas::TMapCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName("PreviewMap");
  setAccessibleName(QStringLiteral("Map"));
  setFocusPolicy(Qt::StrongFocus);
  // Move events must arrive with no button held, or hovering would find no points.
  setMouseTracking(true);
  setMinimumHeight(40);
  // Qt no longer clears the background before a paint, so Draw has to fill the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without this the pinch branch in event() would get no gestures.
  grabGesture(Qt::PinchGesture);
  View_.Width = width();
  View_.Height = height();
}

void TMapCanvas::SetShape(std::shared_ptr<const TPreparedShape> shape) {
  Shape_ = std::move(shape);
  // The old index belongs to the old shape. It is dropped without emitting HoverChanged.
  Hover_ = None;
  FitToShape();
}

// Emits nothing: HoverChanged comes from the mouse handlers alone, so a receiver may call this in
// answer to it.
void TMapCanvas::SetHover(size_t point) {
  if (point == Hover_) return;
  Hover_ = point;
  update();
}

void TMapCanvas::FitToShape() {
  // Without a shape the default bounds are fitted, so View_ is set up for drawing either way.
  View_ = TMapView::Fit(Shape_ ? Shape_->Bounds : TWorldBounds{}, width(), height(), FitMargin);
  Fitted_ = true;
  update();
}

// The pointer is kept and used at each paint, so the source must live until it is replaced or set
// to null. Null means a map without tiles.
void TMapCanvas::SetTileSource(ITileSource* tiles) {
  Tiles_ = tiles;
  update();
}

void TMapCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter);
}

// The order of the calls is the order of the layers: tiles lie under the grid, the shape above
// both, and the scale bar and north arrow on top.
void TMapCanvas::Draw(QPainter& painter) {
  painter.fillRect(QRect(0, 0, View_.Width, View_.Height), palette().color(QPalette::Base));
  DrawTiles(painter);
  DrawGraticule(painter);
  DrawShape(painter);
  DrawScaleBar(painter);
  DrawNorth(painter);
  if (!Shape_ || Shape_->Shape.Empty()) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(QRect(0, 0, View_.Width, View_.Height), Qt::AlignCenter,
                     Shape_ ? QStringLiteral("No position to show") : QString());
  }
}

void TMapCanvas::DrawTiles(QPainter& painter) {
  if (Tiles_ == nullptr) return;
  const QString attribution = Tiles_->Attribution();
  // Tiles are shown only together with their attribution; a source that names none gets no tiles
  // drawn.
  if (attribution.isEmpty()) return;
  Tiles_->BeginFrame();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const TTile& tile : TilesForView(View_)) {
    const QImage image = Tiles_->Tile(tile);
    // A tile without an image leaves the background showing in its place.
    if (!image.isNull())
      painter.drawImage(QRectF(tile.Left, tile.Top, tile.Size, tile.Size), image);
  }
  // The attribution in the bottom-right corner, on the background's colour.
  QFont small = font();
  // At least 6 points: a 9 point font gives 7.2, a 7 point font 6 instead of 5.6. A font sized in
  // pixels reports -1 and also ends at 6.
  small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.8));
  painter.setFont(small);
  const QRect text = painter.fontMetrics().boundingRect(attribution).adjusted(-3, -1, 3, 1);
  // Only the size of the measured rectangle counts. With 106 by 14 pixels in a view of 400 by 300,
  // the box starts at (294, 286).
  const QRect box(View_.Width - text.width(), View_.Height - text.height(), text.width(),
                  text.height());
  QColor back = palette().color(QPalette::Base);
  back.setAlpha(200);
  painter.fillRect(box, back);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(box, Qt::AlignCenter, attribution);
}

void TMapCanvas::DrawGraticule(QPainter& painter) {
  const double west = LongitudeOfX(View_.WorldX(0)), east = LongitudeOfX(View_.WorldX(View_.Width));
  // World Y runs from 0 at the map's northern edge to 1 at the southern one; a view reaching past
  // an edge is cut there before the latitude is computed.
  const double north = LatitudeOfY(std::clamp(View_.WorldY(0), 0.0, 1.0));
  const double south = LatitudeOfY(std::clamp(View_.WorldY(View_.Height), 0.0, 1.0));
  QFont small = font();
  small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.85));
  // This font stays on the painter: the scale bar, the north letter and the message for an empty
  // shape are drawn with it too.
  painter.setFont(small);
  QColor line = palette().color(QPalette::Text);
  line.setAlpha(45);
  const QColor label = palette().color(QPalette::PlaceholderText);
  const QColor halo = palette().color(QPalette::Base);
  const double lonStep = GraticuleStep(east - west, View_.Width, 70);
  // Starts at the first multiple of the step inside the view, so lines keep their places on the
  // map while it is panned: west 7.3 with step 0.5 gives ceil(14.6) * 0.5 = 7.5.
  for (double lon = std::ceil(west / lonStep) * lonStep; lon <= east; lon += lonStep) {
    // Rounded to the middle of a pixel, so that the line covers one column: 102.3 becomes 102.5.
    const double x = std::round(View_.PixelX(MercatorX(lon))) + 0.5;
    painter.setPen(line);
    painter.drawLine(QPointF(x, 0), QPointF(x, View_.Height));
    painter.setPen(label);
    HaloText(painter, QRectF(x + 2, 1, 80, 14), Qt::AlignLeft | Qt::AlignTop,
             Text(DegreeLabel(lon, lonStep, false)), halo);
  }
  // When the whole view lies beyond one edge, both latitudes are clamped to the same value, and
  // there is no span to divide into steps.
  if (north <= south) return;
  const double latStep = GraticuleStep(north - south, View_.Height, 40);
  for (double lat = std::ceil(south / latStep) * latStep; lat <= north; lat += latStep) {
    // Each latitude is projected by itself: in Mercator equal steps in degrees are not equal steps
    // in pixels.
    const double y = std::round(View_.PixelY(MercatorY(lat))) + 0.5;
    painter.setPen(line);
    painter.drawLine(QPointF(0, y), QPointF(View_.Width, y));
    painter.setPen(label);
    HaloText(painter, QRectF(2, y - 14, 80, 13), Qt::AlignLeft | Qt::AlignBottom,
             Text(DegreeLabel(lat, latStep, true)), halo);
  }
}

// Needs a shape and an index within its coordinates; it checks neither, so callers do.
QPointF TMapCanvas::PixelOf(size_t point) const {
  return {View_.PixelX(Shape_->X[point]), View_.PixelY(Shape_->Y[point])};
}

void TMapCanvas::DrawShape(QPainter& painter) {
  if (!Shape_) return;
  const TPreviewShape& shape = Shape_->Shape;
  const QColor ink = palette().color(QPalette::Highlight);
  const QColor text = palette().color(QPalette::Text);
  const QColor base = palette().color(QPalette::Base);
  std::vector<size_t> kept;
  std::vector<QPolygonF> lines;
  lines.reserve(shape.Lines.size());
  size_t total = 0;
  for (const auto& [first, end] : shape.Lines) {
    kept.clear();
    // Reduced for the current view at each paint, so the cost of drawing follows what can be seen
    // and not the length of the path. The kept indices still refer to the full shape.
    ReduceLineForView(Shape_->X.data(), Shape_->Y.data(), first, end, View_, kOutside, kept);
    QPolygonF polyline;
    polyline.reserve(static_cast<qsizetype>(kept.size()));
    for (size_t i : kept) polyline << PixelOf(i);
    total += kept.size();
    lines.push_back(std::move(polyline));
  }
  // The sum over all lines decides for all of them: two lines with 2500 kept points each make
  // 5000, and both are drawn without antialiasing.
  const bool smooth = total <= kSmoothLimit;
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  if (smooth) {
    painter.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& polyline : lines)
      if (polyline.size() > 1) painter.drawPolyline(polyline);
  } else {
    // Wide lines go through the stroker, thin ones straight to the pixels:
    // a line two pixels wide is drawn as two thin ones side by side.
    painter.setPen(QPen(ink, 0.0));
    for (const QPolygonF& polyline : lines)
      if (polyline.size() > 1) {
        painter.drawPolyline(polyline);
        painter.drawPolyline(polyline.translated(1.0, 0.0));
      }
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Start and end of every path (of the first hundred, where a folder
  // holds many): a ring at the start, a square at the end.
  for (size_t i = 0; i < shape.Lines.size() && i < 100; ++i) {
    const QPointF start = PixelOf(shape.Lines[i].first);
    // The range is half-open: a path of the points 10 to 14 is stored as (10, 15). Each range must
    // hold at least one point.
    const QPointF end = PixelOf(shape.Lines[i].second - 1);
    painter.setPen(QPen(text, 1.5));
    painter.setBrush(ink);
    // The square goes first, so that on a closed path the start's ring lies on top of it.
    painter.drawRect(QRectF(end.x() - 3.5, end.y() - 3.5, 7, 7));
    painter.setBrush(base);
    painter.drawEllipse(start, 4.5, 4.5);
  }
  painter.setPen(QPen(base, 1.0));
  painter.setBrush(ink);
  for (size_t dot : shape.Dots) painter.drawEllipse(PixelOf(dot), 4.0, 4.0);
  // The rings below stay open, so the point they surround remains visible.
  painter.setBrush(Qt::NoBrush);
  if (shape.Highlight != None) {
    // The wider ring in the background colour leaves a rim of one pixel on each side of the
    // two-pixel ring drawn over it.
    painter.setPen(QPen(base, 4.0));
    painter.drawEllipse(PixelOf(shape.Highlight), 7.0, 7.0);
    painter.setPen(QPen(text, 2.0));
    painter.drawEllipse(PixelOf(shape.Highlight), 7.0, 7.0);
  }
  // SetHover takes an index unchecked, so it is compared with the shape here before use.
  if (Hover_ != None && Hover_ < shape.Points.size()) {
    const QPointF at = PixelOf(Hover_);
    painter.setPen(QPen(text, 1.0));
    painter.drawEllipse(at, 5.0, 5.0);
    painter.drawLine(at + QPointF(-9, 0), at + QPointF(-5, 0));
    painter.drawLine(at + QPointF(5, 0), at + QPointF(9, 0));
    painter.drawLine(at + QPointF(0, -9), at + QPointF(0, -5));
    painter.drawLine(at + QPointF(0, 5), at + QPointF(0, 9));
  }
  // Off again, so that the scale bar drawn next gets hard edges.
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void TMapCanvas::DrawScaleBar(QPainter& painter) {
  const double metresPerPixel = View_.MetresPerPixel();
  const double maxPixels = std::min(100.0, View_.Width / 3.0);
  // The bar may take 100 pixels or a third of the view, whichever is less. At 2 metres per pixel
  // and 240 pixels of width that is 80 pixels or 160 metres; if 100 metres is chosen for it, the
  // bar becomes 50 pixels long.
  const double metres = ScaleBarMetres(metresPerPixel * maxPixels);
  if (metres <= 0.0) return;
  const double pixels = metres / metresPerPixel;
  const double left = 8, bottom = View_.Height - 6.5;
  const QColor text = palette().color(QPalette::Text);
  const QColor base = palette().color(QPalette::Base);
  QPainterPath bar;
  bar.moveTo(left, bottom - 4);
  bar.lineTo(left, bottom);
  bar.lineTo(left + pixels, bottom);
  bar.lineTo(left + pixels, bottom - 4);
  painter.strokePath(bar, QPen(base, 3.0));
  painter.strokePath(bar, QPen(text, 1.0));
  painter.setPen(text);
  HaloText(painter, QRectF(left + 3, bottom - 16, 120, 14), Qt::AlignLeft | Qt::AlignBottom,
           Text(ScaleBarLabel(metres)), base);
}

void TMapCanvas::DrawNorth(QPainter& painter) {
  const QColor text = palette().color(QPalette::Text);
  const QColor base = palette().color(QPalette::Base);
  const double x = View_.Width - 12, y = 18;
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPolygonF arrow;
  // Tip, right wing, notch and left wing. The arrow is fixed because the view only pans and zooms
  // and north stays up.
  arrow << QPointF(x, y - 12) << QPointF(x + 5, y) << QPointF(x, y - 3) << QPointF(x - 5, y);
  painter.setPen(QPen(base, 1.0));
  painter.setBrush(text);
  painter.drawPolygon(arrow);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(text);
  HaloText(painter, QRectF(x - 10, y, 20, 14), Qt::AlignHCenter | Qt::AlignTop, "N", base);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

// Compares squared distances in world units, so only the mouse position is converted, not every
// point. Ten pixels at a Scale of 1000 are 0.01 world units, and the search starts from 0.0001. A
// point exactly at the reach does not count, and of equally near points the first wins. It walks
// through all points on each call.
size_t TMapCanvas::PointNear(QPointF pixel) const {
  if (!Shape_) return None;
  const double wx = View_.WorldX(pixel.x()), wy = View_.WorldY(pixel.y());
  const double reach = 10.0 / View_.Scale;
  double best = reach * reach;
  size_t found = None;
  const std::vector<double>& xs = Shape_->X;
  const std::vector<double>& ys = Shape_->Y;
  for (size_t i = 0; i < xs.size(); ++i) {
    const double dx = xs[i] - wx, dy = ys[i] - wy;
    const double d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

void TMapCanvas::Zoom(QPointF at, double factor) {
  View_.ZoomAt(at.x(), at.y(), factor);
  // From here on a resize keeps the user's view instead of fitting the shape again.
  Fitted_ = false;
  update();
}

void TMapCanvas::resizeEvent(QResizeEvent*) {
  if (Fitted_) {
    FitToShape();
    return;
  }
  // The view keeps its scale and only learns its new size; Qt repaints after a resize by itself.
  View_.Width = width();
  View_.Height = height();
}

void TMapCanvas::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch is 120 units: one notch up zooms by 1.25, one down by 0.8, and a fine
  // wheel's 30 units by about 1.06.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0.0) Zoom(event->position(), std::pow(1.25, steps));
  // Accepted even without a zoom, so that a scroll area around the map does not scroll along.
  event->accept();
}

void TMapCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Dragging_ = true;
    DragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
  }
  QWidget::mousePressEvent(event);
}

void TMapCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (Dragging_) {
    const QPointF d = event->position() - DragFrom_;
    // The start moves along with the mouse, so each event pans only by what is new: from 100 to
    // 110 to 115 pans by 10, then by 5.
    DragFrom_ = event->position();
    View_.PanBy(d.x(), d.y());
    Fitted_ = false;
    update();
    // No hover search during a drag; the hovered point stays as it was.
    return;
  }
  const size_t near = PointNear(event->position());
  // The signal goes out only when the point changes, not with each mouse move.
  if (near != Hover_) {
    Hover_ = near;
    update();
    emit HoverChanged(near);
  }
}

void TMapCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && Dragging_) {
    Dragging_ = false;
    unsetCursor();
  }
  QWidget::mouseReleaseEvent(event);
}

void TMapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this in place of the second press, so no drag begins with it.
  if (event->button() == Qt::LeftButton) FitToShape();
}

void TMapCanvas::leaveEvent(QEvent*) {
  // Receivers are told as well, so that they drop their mark of the point.
  if (Hover_ != None) {
    Hover_ = None;
    update();
    emit HoverChanged(None);
  }
}

void TMapCanvas::keyPressEvent(QKeyEvent* event) {
  const QPointF centre(width() / 2.0, height() / 2.0);
  // An arrow key moves the view by an eighth of its size, 50 pixels in a width of 400.
  const double panX = width() / 8.0, panY = height() / 8.0;
  switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so it works without Shift too.
    case Qt::Key_Equal:
      Zoom(centre, kKeyZoom);
      break;
    case Qt::Key_Minus:
      Zoom(centre, 1.0 / kKeyZoom);
      break;
    case Qt::Key_Home:
      FitToShape();
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // The arrow names where the view goes: the map moves the other way.
      const int key = event->key();
      View_.PanBy(key == Qt::Key_Left    ? panX
                  : key == Qt::Key_Right ? -panX
                                         : 0.0,
                  key == Qt::Key_Up     ? panY
                  : key == Qt::Key_Down ? -panY
                                        : 0.0);
      Fitted_ = false;
      update();
      break;
    }
    default:
      QWidget::keyPressEvent(event);
      // Returns before accept(), so that keys the map does not use can reach the parent.
      return;
  }
  event->accept();
}

bool TMapCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture's value is the relative change since the last event: 0.1 zooms by 1.1.
      Zoom(mapFromGlobal(gesture->globalPosition()), 1.0 + gesture->value());
      return true;
    }
  }
  if (event->type() == QEvent::Gesture) {
    auto* gestures = static_cast<QGestureEvent*>(event);
    if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
      // scaleFactor() is the change since the last event, not since the pinch began, so the steps
      // may be multiplied one after another.
      if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
        Zoom(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
      gestures->accept(pinch);
      return true;
    }
  }
  // The base class hands the other events to the handlers above; without this call they would not
  // run.
  return QWidget::event(event);
}

}  // namespace marovel
