// The GPX lists pane: the workspace's three lists, each in a tree on its own
// tab with its count in the tab's caption. It runs the conversions that fill
// the lists, from the KML tree's menu and from KML nodes dropped on a list,
// and keeps its views in step with what the item editor changes.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "gpx/ConvertCommands.h"
#include "gpx/GpxItems.h"
#include "gpx/TreeActions.h"

class QModelIndex;
class QPoint;
class QTabWidget;
class QTreeView;
class QWidget;

namespace marovel {

class IPaneHost;
class TGpxListModel;
class TGpxListsObserver;
class TWorkspace;

class TGpxListsPane : public QObject {
  Q_OBJECT
 public:
  // PageControl is built on panel; the lists shown are the workspace's.
  TGpxListsPane(QWidget* panel, IPaneHost& host, TWorkspace& workspace);
  ~TGpxListsPane() override;

  QTabWidget* PageControl = nullptr;
  QWidget* WaypointsTab = nullptr;
  QWidget* RoutesTab = nullptr;
  QWidget* TracksTab = nullptr;
  QTreeView* WaypointsTree = nullptr;
  QTreeView* RoutesTree = nullptr;
  QTreeView* TracksTree = nullptr;

  // The models of the lists in WaypointsTree, RoutesTree and TracksTree.
  TGpxListModel* WaypointsModel = nullptr;
  TGpxListModel* RoutesModel = nullptr;
  TGpxListModel* TracksModel = nullptr;
  // The tree of a list, and the list of the active tab.
  QTreeView* GpxTree(TGpxListKind list) const;
  TGpxListKind ActiveList() const;

  // Tab captions with their counts, CountsChanged, then PageControlChange.
  void RefreshListCounts();
  // The active list shown afresh: ActiveListChanged, nothing selected.
  void PageControlChange();

  // Runs an adding entry of the KML tree's menu on the node.
  void AddFromTree(const TTreeActionInfo& info, TKmlNodeRef node);
  // After a conversion: the tab of the filled list active, its new items in
  // view, the counts refreshed.
  void FinishConversion(TFinishedOn list);
  // Drags over the lists, and drops on them, from the source of the drag:
  // whether the lists take it (the current node of a view over the KML
  // tree that they accept), and what a drop does.
  bool GpxTreetDragOver(const QObject* source);
  void GpxTreeDragDrop(const QObject* source);
  // A press beside the items of a list clears its selection.
  void GpxTreeMouseDown(QTreeView* tree, const QPoint& pos);
  // Releases the items of the three lists.
  void FreeGpxItems();

  // What the item editor changed: a record's captions (and the record made
  // the current node when select), a node removed with its rows, a list
  // emptied; the focus put on the active list.
  void ShowEdited(const TGpxNodeRef& record, bool select);
  void RemoveNode(const TGpxNodeRef& node);
  void FreeList(TGpxListKind list);
  void FocusActiveList();

 signals:
  // The current node of the active list changed (a null node for none).
  void CurrentNodeChanged(const TGpxNodeRef& node);
  // The lists were counted: whether any of them has an item.
  void CountsChanged(bool hasItems);
  // The active list is shown afresh (a tab change or a new count).
  void ActiveListChanged(TGpxListKind list);
  // A press on one of the lists.
  void ListPressed();
  // The Delete key on one of the lists, which has the focus.
  void DeletePressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TGpxListModel* ActiveModel() const;
  // Removes the node's rows with the node (an item through its list).
  void RemoveRows(const TGpxNodeRef& node);
  // Runs a conversion on the workspace, FinishConversion, then shows its
  // notices: the items it added are on screen before them.
  void RunConversion(const std::function<TFinishedOn(TConvertContext&)>& command);

  IPaneHost& Host_;
  TWorkspace& Workspace_;
  std::unique_ptr<TGpxListsObserver> GpxObserver_;
};

}  // namespace marovel
