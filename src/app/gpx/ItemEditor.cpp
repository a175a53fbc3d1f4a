// The item editor under the GPX lists: the fields of the node selected in
// the active list, "Apply changes" and the two delete commands. The rules
// are the core's (ItemEditing); the editor fills the fields and asks for
// confirmation, and the lists pane removes through its list models so that
// the views follow.
#include "gpx/ItemEditor.h"

#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "convert/RegionalFormats.h"
#include "gpx/ItemEditing.h"
#include "gpx/TreeActions.h"
#include "widgets/FormStyle.h"
#include "widgets/PaneHost.h"
#include "workspace/Workspace.h"

namespace marovel {

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

bool Confirmed(ITaskMessages& messages, const char* instruction) {
  const int answer = messages.ShowTaskMessage(MessageCaption, instruction, "", IconQuestion,
                                              ButtonYes | ButtonNo | ButtonCancel);
  return answer != ResultNo && answer != ResultCancel;
}

}  // namespace

TItemEditor::TItemEditor(QWidget* parent, IPaneHost& host, TWorkspace& workspace)
    : QFrame(parent), Host_(host), Workspace_(workspace) {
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
    SetColors(edit, QPalette::Base, FormColors().List, QPalette::Text, FormColors().ListText);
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

  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, &TItemEditor::EditKeyDown);
  }
  connect(TimeNowBt, &QToolButton::clicked, this, &TItemEditor::TimeNowBtClick);
  connect(ClearTimeBt, &QToolButton::clicked, this, &TItemEditor::ClearTimeBtClick);
  connect(ClearDescBt, &QToolButton::clicked, this, &TItemEditor::ClearDescBtClick);
  connect(ClearCmtBt, &QToolButton::clicked, this, &TItemEditor::ClearCmtBtClick);
  connect(ApplyItemBt, &QPushButton::clicked, this, &TItemEditor::ApplyItemBtClick);
  connect(DelItemBt, &QPushButton::clicked, this, &TItemEditor::DelItemBtClick);
  connect(DelAllItemsBt, &QPushButton::clicked, this, &TItemEditor::DelAllItemsBtClick);
}

// Enter in a field applies what it holds. Only typing that changes a field
// (textEdited) counts as an edit: Tab, the arrows and the other keys that
// move through the fields leave "Apply changes" as it was.
bool TItemEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (ApplyItemBt->isEnabled()) ApplyItemBtClick();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void TItemEditor::ResetFor(TGpxListKind list) {
  List_ = list;
  Current_ = TGpxNodeRef();
  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) {
    edit->clear();
    edit->setEnabled(false);
  }
  for (QToolButton* button : {ClearTimeBt, TimeNowBt, ClearDescBt, ClearCmtBt})
    button->setEnabled(false);
  DelAllItemsBt->setEnabled(TopLevelCount(Workspace_.Lists, list) > 0);
  ApplyItemBt->setEnabled(false);
  DelItemBt->setEnabled(false);
}

void TItemEditor::GpxTreeChange(const TGpxNodeRef& node) {
  Current_ = node;
  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) {
    edit->clear();
    edit->setEnabled(false);
  }
  for (QToolButton* button : {TimeNowBt, ClearTimeBt, ClearDescBt, ClearCmtBt})
    button->setEnabled(false);
  TItemFields fields;
  if (!node.IsNull()) fields = ItemFields(Workspace_.Lists, node, SystemRegionalFormats());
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
  const TItemEdits edits{NameEdit->text().toStdString(), TimeEdit->text().toStdString(),
                         DescEdit->text().toStdString(), CmtEdit->text().toStdString()};
  const TApplyOutcome outcome = ApplyItemEdits(Workspace_.Lists, Current_, edits,
                                               SystemRegionalFormats(), SystemTimeContext());
  if (!outcome.Record.IsNull()) {
    if (outcome.Renamed) NameEdit->setText(FromUtf8(outcome.Name));
    emit NodeEdited(outcome.Record, outcome.SelectRecord);
  }
  if (outcome.TimeKept) {
    // The rest is applied; the time stays as it was, and the text typed waits
    // in its field to be put right.
    TimeEdit->setText(FromUtf8(edits.Time));
    TimeEdit->setFocus();
    ApplyItemBt->setEnabled(true);
    Host_.Messages().ShowTaskMessage(MessageCaption, UnreadableTimeMessage(edits.Time),
                                     kDropMessageContent, IconInformation, ButtonOk);
    return;
  }
  emit ListFocusRequested();
  ApplyItemBt->setEnabled(false);
}

// After a delete the button pressed is off (nothing is selected, or the list
// is empty): the focus goes to the list rather than on to the next button,
// where another Enter would delete more.
void TItemEditor::KeepFocusOff(QWidget* pressed, bool hadFocus) {
  if (hadFocus && !pressed->isEnabled()) emit ListFocusRequested();
}

void TItemEditor::DelItemBtClick() {
  const bool hadFocus = DelItemBt->hasFocus();
  if (!Confirmed(Host_.Messages(), kConfirmDeleteItem)) return;
  const TGpxNodeRef target = NodeToDelete(Workspace_.Lists, Current_);
  if (!target.IsNull()) emit RemoveRequested(target);
  emit ItemsRemoved();
  KeepFocusOff(DelItemBt, hadFocus);
}

void TItemEditor::DelAllItemsBtClick() {
  const bool hadFocus = DelAllItemsBt->hasFocus();
  if (!Confirmed(Host_.Messages(), kConfirmDeleteAllItems)) return;
  if (ShowsWaitPanel(TWorkKind::Build, ListNodeCount(Workspace_.Lists, List_))) {
    Host_.Feedback().ShowWaitPanel();
    Host_.Feedback().ProcessEvents();
  }
  emit FreeRequested(List_);
  emit ItemsRemoved();
  KeepFocusOff(DelAllItemsBt, hadFocus);
}

}  // namespace marovel
