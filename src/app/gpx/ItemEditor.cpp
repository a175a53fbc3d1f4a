// The item editor under the GPX lists: the fields of the node selected in
// the active list, "Apply changes" and the two delete commands. The rules
// are the core's (ItemEditing); the window fills the fields, asks for
// confirmation and removes through the list models so the views follow.
#include <QDateTime>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "convert/RegionalFormats.h"
#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditing.h"
#include "gpx/ItemEditorPane.h"
#include "gpx/TreeActions.h"
#include "shell/FormStyle.h"
#include "shell/PaneHost.h"

namespace marovel {

namespace {

TGpxListModel* ModelOf(QTreeView* tree) {
  return static_cast<TGpxListModel*>(tree->model());
}

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

bool Confirmed(ITaskMessages& messages, const char* instruction) {
  const int answer = messages.ShowTaskMessage(MessageCaption, instruction, "", IconQuestion,
                                              ButtonYes | ButtonNo | ButtonCancel);
  return answer != ResultNo && answer != ResultCancel;
}

}  // namespace

TItemEditor::TItemEditor(QWidget* parent, IPaneHost& host, TGpxListsPane& lists)
    : QFrame(parent), FHost(host), FLists(lists) {
  setObjectName("ItemsPanel");
  setFrameShape(QFrame::NoFrame);
  setFixedHeight(145);
  struct TField {
    const char* label;
    const char* labelName;
    QLabel** labelWidget;
    const char* edit;
    QLineEdit** editWidget;
    int y;
    int width;
  };
  const TField fields[] = {
      {"Name", "Label1", &Label1, "NameEdit", &NameEdit, 6, 240},
      {"Date/Time", "Label5", &Label5, "TimeEdit", &TimeEdit, 33, 181},
      {"Description", "Label2", &Label2, "DescEdit", &DescEdit, 60, 210},
      {"Comments", "Label3", &Label3, "CmtEdit", &CmtEdit, 87, 210},
  };
  for (const TField& f : fields) {
    // The labels end at x 74, 3 pixels lower than their edit.
    QLabel* label = MakeLabel(this, f.labelName, f.label);
    label->setGeometry(4, f.y + 3, 70, 15);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(f.edit);
    edit->setGeometry(80, f.y, f.width, 21);
    edit->setEnabled(false);
    SetColor(edit, QPalette::Base, ListColor);
    label->setBuddy(edit);  // screen readers name the field by its label
    edit->setAccessibleName(QString::fromLatin1(f.label));
    *f.labelWidget = label;
    *f.editWidget = edit;
  }
  TimeNowBt = MakeGlyphButton(this, "TimeNowBt", "timenow", "Set date/time to now",
                              QRect(267, 33, 23, 22), true);
  ClearTimeBt = MakeGlyphButton(this, "ClearTimeBt", "clear", "Clear date/time",
                                QRect(296, 33, 23, 22), true);
  ClearDescBt = MakeGlyphButton(this, "ClearDescBt", "clear", "Clear description",
                                QRect(296, 59, 23, 22), true);
  ClearCmtBt =
      MakeGlyphButton(this, "ClearCmtBt", "clear", "Clear comments", QRect(296, 86, 23, 22), true);
  ApplyItemBt =
      MakeButton<QPushButton>(this, "ApplyItemBt", "Apply changes", QRect(7, 115, 110, 25));
  DelItemBt =
      MakeButton<QPushButton>(this, "DelItemBt", "Delete this item", QRect(120, 115, 110, 25));
  DelAllItemsBt =
      MakeButton<QPushButton>(this, "DelAllItemsBt", "Delete all items", QRect(233, 115, 110, 25));
  for (QWidget* w : std::initializer_list<QWidget*>{TimeNowBt, ClearTimeBt, ClearDescBt, ClearCmtBt,
                                                    ApplyItemBt, DelItemBt, DelAllItemsBt})
    w->setEnabled(false);

  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) edit->installEventFilter(this);
  connect(TimeNowBt, &QToolButton::clicked, this, &TItemEditor::TimeNowBtClick);
  connect(ClearTimeBt, &QToolButton::clicked, this, &TItemEditor::ClearTimeBtClick);
  connect(ClearDescBt, &QToolButton::clicked, this, &TItemEditor::ClearDescBtClick);
  connect(ClearCmtBt, &QToolButton::clicked, this, &TItemEditor::ClearCmtBtClick);
  connect(ApplyItemBt, &QPushButton::clicked, this, &TItemEditor::ApplyItemBtClick);
  connect(DelItemBt, &QPushButton::clicked, this, &TItemEditor::DelItemBtClick);
  connect(DelAllItemsBt, &QPushButton::clicked, this, &TItemEditor::DelAllItemsBtClick);
}

bool TItemEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) EditKeyDown();
  return QFrame::eventFilter(watched, event);
}

void TItemEditor::ResetFor(TGpxListKind list) {
  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) {
    edit->clear();
    edit->setEnabled(false);
  }
  for (QToolButton* button : {ClearTimeBt, TimeNowBt, ClearDescBt, ClearCmtBt})
    button->setEnabled(false);
  DelAllItemsBt->setEnabled(TopLevelCount(FLists.GpxLists, list) > 0);
  ApplyItemBt->setEnabled(false);
  DelItemBt->setEnabled(false);
}

void TItemEditor::GpxTreeChange(const QModelIndex& node) {
  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) {
    edit->clear();
    edit->setEnabled(false);
  }
  for (QToolButton* button : {TimeNowBt, ClearTimeBt, ClearDescBt, ClearCmtBt})
    button->setEnabled(false);
  // The node is read as a node of the active list; a change reported by a
  // hidden list's tree offers nothing.
  TGpxListModel* model = ModelOf(FLists.GpxTree(FLists.ActiveList()));
  TItemFields fields;
  if (node.isValid() && node.model() == model)
    fields = ItemFields(FLists.GpxLists, model->NodeRef(node), SystemRegionalFormats());
  if (fields.HasName) {
    NameEdit->setEnabled(true);
    NameEdit->setText(FromUtf8(fields.Name));
  }
  if (fields.HasTime) {
    TimeEdit->setEnabled(true);
    TimeEdit->setText(FromUtf8(fields.Time));
    TimeNowBt->setEnabled(true);
    ClearTimeBt->setEnabled(true);
  }
  if (fields.HasDescCmt) {
    DescEdit->setEnabled(true);
    DescEdit->setText(FromUtf8(fields.Desc));
    ClearDescBt->setEnabled(true);
    CmtEdit->setEnabled(true);
    CmtEdit->setText(FromUtf8(fields.Cmt));
    ClearCmtBt->setEnabled(true);
  }
  DelItemBt->setEnabled(fields.CanDelete);
  ApplyItemBt->setEnabled(false);
}

void TItemEditor::EditKeyDown() {
  ApplyItemBt->setEnabled(true);
}

void TItemEditor::TimeNowBtClick() {
  const TTimeContext now = SystemTimeContext();
  TDateTimeZ time;
  time.DateTime = now.Now;
  time.TimeZone = static_cast<int16_t>(LocalUtcOffset());
  time.Exists = true;
  TimeEdit->setText(FromUtf8(FormatDisplayDateTime(time, SystemRegionalFormats())));
  ApplyItemBt->setEnabled(true);
}

void TItemEditor::ClearTimeBtClick() {
  TimeEdit->clear();
  ApplyItemBt->setEnabled(true);
  TimeEdit->setFocus();
}

void TItemEditor::ClearDescBtClick() {
  DescEdit->clear();
  ApplyItemBt->setEnabled(true);
  DescEdit->setFocus();
}

void TItemEditor::ClearCmtBtClick() {
  CmtEdit->clear();
  ApplyItemBt->setEnabled(true);
  CmtEdit->setFocus();
}

void TItemEditor::ApplyItemBtClick() {
  QTreeView* tree = FLists.GpxTree(FLists.ActiveList());
  TGpxListModel* model = ModelOf(tree);
  const TGpxNodeRef node = model->NodeRef(tree->currentIndex());
  const TItemEdits edits{NameEdit->text().toStdString(), TimeEdit->text().toStdString(),
                         DescEdit->text().toStdString(), CmtEdit->text().toStdString()};
  const TApplyOutcome outcome =
      ApplyItemEdits(FLists.GpxLists, node, edits, SystemRegionalFormats(), SystemTimeContext());
  if (!outcome.Record.IsNull()) {
    if (outcome.Renamed) NameEdit->setText(FromUtf8(outcome.Name));
    model->NodeChanged(outcome.Record);
    if (outcome.SelectRecord) {
      const QModelIndex index = model->IndexOf(outcome.Record);
      tree->expand(index);
      tree->setCurrentIndex(index);
    }
  }
  if (outcome.TimeKept) {
    // The rest is applied; the time stays as it was, and the text typed waits
    // in its field to be put right.
    TimeEdit->setText(FromUtf8(edits.Time));
    TimeEdit->setFocus();
    ApplyItemBt->setEnabled(true);
    FHost.Messages().ShowTaskMessage(MessageCaption, UnreadableTimeMessage(edits.Time),
                                     kDropMessageContent, IconInformation, ButtonOk);
    return;
  }
  tree->setFocus();
  ApplyItemBt->setEnabled(false);
}

// After a delete the button pressed is off (nothing is selected, or the list
// is empty): the focus goes to the list rather than on to the next button,
// where another Enter would delete more.
void TItemEditor::KeepFocusOff(QWidget* pressed, bool hadFocus) {
  if (hadFocus && !pressed->isEnabled()) FLists.GpxTree(FLists.ActiveList())->setFocus();
}

void TItemEditor::DelItemBtClick() {
  const bool hadFocus = DelItemBt->hasFocus();
  if (!Confirmed(FHost.Messages(), kConfirmDeleteItem)) return;
  QTreeView* tree = FLists.GpxTree(FLists.ActiveList());
  TGpxListModel* model = ModelOf(tree);
  const TGpxNodeRef target = NodeToDelete(FLists.GpxLists, model->NodeRef(tree->currentIndex()));
  if (!target.IsNull()) {
    if (target.Level() > 0) {
      model->RemoveBelowItem(target);
    } else {
      const auto row = static_cast<size_t>(target.Item);
      switch (target.List) {
        case TGpxListKind::Waypoints:
          FLists.GpxLists.Waypoints.Remove(row);
          break;
        case TGpxListKind::Routes:
          FLists.GpxLists.Routes.Remove(row);
          break;
        case TGpxListKind::Tracks:
          FLists.GpxLists.Tracks.Remove(row);
          break;
      }
    }
  }
  emit ItemsRemoved();
  KeepFocusOff(DelItemBt, hadFocus);
}

void TItemEditor::DelAllItemsBtClick() {
  const bool hadFocus = DelAllItemsBt->hasFocus();
  if (!Confirmed(FHost.Messages(), kConfirmDeleteAllItems)) return;
  const TGpxListKind list = FLists.ActiveList();
  if (ShowsWaitPanel(TWorkKind::Build, ListNodeCount(FLists.GpxLists, list))) {
    FHost.Feedback().ShowWaitPanel();
    FHost.Feedback().ProcessEvents();
  }
  QTreeView* tree = FLists.GpxTree(list);
  tree->clearSelection();
  tree->setCurrentIndex(QModelIndex());
  tree->setUpdatesEnabled(false);
  const TFreeWhich which[] = {TFreeWhich::Waypoints, TFreeWhich::Routes, TFreeWhich::Tracks};
  try {
    marovel::FreeGpxItems(FLists.GpxLists, which[static_cast<int>(list)]);
  } catch (...) {
    tree->setUpdatesEnabled(true);
    throw;
  }
  tree->setUpdatesEnabled(true);
  emit ItemsRemoved();
  KeepFocusOff(DelAllItemsBt, hadFocus);
}

}  // namespace marovel
