/*
 * Translates between Qt's indexes and the refs of the workspace's tree. An index carries the
 * tree's 64-bit id of its row, which NodeRef turns back into a ref and IndexOf writes, so no
 * object per row is kept here. Since these ids mean something only in the current tree, a new tree
 * has to come in through ReplaceTree, whose reset invalidates the old indexes.
 */
#include "kml/KmlTreeModel.h"

#include <QString>
#include <limits>

#include "widgets/Images.h"

namespace marovel {

namespace {

// Qt counts rows in int, so larger counts stop at its maximum instead of turning negative in the
// cast.
int ToInt(size_t n) {
  return n > static_cast<size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                  : static_cast<int>(n);
}

}  // namespace

TKmlTreeModel::TKmlTreeModel(TWorkspace& workspace, QObject* parent)
    : QAbstractItemModel(parent), Workspace_(workspace) {}

TKmlTreeModel::~TKmlTreeModel() = default;

// The parameter takes over the previous tree, which therefore outlives the reset and its signals.
std::unique_ptr<TKmlTree> TKmlTreeModel::ReplaceTree(std::unique_ptr<TKmlTree> tree) {
  beginResetModel();
  tree = Workspace_.ReplaceTree(std::move(tree));
  endResetModel();
  return tree;
}

static_assert(sizeof(quintptr) >= sizeof(uint64_t), "row ids need 64 bits");

// An index of another model yields a null ref, as its id would be meaningless here.
TKmlNodeRef TKmlTreeModel::NodeRef(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return {};
  return Tree().FromId(static_cast<uint64_t>(index.internalId()));
}

QModelIndex TKmlTreeModel::IndexOf(TKmlNodeRef ref) const {
  if (ref.IsNull()) return {};
  return createIndex(ToInt(Row(ref)), 0, static_cast<quintptr>(Tree().ToId(ref)));
}

QModelIndex TKmlTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // Negative rows go first, because the casts to size_t below would make them huge.
  if (row < 0 || column != 0) return {};
  if (!parent.isValid()) {
    if (static_cast<size_t>(row) >= Tree().TopLevelCount()) return {};
    return createIndex(row, 0, static_cast<quintptr>(Tree().ToId(Tree().TopLevelRef(row))));
  }
  const TKmlNodeRef ref = NodeRef(parent);
  if (static_cast<size_t>(row) >= ChildCount(ref)) return {};
  return createIndex(row, 0, static_cast<quintptr>(Tree().ToId(Child(ref, row))));
}

QModelIndex TKmlTreeModel::parent(const QModelIndex& child) const {
  // A null ref from Parent becomes the invalid index, Qt's sign for a top-level row.
  return IndexOf(Parent(NodeRef(child)));
}

int TKmlTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only column 0 has children.
  if (parent.column() > 0) return 0;
  if (!parent.isValid()) return ToInt(Tree().TopLevelCount());
  return ToInt(ChildCount(NodeRef(parent)));
}

int TKmlTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool TKmlTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

QVariant TKmlTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TKmlNodeRef ref = NodeRef(index);
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(Caption(ref));
    case Qt::DecorationRole:
      return ItemImage(ImageIndex(ref));
    // An empty value leaves the view to its defaults for the other roles.
    default:
      return {};
  }
}

Qt::ItemFlags TKmlTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  // Said of the leaf lines, the view skips looking up whether each is
  // expanded: most of the rows of an open path.
  return NodeRef(index).IsLeaf() ? flags | Qt::ItemNeverHasChildren : flags;
}

}  // namespace marovel
