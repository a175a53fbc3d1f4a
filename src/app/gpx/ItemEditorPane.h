// The item editor under the GPX lists: the fields of the node selected in
// the active list, "Apply changes" and the two delete commands.
#pragma once

#include <QFrame>

#include "gpx/GpxItems.h"

class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QToolButton;

namespace marovel {

class IPaneHost;
class TGpxListsPane;

class TItemEditor : public QFrame {
  Q_OBJECT
 public:
  // Edits the nodes of lists' trees; deletes report through ItemsRemoved.
  TItemEditor(QWidget* parent, IPaneHost& host, TGpxListsPane& lists);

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

  // Nothing to edit: the fields empty and off, "Delete all items" on when
  // the list has items.
  void ResetFor(TGpxListKind list);
  void GpxTreeChange(const QModelIndex& node);
  void EditKeyDown();
  void TimeNowBtClick();
  void ClearTimeBtClick();
  void ClearDescBtClick();
  void ClearCmtBtClick();
  void ApplyItemBtClick();
  void DelItemBtClick();
  void DelAllItemsBtClick();

 signals:
  // Items were deleted from the lists.
  void ItemsRemoved();

 protected:
  // Sees the key presses of the four fields before they do.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeepFocusOff(QWidget* pressed, bool hadFocus);

  IPaneHost& FHost;
  TGpxListsPane& FLists;
};

}  // namespace marovel
