// The profile under the map: elevation against distance, or against time
// when the points have times and the user asks for it. Hovering marks the
// point; the map marks it too.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "preview/PreparedShape.h"

class QPainter;

namespace marovel {

class TProfileCanvas : public QWidget {
  Q_OBJECT
 public:
  static constexpr size_t None = TPreviewShape::None;

  explicit TProfileCanvas(QWidget* parent);

  void SetShape(std::shared_ptr<const TPreparedShape> shape);
  // Against time (when the shape's points have times) or against distance.
  void SetByTime(bool byTime);
  bool ByTime() const { return ByTime_; }
  // The point marked from the map (None: none).
  void SetHover(size_t point);
  void Draw(QPainter& painter);

 signals:
  void HoverChanged(size_t point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The curve in pixels for the current size and axis: every point of the
  // profile with an altitude (and a time, by time), and the reduced
  // polyline.
  void Layout();
  QRectF Plot() const;

  std::shared_ptr<const TPreparedShape> Shape_;
  bool ByTime_ = false;
  size_t Hover_ = None;
  bool Laid_ = false;
  double MinX_ = 0, MaxX_ = 1, MinY_ = 0, MaxY_ = 1;
  std::vector<double> PixelX_, PixelY_;
  std::vector<size_t> Point_;  // the shape's point of each pixel position
  QPolygonF Curve_;
};

}  // namespace marovel
