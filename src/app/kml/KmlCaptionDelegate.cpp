/*
 * Paints each caption elided to the room its row has, and answers tool tip events with the whole
 * text. Both paths build the same style option and ask Shown, so a tip comes up just where the
 * caption differs from its cut form. Nothing is cached: the cover's place and visibility are read
 * on each call.
 */
#include "kml/KmlCaptionDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace marovel {

TKmlCaptionDelegate::TKmlCaptionDelegate(QTreeView* tree, QWidget* cover)
    : QStyledItemDelegate(tree), Tree_(tree), Cover_(cover) {}

void TKmlCaptionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // Shown measures the text that initStyleOption filled in, so the cut comes after it and before
  // the style draws.
  item.text = Shown(item);
  const QWidget* widget = item.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}

bool TKmlCaptionDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // Hiding matters when the pointer moves on from a cut caption, whose tip would otherwise linger.
  if (Shown(item) != item.text)
    QToolTip::showText(event->globalPos(), item.text, view->viewport(), option.rect);
  else
    QToolTip::hideText();
  return true;
}

QString TKmlCaptionDelegate::Shown(const QStyleOptionViewItem& item) const {
  const QWidget* widget = item.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  int right = std::min(text.right(), Tree_->viewport()->width() - 1);
  if (Cover_->isVisible()) {
    // The cover's corner goes through global coordinates into the viewport's, the system item.rect
    // uses.
    const QRect cover(Tree_->viewport()->mapFromGlobal(Cover_->mapToGlobal(QPoint(0, 0))),
                      Cover_->size());
    if (cover.top() <= item.rect.bottom() && cover.bottom() >= item.rect.top())
      right = std::min(right, cover.left() - 4);
  }
  // The style keeps a few pixels of the text rectangle as margin.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  // Both edges are inclusive, hence the + 1: left 40, right 244 and margin 3 leave 244 - 40 + 1 -
  // 6 = 199 pixels. A cover reaching left of the text would give a negative width, so it stops at
  // 0.
  return item.fontMetrics.elidedText(item.text, Qt::ElideRight,
                                     std::max(0, right - text.left() + 1 - 2 * margin));
}

}  // namespace marovel
