// An icon that lifts its dark strokes and fills until they stand out from a
// dark background: under a dark palette the pictures drawn for light panels
// would otherwise sink into the trees and menus.
#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPixmap>

namespace marovel {

// The contrast the lifted pixels reach against both backgrounds: the figure
// WCAG asks of graphical objects.
constexpr double PictureContrast = 3.0;

// The image with every pixel whose colour falls short of `ratio` against
// the lightest of the dark `backgrounds` made lighter, in the same hue and
// saturation, until it reaches it; transparency and every other pixel stay.
QImage LiftedToContrast(const QImage& image, const QList<QColor>& backgrounds,
                        double ratio = PictureContrast);

// Draws `source` lifted against `backgrounds`, at whatever size and device
// pixel ratio it is asked for; each size is lifted once and kept. Selected
// (drawn on the selection's colour) it is drawn as designed.
class TContrastIconEngine : public QIconEngine {
 public:
  TContrastIconEngine(const QIcon& source, const QList<QColor>& backgrounds);

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  // `size` in device pixels, as QIcon asks it; `scale` the pixmap's ratio.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  bool isNull() override;
  QString key() const override;
  QIconEngine* clone() const override;

 private:
  QIcon Source;
  QList<QColor> Backgrounds;
  QHash<QString, QPixmap> Lifted;  // by pixel size, mode and state
};

}  // namespace marovel
