// A thin, non-copying item model over the workspace's KML tree: every index
// names a row of the tree (a stored node, a path point or a leaf line), and
// the tree answers captions, pictures and children on demand. A tree of
// millions of nodes costs the view nothing until it shows them.
#pragma once

#include <QAbstractItemModel>
#include <memory>

#include "kml/KmlTree.h"
#include "workspace/Workspace.h"

namespace marovel {

class TKmlTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TKmlTreeModel(TWorkspace& workspace, QObject* parent = nullptr);
  ~TKmlTreeModel() override;

  // The tree shown: the workspace's.
  TKmlTree& Tree() { return Workspace_.Tree(); }
  const TKmlTree& Tree() const { return Workspace_.Tree(); }

  // Puts another tree into the workspace and shows it in one step (the view
  // repaints once); the previous one is handed back to the caller, who
  // releases it.
  std::unique_ptr<TKmlTree> ReplaceTree(std::unique_ptr<TKmlTree> tree);

  // The row an index names (a null ref for the invalid index).
  TKmlNodeRef NodeRef(const QModelIndex& index) const;
  QModelIndex IndexOf(TKmlNodeRef ref) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  TWorkspace& Workspace_;
};

}  // namespace marovel
