// The preview pane: the map of the selected shape over its profile and the
// profile's figures, written as labels a screen reader reads. Its context
// menu copies the picture to the clipboard or saves it as PNG.
//
// The pane draws what it is given (ShowShape); TPreviewSource decides what
// that is and prepares it through Jobs().
#pragma once

#include <QFrame>
#include <QImage>
#include <memory>

#include "preview/PreparedShape.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;

namespace marovel {

class TMapCanvas;
class TPreviewJobs;
class TProfileCanvas;

class TPreviewPane : public QFrame {
  Q_OBJECT
 public:
  explicit TPreviewPane(QWidget* parent);
  ~TPreviewPane() override;

  TMapCanvas* Map = nullptr;
  TProfileCanvas* Profile = nullptr;
  QCheckBox* ByTimeBox = nullptr;
  QWidget* FiguresPanel = nullptr;
  QLabel* DistanceLabel = nullptr;
  QLabel* AscentLabel = nullptr;
  QLabel* DescentLabel = nullptr;
  QLabel* DurationLabel = nullptr;
  QLabel* SpeedLabel = nullptr;
  QMenu* PreviewPopup = nullptr;
  QAction* CopyPictureBt = nullptr;
  QAction* SavePictureBt = nullptr;

  TPreviewJobs& Jobs() { return *Jobs_; }
  // The shape shown (null before the first).
  const std::shared_ptr<const TPreparedShape>& Shape() const { return Shape_; }
  void ShowShape(std::shared_ptr<const TPreparedShape> shape);

  // The pane as a picture, at the screen's density.
  QImage Picture();
  void CopyPicture();
  void SavePicture();

 signals:
  // A prepared shape is shown.
  void ShapeShown();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFigures();

  TPreviewJobs* Jobs_ = nullptr;
  std::shared_ptr<const TPreparedShape> Shape_;
};

}  // namespace marovel
