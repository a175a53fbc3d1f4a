/*
 * Draws altitude against distance or time and reports the point under the mouse. Layout turns the
 * shape into pixel positions and a reduced curve; setters and resizing only clear Laid_, and the
 * next paint or mouse move lays out again. PixelX_, PixelY_ and Point_ run in parallel, so one
 * index gives a position and the shape's point behind it. Hover_ holds an index into the shape's
 * points, set either by the mouse here or by SetHover from outside.
 */
#include "preview/ProfileCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "preview/PixelReduction.h"

namespace marovel {
namespace {

constexpr double kLeft = 38, kRight = 6, kTop = 6, kBottom = 14;

QString Text(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TProfileCanvas::TProfileCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName("PreviewProfile");
  setAccessibleName(QStringLiteral("Elevation profile"));
  // Without tracking, moves would arrive only while a button is held.
  setMouseTracking(true);
  setMinimumHeight(36);
}

void TProfileCanvas::SetShape(std::shared_ptr<const TPreparedShape> shape) {
  Shape_ = std::move(shape);
  // The old index means nothing in the new shape.
  Hover_ = None;
  Laid_ = false;
  update();
}

void TProfileCanvas::SetByTime(bool byTime) {
  ByTime_ = byTime;
  Laid_ = false;
  update();
}

void TProfileCanvas::SetHover(size_t point) {
  if (point == Hover_) return;
  Hover_ = point;
  update();
}

QRectF TProfileCanvas::Plot() const {
  // At least one pixel each way, so that the scales stay positive in a very small widget: a width
  // of 40 less the margins of 44 would give -4.
  return QRectF(kLeft, kTop, std::max(1.0, width() - kLeft - kRight),
                std::max(1.0, height() - kTop - kBottom));
}

void TProfileCanvas::Layout() {
  // Set before the early returns, so that a shape with nothing to draw is not gone through again
  // at each paint.
  Laid_ = true;
  PixelX_.clear();
  PixelY_.clear();
  Point_.clear();
  Curve_.clear();
  if (!Shape_) return;
  const TPreviewShape& shape = Shape_->Shape;
  const TProfile& profile = Shape_->Profile;
  // Fewer than two points with a time give no time axis, so distance is used even if time was
  // asked for. Draw repeats this test for its labels, and the two must agree.
  const bool byTime = ByTime_ && profile.WithTime >= 2;
  bool any = false;
  for (size_t k = 0; k < profile.Index.size(); ++k) {
    const TShapePoint& p = shape.Points[profile.Index[k]];
    // Points without an altitude are left out, and the curve joins their neighbours directly.
    if (std::isnan(p.Alt) || (byTime && std::isnan(p.Time))) continue;
    const double x = byTime ? p.Time : profile.Distance[k];
    if (!any) {
      MinX_ = MaxX_ = x;
      MinY_ = MaxY_ = p.Alt;
      any = true;
    }
    MinX_ = std::min(MinX_, x);
    MaxX_ = std::max(MaxX_, x);
    MinY_ = std::min(MinY_, p.Alt);
    MaxY_ = std::max(MaxY_, p.Alt);
    // These hold plain distances or times and altitudes until the loop below turns them into
    // pixels in place, once the range is known.
    PixelX_.push_back(x);
    PixelY_.push_back(p.Alt);
    Point_.push_back(profile.Index[k]);
  }
  if (!any) return;
  if (MaxY_ - MinY_ < 10.0) {  // a flat profile gets some room above and below
    // Altitudes from 100 to 104 have their middle at 102 and are drawn on a scale from 97 to 107,
    // which the height labels show too.
    const double middle = (MaxY_ + MinY_) / 2;
    MinY_ = middle - 5;
    MaxY_ = middle + 5;
  }
  // A single point, or points all at one place on the axis, would otherwise divide by zero below.
  if (MaxX_ <= MinX_) MaxX_ = MinX_ + 1;
  const QRectF plot = Plot();
  const double sx = plot.width() / (MaxX_ - MinX_), sy = plot.height() / (MaxY_ - MinY_);
  // Times may run backwards in a recorded track; the curve is then drawn
  // whole, point after point.
  bool rising = true;
  for (size_t i = 0; i < PixelX_.size(); ++i) {
    PixelX_[i] = plot.left() + (PixelX_[i] - MinX_) * sx;
    // Pixel rows grow downwards, so heights are taken off the bottom: in a plot 100 high for 100
    // to 200, altitude 150 lies 50 above it.
    PixelY_[i] = plot.bottom() - (PixelY_[i] - MinY_) * sy;
    if (i > 0 && PixelX_[i] < PixelX_[i - 1]) rising = false;
  }
  std::vector<size_t> kept;
  if (rising) {
    // Only the drawn curve is reduced; the parallel vectors keep their points, so the mouse can
    // still find those left out of it.
    ReduceCurveByColumn(PixelX_.data(), PixelY_.data(), PixelX_.size(), kept);
  } else {
    kept.resize(PixelX_.size());
    for (size_t i = 0; i < kept.size(); ++i) kept[i] = i;
  }
  Curve_.reserve(static_cast<qsizetype>(kept.size()));
  for (size_t i : kept) Curve_ << QPointF(PixelX_[i], PixelY_[i]);
}

void TProfileCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter);
}

void TProfileCanvas::Draw(QPainter& painter) {
  if (!Laid_) Layout();
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Base));
  const QRectF plot = Plot();
  QColor frame = colours.color(QPalette::Text);
  frame.setAlpha(60);
  painter.setPen(frame);
  painter.drawRect(plot.adjusted(-0.5, -0.5, 0.5, 0.5));
  if (Curve_.isEmpty()) return;
  const QColor ink = colours.color(QPalette::Highlight);
  QColor fill = ink;
  fill.setAlpha(60);
  QPolygonF area = Curve_;
  // Two corners on the base line close the area. The curve is stroked separately, so the base and
  // sides get no line.
  area << QPointF(Curve_.last().x(), plot.bottom()) << QPointF(Curve_.first().x(), plot.bottom());
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPolygon(area);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, 1.5));
  // Smoothing is given up for very long curves, which mainly come from times that run backwards,
  // as those are not reduced.
  painter.setRenderHint(QPainter::Antialiasing, Curve_.size() < 20000);
  painter.drawPolyline(Curve_);
  painter.setRenderHint(QPainter::Antialiasing, false);

  QFont small = font();
  // A font set in pixels reports -1 points, and the lower limit then gives 6; a 10 point font
  // gives 8.5.
  small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.85));
  painter.setFont(small);
  painter.setPen(colours.color(QPalette::PlaceholderText));
  painter.drawText(QRectF(0, plot.top() - 2, kLeft - 3, 14), Qt::AlignRight | Qt::AlignTop,
                   Text(FormatHeight(MaxY_)));
  painter.drawText(QRectF(0, plot.bottom() - 12, kLeft - 3, 14), Qt::AlignRight | Qt::AlignBottom,
                   Text(FormatHeight(MinY_)));
  const bool byTime = ByTime_ && Shape_->Profile.WithTime >= 2;
  const QString start = byTime ? QStringLiteral("0:00:00") : QStringLiteral("0 m");
  // The end is measured from the axis's start: times from 1000 to 4600 are labelled as a duration
  // of 3600.
  const QString end = Text(byTime ? FormatDuration(MaxX_ - MinX_) : FormatDistance(MaxX_ - MinX_));
  painter.drawText(QRectF(plot.left(), plot.bottom() + 1, 120, kBottom), Qt::AlignLeft, start);
  painter.drawText(QRectF(plot.right() - 120, plot.bottom() + 1, 120, kBottom), Qt::AlignRight,
                   end);

  if (Hover_ != None) {
    // The map may mark a point that has no altitude or time; it is not in Point_, and no mark is
    // drawn.
    const auto at = std::find(Point_.begin(), Point_.end(), Hover_);
    if (at != Point_.end()) {
      const size_t i = static_cast<size_t>(at - Point_.begin());
      painter.setPen(QPen(colours.color(QPalette::Text), 1.0));
      painter.drawLine(QPointF(PixelX_[i], plot.top()), QPointF(PixelX_[i], plot.bottom()));
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setBrush(colours.color(QPalette::Text));
      painter.drawEllipse(QPointF(PixelX_[i], PixelY_[i]), 3.0, 3.0);
      painter.setBrush(Qt::NoBrush);
      painter.setRenderHint(QPainter::Antialiasing, false);
    }
  }
}

void TProfileCanvas::resizeEvent(QResizeEvent*) {
  Laid_ = false;
}

void TProfileCanvas::mouseMoveEvent(QMouseEvent* event) {
  // A move can come after a change but before the repaint that would lay out.
  if (!Laid_) Layout();
  size_t found = None;
  const double x = event->position().x();
  // Only the position across counts, with 4 pixels of grace at each side; the plot's centre stands
  // in for the mouse's height.
  if (!PixelX_.empty() && Plot().adjusted(-4, 0, 4, 0).contains(QPointF(x, Plot().center().y()))) {
    // The nearest point across the pane (the pixel positions rise, but for
    // times that run backwards).
    size_t best = 0;
    const auto rising = std::is_sorted(PixelX_.begin(), PixelX_.end());
    if (rising) {
      const auto it = std::lower_bound(PixelX_.begin(), PixelX_.end(), x);
      // Right of the last point the search ends past the vector, so the index is held to the last
      // one.
      best = static_cast<size_t>(
          std::min<ptrdiff_t>(it - PixelX_.begin(), static_cast<ptrdiff_t>(PixelX_.size()) - 1));
      // With points at 100 and 110 and the mouse at 104, the search finds 110; 4 is less than 6,
      // so it steps back to 100. Halfway between, the right one stays.
      if (best > 0 && x - PixelX_[best - 1] < PixelX_[best] - x) --best;
    } else {
      for (size_t i = 1; i < PixelX_.size(); ++i)
        if (std::fabs(PixelX_[i] - x) < std::fabs(PixelX_[best] - x)) best = i;
    }
    found = Point_[best];
  }
  // Hover_ may also have come from the map, so the signal is sent only when the mark really
  // changes.
  if (found != Hover_) {
    Hover_ = found;
    update();
    emit HoverChanged(found);
  }
}

void TProfileCanvas::leaveEvent(QEvent*) {
  if (Hover_ != None) {
    Hover_ = None;
    update();
    emit HoverChanged(None);
  }
}

}  // namespace marovel
