// The KML tree pane: its widgets and menu, the events it takes from its tree
// (presses on the items, "*", the menu from the keyboard), which node the item
// commands work on, what the comment area shows for it, the first node that
// never collapses, and the options button.
#include "kml/KmlTreePane.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <tuple>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "convert/RegionalFormats.h"
#include "kml/KmlCaptionDelegate.h"
#include "kml/KmlReader.h"
#include "kml/KmlTreeModel.h"
#include "widgets/FormStyle.h"
#include "widgets/Images.h"
#include "widgets/PaneHost.h"
#include "widgets/TreeExpand.h"

namespace marovel {

namespace {

// The comment area's least height; it starts as high as two whole lines.
constexpr int CmtHeight = 25;
// The tree and the comment area share the designed window's 420 pixels less
// the button bar and the splitter's bar.
constexpr int TreeAndCmtHeight = 420 - 40 - 3;

}  // namespace

TKmlTreePane::TKmlTreePane(QWidget* panel, IPaneHost& host, TWorkspace& workspace)
    : QObject(panel->window()), Host_(host) {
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
  KmlModel = new TKmlTreeModel(workspace, this);
  KmlTreeView->setModel(KmlModel);
  CmtMemo = new QPlainTextEdit(TreeSplitter);
  CmtMemo->setObjectName("CmtMemo");
  CmtMemo->setReadOnly(true);
  CmtMemo->setMinimumHeight(CmtHeight);
  CmtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CmtMemo->setFrameShape(QFrame::NoFrame);
  CmtMemo->setFont(DesignFont(QStringLiteral("Arial"), 8));
  CmtMemo->setProperty("tag", 0);
  SetColors(CmtMemo, QPalette::Base, FormColors().List, QPalette::Text, FormColors().ListText);
  TreeSplitter->addWidget(KmlTreeView);
  TreeSplitter->addWidget(CmtMemo);
  TreeSplitter->setStretchFactor(0, 1);
  TreeSplitter->setStretchFactor(1, 0);
  // Two whole lines of its font, inside the document's margins and its frame.
  const int twoLines = 2 * CmtMemo->fontMetrics().lineSpacing() +
                       2 * static_cast<int>(std::ceil(CmtMemo->document()->documentMargin())) +
                       2 * CmtMemo->frameWidth() + 1;
  const int cmtHeight = std::max(CmtHeight, twoLines);
  TreeSplitter->setSizes({TreeAndCmtHeight - cmtHeight, cmtHeight});
  Splitter1 = TreeSplitter->handle(1);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setCursor(Qt::SizeVerCursor);

  KmlTreePopup = MakePopup(panel->window(), "KmlTreePopup");
  KmlTreePopup->setAccessibleName(QStringLiteral("KML item options"));
  // The entries come from the core's table of the tree's actions, in its
  // order, with its dividers.
  QAction** const entries[] = {
      &UtilsExpand,           &UtilsContract,        &UtilsCount,
      &UtilsAddWayBt,         &UtilsAddAllWayBt,     &UtilsAddAllWayAsRteBt,
      &UtilsAddAllWayAsTrkBt, &UtilsAddFolAsRteBt,   &UtilsAddFolAsTrkBt,
      &UtilsAddAllWayOnFolBt, &UtilsAddTrkBt,        &UtilsAddTrkAsRteBt,
      &UtilsAddAllWayOnTrkBt, &UtilsAddSegAsRteBt,   &UtilsAddSegAsTrkBt,
      &UtilsAddAllWayOnSegBt, &UtilsAddEverythingBt,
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
  KmlTreeView->setItemDelegate(new TKmlCaptionDelegate(KmlTreeView, UtilPanel));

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
        Host_.Feedback().ShowWaitPanel();
        Host_.Feedback().ProcessEvents();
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
      CountWaypointsCommand(KmlModel->Tree(), selected, Host_.Messages(), Host_.Feedback());
      return;
    default:
      emit AddingChosen(info, selected);
      return;
  }
}

void TKmlTreePane::ReleaseKmlTree() {
  std::unique_ptr<TKmlTree> old = KmlModel->ReplaceTree(nullptr);
  marovel::ReleaseKmlTree(*old, Host_.Feedback());
}

void TKmlTreePane::KmlTreeMouseDown(const QPoint& pos) {
  const QModelIndex index = ItemAreaAt(KmlTreeView, pos);
  if (index.isValid()) {
    KmlTreeView->setCurrentIndex(index);
    TreeSelected = index;
  } else {
    KmlTreeView->clearSelection();
    KmlTreeView->setCurrentIndex(QModelIndex());
    TreeSelected = QPersistentModelIndex();
  }
}

void TKmlTreePane::KmlTreeViewChange(const QModelIndex& node) {
  TreeSelected = node;
  const TKmlItem* item = node.isValid() ? Data(KmlModel->NodeRef(node)) : nullptr;
  QString text;
  if (item != nullptr) {
    static const QString kBreak = QStringLiteral("\r\n");
    const TRegionalFormats formats = SystemRegionalFormats();
    text = QString::fromStdString(item->Snippet);
    if (!item->Description.empty()) {
      if (!text.isEmpty()) text += kBreak + kBreak;
      text += QString::fromStdString(item->Description);
    }
    const TKmlDateTime& t = item->Time;
    if (!text.isEmpty() && (t.TimeWhen.Exists || t.TimeBegin().Exists || t.TimeEnd().Exists))
      text += kBreak + kBreak;
    const std::pair<const char*, const TDateTimeZ*> times[] = {
        {"Time: ", &t.TimeWhen}, {"Time begin: ", &t.TimeBegin()}, {"Time end: ", &t.TimeEnd()}};
    for (const auto& [label, time] : times)
      if (time->Exists)
        text += QString::fromLatin1(label) +
                QString::fromStdString(FormatDisplayDateTime(*time, formats)) + kBreak;
  }
  if (!text.isEmpty())
    SetCmtText(text);
  else if (CmtTag() == 1)
    SetCmtPlaceholder();
}

void TKmlTreePane::KmlTreeViewCollapsing(const QModelIndex& node) {
  // The first top-level node stays open, so the document's first level is
  // always in sight.
  if (node == KmlModel->index(0, 0)) KmlTreeView->expand(node);
}

void TKmlTreePane::KmlOptionsBtClick() {
  if (TreeSelected.isValid()) {
    const QPoint centre = KmlOptionsBt->rect().center();
    PopupMenu(KmlTreePopup, KmlOptionsBt->mapToGlobal(centre));
  } else {
    Host_.Messages().ShowTaskMessage("", kSelectItemForMenu, "", IconInformation, ButtonOk);
  }
}

void TKmlTreePane::SetCmtPlaceholder() {
  CmtMemo->setPlainText("Additional information...");
  SetColor(CmtMemo, QPalette::Text, FormColors().Hint);
  CmtMemo->setProperty("tag", 0);
}

void TKmlTreePane::SetCmtText(const QString& text) {
  CmtMemo->setPlainText(text);
  SetColor(CmtMemo, QPalette::Text, FormColors().ListText);
  CmtMemo->setProperty("tag", 1);
}

int TKmlTreePane::CmtTag() const {
  return CmtMemo->property("tag").toInt();
}

void TKmlTreePane::ClearCmtText() {
  if (CmtTag() == 1) SetCmtPlaceholder();
}

void TKmlTreePane::ClearSelection() {
  TreeSelected = QPersistentModelIndex();
  SetCmtPlaceholder();
}

void TKmlTreePane::ClearTree() {
  // The view lets go of the tree before its records are released.
  UtilPanel->hide();
  ReleaseKmlTree();
  SetCmtPlaceholder();
  TreeSelected = QPersistentModelIndex();
}

void TKmlTreePane::ShowTree(std::unique_ptr<TKmlTree> tree, bool readWhole) {
  KmlModel->ReplaceTree(std::move(tree));
  if (readWhole && !KmlModel->Tree().Empty()) {
    KmlTreeView->expand(KmlModel->index(0, 0));
    UtilPanel->show();
  }
}

void TKmlTreePane::SetMenuEnabled(bool enabled) {
  KmlTreePopup->setEnabled(enabled);
}

bool TKmlTreePane::eventFilter(QObject* watched, QEvent* event) {
  // "*" on the tree: everything below its current node, as "Expand items"
  // does. Only a press meant for the tree itself counts.
  if (watched == KmlTreeView && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk &&
      QApplication::focusWidget() == KmlTreeView && KmlTreeView->currentIndex().isValid()) {
    ExpandBelow(KmlTreeView, KmlTreeView->currentIndex(), KmlModel->Tree().NodeCount(),
                Host_.Feedback());
    return true;
  }
  // "+" and Right that would open thousands of rows: laid out in one pass.
  if (watched == KmlTreeView && event->type() == QEvent::KeyPress &&
      QApplication::focusWidget() == KmlTreeView &&
      TakeBigExpansion(KmlTreeView, watched, event, Host_.Feedback()))
    return true;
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
    // The branch sign of a node that opens thousands of rows.
    if (TakeBigExpansion(KmlTreeView, watched, event, Host_.Feedback())) return true;
    // Beside the items (right of the caption) the press only clears the
    // selection; on the expand buttons and the items the view goes on.
    const QModelIndex index = KmlTreeView->indexAt(pos);
    if (index.isValid() && !TreeSelected.isValid() &&
        pos.x() >= KmlTreeView->visualRect(index).left())
      return true;
  }
  if (event->type() == QEvent::MouseButtonDblClick && watched == KmlTreeView->viewport() &&
      TakeBigExpansion(KmlTreeView, watched, event, Host_.Feedback()))
    return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace marovel
