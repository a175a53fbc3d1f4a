// The KML tree's behaviour in the window: which node the item commands work
// on, what the comment area shows for it, the first node that never
// collapses, and the options button.
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>

#include "common/TaskMessage.h"
#include "convert/RegionalFormats.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "shell/FormStyle.h"
#include "shell/PaneHost.h"

namespace marovel {

// TreeSelected is set here directly, since a press on the node that is already current makes Qt
// report no change. A press beside the items clears the highlight and the current index
// separately, as Qt keeps the two apart.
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

// Joins snippet, description and times, with a blank line only between parts that exist: snippet
// "A", description "B" and a begin time give "A", a blank line, "B", a blank line, then "Time
// begin: " and the time. Each time ends its own line. An invalid node, or an item with none of
// these, leaves the text empty.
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
    if (!text.isEmpty() && (t.TimeWhen.Exists || t.TimeBegin.Exists || t.TimeEnd.Exists))
      text += kBreak + kBreak;
    const std::pair<const char*, const TDateTimeZ*> times[] = {
        {"Time: ", &t.TimeWhen}, {"Time begin: ", &t.TimeBegin}, {"Time end: ", &t.TimeEnd}};
    for (const auto& [label, time] : times)
      if (time->Exists)
        text += QString::fromLatin1(label) +
                QString::fromStdString(FormatDisplayDateTime(*time, formats)) + kBreak;
  }
  // An empty text brings the placeholder back only from tag 1; at tag 0 it is already showing.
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
    // rect() is in the button's own coordinates, so the button itself must map the point to the
    // screen.
    const QPoint centre = KmlOptionsBt->rect().center();
    PopupMenu(KmlTreePopup, KmlOptionsBt->mapToGlobal(centre));
  } else {
    FHost.Messages().ShowTaskMessage("", kSelectItemForMenu, "", IconInformation, ButtonOk);
  }
}

void TKmlTreePane::SetCmtPlaceholder() {
  CmtMemo->setPlainText("Additional information...");
  SetColor(CmtMemo, QPalette::Text, QColor(0x80, 0x80, 0x80));
  CmtMemo->setProperty("tag", 0);
}

void TKmlTreePane::SetCmtText(const QString& text) {
  CmtMemo->setPlainText(text);
  SetColor(CmtMemo, QPalette::Text, Qt::black);
  CmtMemo->setProperty("tag", 1);
}

// Until one of the two setters has run, the property is missing and reads as 0, the same as the
// placeholder.
int TKmlTreePane::CmtTag() const {
  return CmtMemo->property("tag").toInt();
}

void TKmlTreePane::ClearCmtText() {
  if (CmtTag() == 1) SetCmtPlaceholder();
}

}  // namespace marovel
