// The item editor under the GPX lists: the fields of the current node of the
// active list, "Apply changes" and the two delete commands. It changes the
// workspace's lists and tells the lists pane through its signals what the
// views must show.
#pragma once

#include <QFrame>

#include "gpx/GpxItems.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace marovel {

class IPaneHost;
class TWorkspace;

class TItemEditor : public QFrame {
  Q_OBJECT
 public:
  // Edits the nodes of the workspace's lists.
  TItemEditor(QWidget* parent, IPaneHost& host, TWorkspace& workspace);

  QLabel* Label1 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* NameEdit = nullptr;
  QLineEdit* TimeEdit = nullptr;
  QLineEdit* DescEdit = nullptr;
  QLineEdit* CmtEdit = nullptr;
  QToolButton* TimeNowBt = nullptr;
  QToolButton* ClearTimeBt = nullptr;
  QToolButton* ClearDescBt = nullptr;
  QToolButton* ClearCmtBt = nullptr;
  QPushButton* ApplyItemBt = nullptr;
  QPushButton* DelItemBt = nullptr;
  QPushButton* DelAllItemsBt = nullptr;

  // The list shown is list, with no current node: the fields empty and off,
  // "Delete all items" on when the list has items.
  void ResetFor(TGpxListKind list);
  // The current node of the active list (a null node for none).
  void GpxTreeChange(const TGpxNodeRef& node);
  void EditKeyDown();
  void TimeNowBtClick();
  void ClearTimeBtClick();
  void ClearDescBtClick();
  void ClearCmtBtClick();
  void ApplyItemBtClick();
  void DelItemBtClick();
  void DelAllItemsBtClick();

 signals:
  // A record was changed (and is to be the current node when select).
  void NodeEdited(const TGpxNodeRef& record, bool select);
  // The node is to go, with its rows; the list's items are to go.
  void RemoveRequested(const TGpxNodeRef& node);
  void FreeRequested(TGpxListKind list);
  // Items were deleted from the lists.
  void ItemsRemoved();
  // The focus belongs on the active list.
  void ListFocusRequested();

 protected:
  // Sees the key presses of the four fields before they do.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeepFocusOff(QWidget* pressed, bool hadFocus);

  IPaneHost& Host_;
  TWorkspace& Workspace_;
  TGpxListKind List_ = TGpxListKind::Waypoints;
  TGpxNodeRef Current_;
};

}  // namespace marovel
