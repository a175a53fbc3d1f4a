// What the preview shows and when: the node selected in the KML tree, or the
// node selected in the active GPX list while the lists have the focus (the
// last of the two that had the focus decides, so that working in the preview
// itself changes nothing). The "Preview" command shows and hides the pane,
// whose state and height are remembered (TPreviewSettings).
//
// A KML node is gathered away from the window's thread straight from the
// tree: before the tree is replaced, the running job is dropped and waited
// for. A GPX record is copied first (the item editor changes records in
// place), and the copy is gathered.
#pragma once

#include <QObject>
#include <cstdint>
#include <tuple>

#include "preview/PreviewSettings.h"

class QAction;
class QSplitter;

namespace marovel {

class TGpxListsPane;
class TKmlTreePane;
class TPreviewPane;
class TWorkspace;

class TPreviewSource : public QObject {
  Q_OBJECT
 public:
  // The pane is the second widget of the splitter; toggle is the checkable
  // "Preview" command.
  TPreviewSource(QSplitter* splitter, TPreviewPane* pane, QAction* toggle, TKmlTreePane* kml,
                 TGpxListsPane* lists, TWorkspace& workspace);

  enum class TSide : uint8_t { Kml, Gpx };
  TSide Side() const { return Side_; }

  // Shows what is selected now (prepares it unless it is shown already or
  // being prepared); force prepares it again (its records changed).
  void Update(bool force = false);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Toggle(bool shown);
  void FocusChanged(QWidget* now);
  void ScheduleRefresh();
  // The map tiles as the settings say (built with them only), and the
  // dialog that sets their server's address.
  void ApplyTiles();
  void AskTileAddress();

  QSplitter* Splitter_;
  TPreviewPane* Pane_;
  QAction* Toggle_;
  TKmlTreePane* Kml_;
  TGpxListsPane* Lists_;
  TWorkspace& Workspace_;
  TPreviewSettings Settings_;
  class TTileFetcher* Tiles_ = nullptr;
  TSide Side_ = TSide::Kml;
  // What was last asked for: the side, then the KML row's id or the GPX
  // node's list, item, sub-node and point.
  using TKey = std::tuple<int, uint64_t, int64_t, int64_t, int64_t>;
  TKey Key_{-1, 0, 0, 0, 0};
  bool HeightApplied_ = false;
  bool RefreshPending_ = false;
};

}  // namespace marovel
