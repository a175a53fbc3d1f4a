// The KML tree pane's widgets, its menu and the events it takes from its
// tree: presses on the items and "*". The tree's behaviour is in
// KmlTreeView.cpp, the load command in KmlLoad.cpp.
#include "kml/KmlTreePane.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <tuple>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "kml/KmlReader.h"
#include "kml/KmlTreeModel.h"
#include "shell/FormStyle.h"
#include "shell/Images.h"
#include "shell/PaneHost.h"
#include "shell/TreeExpand.h"

namespace marovel {

namespace {

constexpr int CmtHeight = 25;
// The tree's height in the designed window: 420 pixels less the button bar,
// the comment area and the splitter's bar.
constexpr int TreeHeight = 420 - 40 - CmtHeight - 3;

// Draws the tree's captions, cut with "..." where they would run under the
// options button over the tree's top-right corner (or past the tree's edge),
// and shows a caption so cut whole as its tool tip.
class TCaptionDelegate : public QStyledItemDelegate {
 public:
  TCaptionDelegate(QTreeView* tree, QWidget* cover)
      : QStyledItemDelegate(tree), FTree(tree), FCover(cover) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.text = Shown(item);
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip)
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (Shown(item) != item.text)
      QToolTip::showText(event->globalPos(), item.text, view->viewport(), option.rect);
    else
      QToolTip::hideText();
    return true;
  }

 private:
  // The caption as it fits between its place and the tree's edge, or the
  // options button where the row passes under it.
  QString Shown(const QStyleOptionViewItem& item) const {
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    int right = std::min(text.right(), FTree->viewport()->width() - 1);
    if (FCover->isVisible()) {
      const QRect cover(FTree->viewport()->mapFromGlobal(FCover->mapToGlobal(QPoint(0, 0))),
                        FCover->size());
      if (cover.top() <= item.rect.bottom() && cover.bottom() >= item.rect.top())
        right = std::min(right, cover.left() - 4);
    }
    // The style keeps a few pixels of the text rectangle as margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return item.fontMetrics.elidedText(item.text, Qt::ElideRight,
                                       std::max(0, right - text.left() + 1 - 2 * margin));
  }

  QTreeView* FTree;
  QWidget* FCover;
};

}  // namespace

TKmlTreePane::TKmlTreePane(QWidget* panel, IPaneHost& host, const QString& tempFolder,
                           std::mt19937& random)
    : QObject(panel->window()),
      FPanel(panel),
      FHost(host),
      FTempFolder(tempFolder),
      FRandom(random) {
  setObjectName("KmlTreePane");
  // The tree and the comment area share a splitter; its one handle is the
  // 3-pixel bar between them. The comment area keeps its height when the
  // window is resized.
  TreeSplitter = new QSplitter(Qt::Vertical, panel);
  TreeSplitter->setObjectName("TreeSplitter");
  TreeSplitter->setHandleWidth(3);
  TreeSplitter->setChildrenCollapsible(false);
  KmlTreeView = MakeTree(TreeSplitter, "KmlTreeView");
  KmlTreeView->setAccessibleName(QStringLiteral("KML items"));
  KmlTreeView->setRootIsDecorated(false);
  KmlTreeView->setDragEnabled(true);
  KmlTreeView->setDragDropMode(QAbstractItemView::DragOnly);
  KmlModel = new TKmlTreeModel(panel->window());
  KmlTreeView->setModel(KmlModel);
  CmtMemo = new QPlainTextEdit(TreeSplitter);
  CmtMemo->setObjectName("CmtMemo");
  CmtMemo->setReadOnly(true);
  CmtMemo->setMinimumHeight(CmtHeight);
  CmtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CmtMemo->setFrameShape(QFrame::NoFrame);
  CmtMemo->setFont(DesignFont(QStringLiteral("Arial"), 8));
  CmtMemo->setProperty("tag", 0);
  SetColor(CmtMemo, QPalette::Base, ListColor);
  TreeSplitter->addWidget(KmlTreeView);
  TreeSplitter->addWidget(CmtMemo);
  TreeSplitter->setStretchFactor(0, 1);
  TreeSplitter->setStretchFactor(1, 0);
  TreeSplitter->setSizes({TreeHeight, CmtHeight});
  Splitter1 = TreeSplitter->handle(1);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setCursor(Qt::SizeVerCursor);

  KmlTreePopup = MakePopup(panel->window(), "KmlTreePopup");
  KmlTreePopup->setAccessibleName(QStringLiteral("KML item options"));
  // The entries come from the core's table of the tree's actions, in its
  // order, with its dividers.
  QAction** const entries[] = {
      &UtilsExpand,           &UtilsContract,      &UtilsCount,
      &UtilsAddWayBt,         &UtilsAddAllWayBt,   &UtilsAddAllWayAsRteBt,
      &UtilsAddAllWayAsTrkBt, &UtilsAddFolAsRteBt, &UtilsAddFolAsTrkBt,
      &UtilsAddAllWayOnFolBt, &UtilsAddTrkBt,      &UtilsAddTrkAsRteBt,
      &UtilsAddAllWayOnTrkBt, &UtilsAddSegAsRteBt, &UtilsAddSegAsTrkBt,
      &UtilsAddAllWayOnSegBt,
  };
  static_assert(std::size(entries) == std::tuple_size_v<decltype(kTreeActions)>);
  int divider = 0;
  for (size_t i = 0; i < kTreeActions.size(); ++i) {
    const TTreeActionInfo& info = kTreeActions[i];
    if (info.SeparatorBefore) {
      char name[16];
      std::snprintf(name, sizeof name, "N%d", ++divider);
      AddSeparator(KmlTreePopup, name);
    }
    QAction* action = AddEntry(KmlTreePopup, info.MenuItem, QString::fromUtf8(info.Caption),
                               PopupImage(info.Image));
    *entries[i] = action;
    connect(action, &QAction::triggered, this, [this, &info] { RunTreeMenuAction(info); });
  }
  ShowMenuAt(KmlTreeView, KmlTreePopup);
  connect(KmlTreePopup, &QMenu::aboutToShow, this, &TKmlTreePane::KmlTreePopupPopup);

  UtilPanel = new QFrame(panel);
  UtilPanel->setObjectName("UtilPanel");
  UtilPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  UtilPanel->setAutoFillBackground(true);
  UtilPanel->resize(30, 30);
  KmlOptionsBt =
      MakeGlyphButton(UtilPanel, "KmlOptionsBt", "options",
                      "Select your Google Earth item and click here to display the option menu...",
                      QRect(4, 4, 23, 23), false);
  ShowMenuAt(KmlOptionsBt, KmlTreePopup);
  UtilPanel->hide();
  KmlTreeView->setItemDelegate(new TCaptionDelegate(KmlTreeView, UtilPanel));

  connect(KmlTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { KmlTreeViewChange(current); });
  connect(KmlTreeView, &QTreeView::collapsed, this, &TKmlTreePane::KmlTreeViewCollapsing);
  // A left click opens the menu too (at the button's centre), or says how
  // to get it; a right click is the button's context menu.
  connect(KmlOptionsBt, &QToolButton::clicked, this, &TKmlTreePane::KmlOptionsBtClick);
  KmlTreeView->installEventFilter(this);
  KmlTreeView->viewport()->installEventFilter(this);
}

void TKmlTreePane::PlaceUtilPanel(int panelWidth, int top) {
  UtilPanel->move(panelWidth - 52, top + 6);
}

void TKmlTreePane::KmlTreePopupPopup() {
  const TKmlTree& tree = KmlModel->Tree();
  const TKmlNodeRef selected = KmlModel->NodeRef(TreeSelected);
  // The separators are left as they are; every captioned entry is shown
  // exactly when the table says so for the selected node.
  for (QAction* action : KmlTreePopup->actions()) {
    if (action->isSeparator()) continue;
    const TTreeActionInfo* info = nullptr;
    for (const TTreeActionInfo& i : kTreeActions)
      if (action->objectName() == QLatin1String(i.MenuItem)) info = &i;
    if (info) action->setVisible(TreeActionVisible(*info, tree, selected));
  }
}

void TKmlTreePane::RunTreeMenuAction(const TTreeActionInfo& info) {
  const TKmlNodeRef selected = KmlModel->NodeRef(TreeSelected);
  switch (info.Action) {
    case TTreeAction::Expand:
    case TTreeAction::Contract: {
      if (ShowsWaitPanel(TWorkKind::Unfold, KmlModel->Tree().NodeCount())) {
        FHost.Feedback().ShowWaitPanel();
        FHost.Feedback().ProcessEvents();
      }
      const QModelIndex node = TreeSelected;
      if (info.Action == TTreeAction::Expand) {
        if (node.isValid())
          ExpandSubtree(KmlTreeView, node);
        else
          for (int row = 0, rows = KmlModel->rowCount(); row < rows; ++row)
            ExpandSubtree(KmlTreeView, KmlModel->index(row, 0));
      } else {
        if (node.isValid())
          CollapseBelow(KmlTreeView, node);
        else
          KmlTreeView->collapseAll();
        const QModelIndex first = KmlModel->index(0, 0);
        if (first.isValid() && !KmlTreeView->isExpanded(first)) KmlTreeView->expand(first);
      }
      return;
    }
    case TTreeAction::Count:
      CountWaypointsCommand(KmlModel->Tree(), selected, FHost.Messages(), FHost.Feedback());
      return;
    default:
      emit AddingChosen(info, selected);
      return;
  }
}

void TKmlTreePane::ReleaseKmlTree() {
  std::unique_ptr<TKmlTree> old = KmlModel->ReplaceTree(nullptr);
  marovel::ReleaseKmlTree(*old, FHost.Feedback());
}

bool TKmlTreePane::eventFilter(QObject* watched, QEvent* event) {
  // "*" on the tree: everything below its current node, as "Expand items"
  // does. Only a press meant for the tree itself counts.
  if (watched == KmlTreeView && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk &&
      QApplication::focusWidget() == KmlTreeView && KmlTreeView->currentIndex().isValid()) {
    ExpandBelow(KmlTreeView, KmlTreeView->currentIndex(), KmlModel->Tree().NodeCount(),
                FHost.Feedback());
    return true;
  }
  // The menu from the keyboard, with Shift+F10 as with the Menu key, opens
  // at the current node rather than wherever the mouse pointer rests.
  if (watched == KmlTreeView) {
    const bool shiftF10 = event->type() == QEvent::KeyPress &&
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
                          static_cast<QKeyEvent*>(event)->modifiers() == Qt::ShiftModifier;
    const bool menuKey =
        event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    if (shiftF10 || menuKey) {
      const QRect node = KmlTreeView->visualRect(KmlTreeView->currentIndex());
      const QPoint at =
          node.isValid() ? QPoint(node.left() + KmlTreeView->iconSize().width() + 8, node.bottom())
                         : QPoint(0, 0);
      PopupMenu(KmlTreePopup, KmlTreeView->viewport()->mapToGlobal(at));
      return true;
    }
  }
  // The type first: a tree being destroyed still sends events, and must not
  // be asked for its viewport then.
  if (event->type() == QEvent::MouseButtonPress && watched == KmlTreeView->viewport()) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    KmlTreeMouseDown(pos);
    // Beside the items (right of the caption) the press only clears the
    // selection; on the expand buttons and the items the view goes on.
    const QModelIndex index = KmlTreeView->indexAt(pos);
    if (index.isValid() && !TreeSelected.isValid() &&
        pos.x() >= KmlTreeView->visualRect(index).left())
      return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace marovel
