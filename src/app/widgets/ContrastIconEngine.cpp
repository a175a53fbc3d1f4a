#include "widgets/ContrastIconEngine.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace marovel {
namespace {

double Luminance(const QColor& c) {
  const auto channel = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The colour at the same hue and saturation with the least lightness that
// reaches luminance `wanted` once written as 8-bit RGB; white when none does.
QColor LiftedColor(const QColor& colour, double wanted) {
  int hue = 0, saturation = 0, lightness = 0;
  colour.getHsl(&hue, &saturation, &lightness);
  const auto at = [&](int l) { return QColor::fromRgb(QColor::fromHsl(hue, saturation, l).rgb()); };
  int low = lightness, high = 255;
  // Lightness raises luminance monotonically at a fixed hue and saturation.
  while (low < high) {
    const int middle = (low + high) / 2;
    if (Luminance(at(middle)) >= wanted)
      high = middle;
    else
      low = middle + 1;
  }
  return at(low);
}

}  // namespace

QImage LiftedToContrast(const QImage& image, const QList<QColor>& backgrounds, double ratio) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  double back = 0;
  for (const QColor& background : backgrounds) back = std::max(back, Luminance(background));
  // A hair above the bound, so that rounding never leaves a pixel under it.
  const double wanted = ratio * (back + 0.05) - 0.05 + 1e-6;
  QHash<QRgb, QRgb> done;  // a picture has few colours; each is lifted once
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb pixel = line[x];
      if (qAlpha(pixel) == 0) continue;
      const QRgb opaque = pixel | 0xFF000000u;
      auto found = done.constFind(opaque);
      if (found == done.constEnd()) {
        const QColor colour = QColor::fromRgb(opaque);
        const QRgb lifted =
            Luminance(colour) >= wanted ? opaque : LiftedColor(colour, wanted).rgb();
        found = done.insert(opaque, lifted);
      }
      line[x] = (*found & 0x00FFFFFFu) | (pixel & 0xFF000000u);
    }
  }
  return out;
}

TContrastIconEngine::TContrastIconEngine(const QIcon& source, const QList<QColor>& backgrounds)
    : Source(source), Backgrounds(backgrounds) {}

void TContrastIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                QIcon::State state) {
  const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
  const QPixmap drawn = scaledPixmap(rect.size() * scale, mode, state, scale);
  // QIcon has already fitted the rectangle to the picture's own size.
  if (!drawn.isNull()) painter->drawPixmap(rect, drawn);
}

QSize TContrastIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return Source.actualSize(size, mode, state);
}

QPixmap TContrastIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TContrastIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                          qreal scale) {
  // A selected row's picture stands on the selection's colour, not on the
  // backgrounds: it keeps the designed colours there, as under a light palette.
  if (mode == QIcon::Selected) return Source.pixmap(size, 1.0, mode, state);
  const QString key = QStringLiteral("%1x%2@%3/%4/%5")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(scale)
                          .arg(int(mode))
                          .arg(int(state));
  const auto found = Lifted.constFind(key);
  if (found != Lifted.constEnd()) return *found;
  // The source is asked at the pixel size: an SVG is drawn at it, and of
  // PNGs the one made for twice the size is taken for a doubled one.
  const QPixmap source = Source.pixmap(size, 1.0, mode, state);
  QPixmap lifted;
  if (!source.isNull()) {
    lifted = QPixmap::fromImage(LiftedToContrast(source.toImage(), Backgrounds));
    lifted.setDevicePixelRatio(scale);
  }
  Lifted.insert(key, lifted);
  return lifted;
}

QList<QSize> TContrastIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
  return Source.availableSizes(mode, state);
}

bool TContrastIconEngine::isNull() {
  return Source.isNull();
}

QString TContrastIconEngine::key() const {
  return QStringLiteral("marovel-contrast");
}

QIconEngine* TContrastIconEngine::clone() const {
  return new TContrastIconEngine(Source, Backgrounds);
}

}  // namespace marovel
