// The About box: the program's icon, name and version, the maker's lines and
// buttons that open the maker's web pages. Where the desktop compositor can
// blur behind a window, its frame is glass; elsewhere it has a light look.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>

#include "platform/BlurBehind.h"

class QFrame;
class QLabel;
class QPushButton;

namespace marovel {

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  // How the box opens an address; its answer is ignored.
  using TOpenUrl = std::function<bool(const QString&)>;
  // blur: null for the system's.
  TAboutForm(QWidget* owner, TOpenUrl openUrl, IBlurBehind* blur = nullptr);

  QFrame* GoldPanel = nullptr;
  QLabel* IconImage = nullptr;
  QLabel* ProdNameLabel = nullptr;
  QLabel* QuonImage = nullptr;
  QLabel* QuonLabel = nullptr;
  QFrame* BakPanel = nullptr;
  QLabel* BakImage = nullptr;
  QLabel* InfoLabel = nullptr;
  QPushButton* HomeBt = nullptr;
  QPushButton* VideoBt = nullptr;
  QPushButton* ContactBt = nullptr;

  // The frame margins are glass (only with the compositor's blur).
  bool GlassFrame() const { return GlassFrame_; }

  void QuonLabelClick();
  void HomeBtClick();
  void VideoBtClick();
  void ContactBtClick();

  // A size-filling picture whose top-left pixel is corner and that fades to
  // base along its right and bottom edges.
  static QImage PaintGradient(const QSize& size, const QColor& corner, const QColor& base);

  // Window colours and the glass frame's margins.
  static const QColor FormColor;   // #493223
  static const QColor LightColor;  // #F0F0F0, without the compositor
  static constexpr int GlassLeft = 50, GlassRight = 50, GlassBottom = 25;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateComponents();
  void FormCreate();
  void FormShow();
  void Open(const char* address);

  TOpenUrl OpenUrl_;
  IBlurBehind& Blur_;
  bool GlassFrame_ = false;
};

}  // namespace marovel
