// The GPX lists pane: the three lists of what a save writes (TGpxLists), each
// in a tree on its own tab with its count in the tab's caption. It runs the
// conversions that fill the lists, from the KML tree's menu and from KML
// nodes dropped on a list.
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
class TKmlTreePane;

class TGpxListsPane : public QObject {
  Q_OBJECT
 public:
  // PageControl is built on panel; drops are taken from kmlPane's tree.
  TGpxListsPane(QWidget* panel, IPaneHost& host, const TKmlTreePane& kmlPane);
  ~TGpxListsPane() override;

  QTabWidget* PageControl = nullptr;
  QWidget* WaypointsTab = nullptr;
  QWidget* RoutesTab = nullptr;
  QWidget* TracksTab = nullptr;
  QTreeView* WaypointsTree = nullptr;
  QTreeView* RoutesTree = nullptr;
  QTreeView* TracksTree = nullptr;

  // The three GPX lists and their models in WaypointsTree, RoutesTree and
  // TracksTree.
  TGpxLists GpxLists;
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
  // whether the lists take it, and what a drop does.
  bool GpxTreetDragOver(const QObject* source);
  void GpxTreeDragDrop(const QObject* source);
  // A press beside the items of a list clears its selection.
  void GpxTreeMouseDown(QTreeView* tree, const QPoint& pos);
  // Releases the items of the three lists.
  void FreeGpxItems();

 signals:
  // The current node of one of the trees changed.
  void SelectionChanged(const QModelIndex& node);
  // The lists were counted: whether any of them has an item.
  void CountsChanged(bool hasItems);
  // The active list is shown afresh (a tab change or a new count).
  void ActiveListChanged(TGpxListKind list);
  // A press on one of the lists.
  void ListPressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs a command of the core: a conversion error or running out of memory
  // is shown as a message; answers the command's result, or Nothing.
  TFinishedOn RunConversion(const std::function<TFinishedOn(TConvertContext&)>& command);

  IPaneHost& FHost;
  const TKmlTreePane& FKmlPane;
  std::unique_ptr<TGpxListsObserver> FGpxObserver;
};

}  // namespace marovel
