// Thin, non-copying item models over the three GPX lists of the core: each
// index names a node of one list's tree (an item, a route point, a segment, a
// track point or an attribute line), and the core answers captions, pictures
// and children on demand. A track of a million points costs the view nothing
// until it shows them.
//
// The models follow the lists through the lists' observer: the core's
// commands append and remove items and the views hear of it as rows inserted
// and removed. Changes below an item (a point removed by the editor) are
// announced through the model's own calls, which change the core record.
#pragma once

#include <QAbstractItemModel>
#include <array>
#include <memory>

#include "convert/DisplayDateTime.h"
#include "convert/Iso8601.h"
#include "gpx/GpxItems.h"

namespace marovel {

class TGpxListModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  TGpxListModel(TGpxLists& lists, TGpxListKind list, QObject* parent = nullptr);
  ~TGpxListModel() override;

  TGpxListKind List() const { return List_; }
  TGpxLists& Lists() { return Lists_; }

  // The regional formats of the "Time:" captions.
  void SetFormats(const TRegionalFormats& formats);

  // The node an index names (a null ref for the invalid index), and back.
  TGpxNodeRef NodeRef(const QModelIndex& index) const;
  QModelIndex IndexOf(const TGpxNodeRef& ref) const;

  // The captions of a node and of its attribute lines changed (after an edit
  // of the record).
  void NodeChanged(const TGpxNodeRef& ref);
  // Removes a route point, a segment or a track point from its record, with
  // its rows. Items go through the list (TGpxList::Remove).
  void RemoveBelowItem(const TGpxNodeRef& ref);

  // Called by TGpxListsObserver for this model's list.
  void BeginAppend(size_t first, size_t count);
  void EndAppend();
  void BeginRemove(size_t first, size_t count);
  void EndRemove();
  void Renamed(size_t row);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  class TRegistry;
  TGpxLists& Lists_;
  TGpxListKind List_;
  TRegionalFormats Formats_;
  std::unique_ptr<TRegistry> Registry_;
};

// Observer of the three lists that hands each change to the model of its
// list. Install with TGpxLists::SetObserver.
class TGpxListsObserver : public IGpxListObserver {
 public:
  explicit TGpxListsObserver(std::array<TGpxListModel*, 3> models) : Models_(models) {}
  void BeginAppend(TGpxListKind list, size_t first, size_t count) override;
  void EndAppend(TGpxListKind list) override;
  void BeginRemove(TGpxListKind list, size_t first, size_t count) override;
  void EndRemove(TGpxListKind list) override;
  void Renamed(TGpxListKind list, size_t row) override;

 private:
  TGpxListModel* Of(TGpxListKind list) const { return Models_[static_cast<size_t>(list)]; }
  std::array<TGpxListModel*, 3> Models_;
};

}  // namespace marovel
