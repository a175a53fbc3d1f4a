// The KML tree's captions: cut with "..." where they would run under the
// options button over the tree's top-right corner (or past the tree's edge),
// and a caption so cut shown whole as its tool tip.
#pragma once

#include <QStyledItemDelegate>

class QTreeView;

namespace marovel {

class TKmlCaptionDelegate : public QStyledItemDelegate {
 public:
  // cover is the options button's panel over tree.
  TKmlCaptionDelegate(QTreeView* tree, QWidget* cover);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  // The caption as it fits between its place and the tree's edge, or the
  // options button where the row passes under it.
  QString Shown(const QStyleOptionViewItem& item) const;

  QTreeView* Tree_;
  QWidget* Cover_;
};

}  // namespace marovel
