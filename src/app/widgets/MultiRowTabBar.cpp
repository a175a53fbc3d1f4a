#include "widgets/MultiRowTabBar.h"

#include <QHoverEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <algorithm>

namespace marovel {

namespace {

// Pixels between a tab's edge and its picture or caption, at least, and
// between the picture and the caption.
constexpr int kCaptionMargin = 6;
constexpr int kIconGap = 4;

}  // namespace

TMultiRowTabBar::TMultiRowTabBar(QSize minimumTab, QWidget* parent)
    : QTabBar(parent), MinimumTab_(minimumTab) {
  // Captions are never shortened: a tab grows, and the row wraps.
  setElideMode(Qt::ElideNone);
  setUsesScrollButtons(false);
  setExpanding(false);
  setAttribute(Qt::WA_Hover);
  // The rows change places with the current tab.
  connect(this, &QTabBar::currentChanged, this, [this] { update(); });
}

QSize TMultiRowTabBar::tabSizeHint(int index) const {
  const QSize icon = tabIcon(index).isNull() ? QSize() : iconSize();
  const int caption = fontMetrics().horizontalAdvance(tabText(index));
  const int needed = icon.width() + (icon.isEmpty() ? 0 : kIconGap) + caption + 2 * kCaptionMargin;
  return {std::max(MinimumTab_.width(), needed), MinimumTab_.height()};
}

QSize TMultiRowTabBar::minimumTabSizeHint(int index) const {
  return tabSizeHint(index);
}

int TMultiRowTabBar::RowWidth() const {
  return parentWidget() != nullptr ? parentWidget()->width() : width();
}

QList<QRect> TMultiRowTabBar::Layout(int width) const {
  // The tabs fill rows from left to right; the row of the current tab comes
  // last, next to the page it shows, the others above it in their order.
  QList<QRect> rects;
  QList<int> rowOf;
  int x = 0, row = 0;
  for (int i = 0; i < count(); ++i) {
    const QSize size = tabSizeHint(i);
    if (x > 0 && width > 0 && x + size.width() > width) {
      x = 0;
      ++row;
    }
    rects << QRect(QPoint(x, 0), size);
    rowOf << row;
    x += size.width();
  }
  const int rows = row + 1;
  const int current = rowOf.value(currentIndex(), rows - 1);
  for (int i = 0; i < rects.size(); ++i) {
    const int place = rowOf[i] == current ? rows - 1 : rowOf[i] < current ? rowOf[i] : rowOf[i] - 1;
    rects[i].moveTop(place * MinimumTab_.height());
  }
  return rects;
}

QRect TMultiRowTabBar::RowTabRect(int index) const {
  return Layout(RowWidth()).value(index);
}

int TMultiRowTabBar::RowCount() const {
  return sizeHint().height() / MinimumTab_.height();
}

int TMultiRowTabBar::RowTabAt(const QPoint& pos) const {
  const QList<QRect> rects = Layout(RowWidth());
  for (int i = 0; i < rects.size(); ++i)
    if (rects[i].contains(pos)) return i;
  return -1;
}

QSize TMultiRowTabBar::sizeHint() const {
  const QList<QRect> rects = Layout(RowWidth());
  int right = 0, bottom = MinimumTab_.height();
  for (const QRect& r : rects) {
    right = std::max(right, r.right() + 1);
    bottom = std::max(bottom, r.bottom() + 1);
  }
  return {right, bottom};
}

QSize TMultiRowTabBar::minimumSizeHint() const {
  return sizeHint();
}

void TMultiRowTabBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  const QList<QRect> rects = Layout(RowWidth());
  // The current tab last, over its neighbours' edges.
  auto draw = [&](int i) {
    QStyleOptionTab tab;
    initStyleOption(&tab, i);
    tab.rect = rects[i];
    tab.state.setFlag(QStyle::State_MouseOver, i == Hover_ && isTabEnabled(i));
    // A style may paint below a tab (the current one's join with its page),
    // never above it, over the row before.
    painter.setClipRect(QRect(0, rects[i].top(), width(), height() - rects[i].top()));
    painter.drawControl(QStyle::CE_TabBarTabShape, tab);
    // The picture and the caption, centred together. The style's own label
    // keeps more room at the edges than the designed width leaves.
    QRect content = tab.rect.adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
    if (tab.state & QStyle::State_Selected)
      content.setBottom(content.bottom() -
                        style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &tab, this));
    const bool hasIcon = !tab.icon.isNull();
    const int iconWidth = hasIcon ? tab.iconSize.width() + kIconGap : 0;
    const int captionWidth = fontMetrics().horizontalAdvance(tab.text);
    const int left = content.left() + std::max(0, (content.width() - iconWidth - captionWidth) / 2);
    const bool enabled = tab.state & QStyle::State_Enabled;
    if (hasIcon) {
      const QRect iconRect(QPoint(left, content.center().y() - tab.iconSize.height() / 2 + 1),
                           tab.iconSize);
      tab.icon.paint(&painter, iconRect, Qt::AlignCenter,
                     enabled ? QIcon::Normal : QIcon::Disabled);
    }
    const QRect captionRect(left + iconWidth, content.top(), captionWidth + 1, content.height());
    style()->drawItemText(&painter, captionRect, Qt::AlignLeft | Qt::AlignVCenter, tab.palette,
                          enabled, tab.text, QPalette::WindowText);
    if (tab.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.QStyleOption::operator=(tab);
      focus.rect =
          QRect(left - 2, content.top() + 3, iconWidth + captionWidth + 4, content.height() - 6);
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  };
  for (int i = 0; i < rects.size(); ++i)
    if (i != currentIndex()) draw(i);
  if (currentIndex() >= 0 && currentIndex() < rects.size()) draw(currentIndex());
}

void TMultiRowTabBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const int index = RowTabAt(event->position().toPoint());
  if (index >= 0 && isTabEnabled(index)) setCurrentIndex(index);
  event->accept();
}

void TMultiRowTabBar::resizeEvent(QResizeEvent* event) {
  QTabBar::resizeEvent(event);
  // A new width may take another number of rows: the tab widget places its
  // page anew.
  const int rows = RowCount();
  if (rows != Rows_) {
    Rows_ = rows;
    updateGeometry();
  }
  update();
}

bool TMultiRowTabBar::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
      const int hover = event->type() == QEvent::HoverLeave
                            ? -1
                            : RowTabAt(static_cast<QHoverEvent*>(event)->position().toPoint());
      if (hover != Hover_) {
        Hover_ = hover;
        update();
      }
      break;
    }
    default:
      break;
  }
  return QTabBar::event(event);
}

}  // namespace marovel
