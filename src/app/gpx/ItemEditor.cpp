// The item editor under the GPX lists: the fields of the node selected in
// the active list, "Apply changes" and the two delete commands. The rules
// are the core's (ItemEditing); the window fills the fields, asks for
// confirmation and removes through the list models so the views follow.
#include <QDateTime>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "convert/RegionalFormats.h"
#include "gpx/GpxListModel.h"
#include "gpx/ItemEditing.h"
#include "shell/MainForm.h"

namespace marovel {

namespace {

// Sees the key presses of the four fields before they do.
class TEditKeyFilter : public QObject {
 public:
  TEditKeyFilter(TMainForm* form) : QObject(form), Form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) Form_->EditKeyDown();
    return QObject::eventFilter(watched, event);
  }

 private:
  TMainForm* Form_;
};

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

void TMainForm::CreateItemEditor() {
  for (QTreeView* tree : {WaypointsTree, RoutesTree, TracksTree})
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { GpxTreeChange(current); });
  auto* keys = new TEditKeyFilter(this);
  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) edit->installEventFilter(keys);
  connect(TimeNowBt, &QToolButton::clicked, this, &TMainForm::TimeNowBtClick);
  connect(ClearTimeBt, &QToolButton::clicked, this, &TMainForm::ClearTimeBtClick);
  connect(ClearDescBt, &QToolButton::clicked, this, &TMainForm::ClearDescBtClick);
  connect(ClearCmtBt, &QToolButton::clicked, this, &TMainForm::ClearCmtBtClick);
  connect(ApplyItemBt, &QPushButton::clicked, this, &TMainForm::ApplyItemBtClick);
  connect(DelItemBt, &QPushButton::clicked, this, &TMainForm::DelItemBtClick);
  connect(DelAllItemsBt, &QPushButton::clicked, this, &TMainForm::DelAllItemsBtClick);
}

void TMainForm::GpxTreeChange(const QModelIndex& node) {
  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) {
    edit->clear();
    edit->setEnabled(false);
  }
  for (QToolButton* button : {TimeNowBt, ClearTimeBt, ClearDescBt, ClearCmtBt})
    button->setEnabled(false);
  // The node is read as a node of the active list; a change reported by a
  // hidden list's tree offers nothing.
  TGpxListModel* model = ModelOf(GpxTree(ActiveList()));
  TItemFields fields;
  if (node.isValid() && node.model() == model)
    fields = ItemFields(GpxLists, model->NodeRef(node), SystemRegionalFormats());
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

void TMainForm::EditKeyDown() {
  ApplyItemBt->setEnabled(true);
}

void TMainForm::TimeNowBtClick() {
  const TTimeContext now = SystemTimeContext();
  TDateTimeZ time;
  time.DateTime = now.Now;
  time.TimeZone = static_cast<int16_t>(LocalUtcOffset());
  time.Exists = true;
  TimeEdit->setText(FromUtf8(FormatDisplayDateTime(time, SystemRegionalFormats())));
  ApplyItemBt->setEnabled(true);
}

void TMainForm::ClearTimeBtClick() {
  TimeEdit->clear();
  ApplyItemBt->setEnabled(true);
  TimeEdit->setFocus();
}

void TMainForm::ClearDescBtClick() {
  DescEdit->clear();
  ApplyItemBt->setEnabled(true);
  DescEdit->setFocus();
}

void TMainForm::ClearCmtBtClick() {
  CmtEdit->clear();
  ApplyItemBt->setEnabled(true);
  CmtEdit->setFocus();
}

void TMainForm::ApplyItemBtClick() {
  QTreeView* tree = GpxTree(ActiveList());
  TGpxListModel* model = ModelOf(tree);
  const TGpxNodeRef node = model->NodeRef(tree->currentIndex());
  const TItemEdits edits{NameEdit->text().toStdString(), TimeEdit->text().toStdString(),
                         DescEdit->text().toStdString(), CmtEdit->text().toStdString()};
  const TApplyOutcome outcome =
      ApplyItemEdits(GpxLists, node, edits, SystemRegionalFormats(), SystemTimeContext());
  if (!outcome.Record.IsNull()) {
    if (outcome.Renamed) NameEdit->setText(FromUtf8(outcome.Name));
    model->NodeChanged(outcome.Record);
    if (outcome.SelectRecord) {
      const QModelIndex index = model->IndexOf(outcome.Record);
      tree->expand(index);
      tree->setCurrentIndex(index);
    }
  }
  tree->setFocus();
  ApplyItemBt->setEnabled(false);
}

void TMainForm::DelItemBtClick() {
  if (!Confirmed(Messages(), kConfirmDeleteItem)) return;
  QTreeView* tree = GpxTree(ActiveList());
  TGpxListModel* model = ModelOf(tree);
  const TGpxNodeRef target = NodeToDelete(GpxLists, model->NodeRef(tree->currentIndex()));
  if (!target.IsNull()) {
    if (target.Level() > 0) {
      model->RemoveBelowItem(target);
    } else {
      const auto row = static_cast<size_t>(target.Item);
      switch (target.List) {
        case TGpxListKind::Waypoints:
          GpxLists.Waypoints.Remove(row);
          break;
        case TGpxListKind::Routes:
          GpxLists.Routes.Remove(row);
          break;
        case TGpxListKind::Tracks:
          GpxLists.Tracks.Remove(row);
          break;
      }
    }
  }
  RefreshListCounts();
}

void TMainForm::DelAllItemsBtClick() {
  if (!Confirmed(Messages(), kConfirmDeleteAllItems)) return;
  const TGpxListKind list = ActiveList();
  if (ListNodeCount(GpxLists, list) > kWaitPanelThreshold) {
    Feedback().ShowWaitPanel();
    Feedback().ProcessEvents();
  }
  QTreeView* tree = GpxTree(list);
  tree->clearSelection();
  tree->setCurrentIndex(QModelIndex());
  tree->setUpdatesEnabled(false);
  const TFreeWhich which[] = {TFreeWhich::Waypoints, TFreeWhich::Routes, TFreeWhich::Tracks};
  try {
    marovel::FreeGpxItems(GpxLists, which[static_cast<int>(list)]);
  } catch (...) {
    tree->setUpdatesEnabled(true);
    throw;
  }
  tree->setUpdatesEnabled(true);
  RefreshListCounts();
}

}  // namespace marovel
