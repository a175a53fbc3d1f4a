// The map of the preview: the shape in Web Mercator, north up, on a
// graticule with degree labels and a scale bar. The wheel, a pinch and the
// + and - keys zoom; dragging and the arrow keys pan; a double click and Home
// fit the shape again. Colours come from the palette.
#pragma once

#include <QPoint>
#include <QWidget>
#include <memory>

#include "preview/PreparedShape.h"

class QPainter;

namespace marovel {

class ITileSource;

class TMapCanvas : public QWidget {
  Q_OBJECT
 public:
  static constexpr size_t None = TPreviewShape::None;
  // The space kept free around a fitted shape, in pixels.
  static constexpr int FitMargin = 14;

  explicit TMapCanvas(QWidget* parent);

  // A new shape, fitted to the canvas.
  void SetShape(std::shared_ptr<const TPreparedShape> shape);
  // The point marked as the one under the mouse on the profile (None: none).
  void SetHover(size_t point);
  void FitToShape();
  // The background's tiles (null: none).
  void SetTileSource(ITileSource* tiles);
  const TMapView& View() const { return View_; }
  // Draws the map onto any painter of the canvas's size.
  void Draw(QPainter& painter);

 signals:
  // The point of the shape under the mouse changed (None: none near).
  void HoverChanged(size_t point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void DrawTiles(QPainter& painter);
  void DrawGraticule(QPainter& painter);
  void DrawShape(QPainter& painter);
  void DrawScaleBar(QPainter& painter);
  void DrawNorth(QPainter& painter);
  QPointF PixelOf(size_t point) const;
  size_t PointNear(QPointF pixel) const;
  void Zoom(QPointF at, double factor);

  std::shared_ptr<const TPreparedShape> Shape_;
  ITileSource* Tiles_ = nullptr;
  TMapView View_;
  // Fitted until the user moves or zooms; a fitted map fits again on resize.
  bool Fitted_ = true;
  size_t Hover_ = None;
  bool Dragging_ = false;
  QPointF DragFrom_;
};

}  // namespace marovel
