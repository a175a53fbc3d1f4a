// The help panel over the KML tree: how to begin, the "[F1]" reminder and the
// link to the demonstration video. A click on it hides it; a click on the
// link asks for the video's address to be opened and leaves it shown.
#pragma once

#include <QFrame>

class QLabel;

namespace marovel {

class THelpPanel : public QFrame {
  Q_OBJECT
 public:
  explicit THelpPanel(QWidget* parent);

  QLabel* HelpImage = nullptr;
  QLabel* HelpLabel = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* VideoLabel = nullptr;

 public slots:
  void HelpClick();
  void VideoLabelClick();

 signals:
  void OpenAddress(const QString& address);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace marovel
