#include "shell/HelpPanel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "links/LinkCommands.h"
#include "shell/FormStyle.h"
#include "shell/Images.h"

namespace marovel {

THelpPanel::THelpPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("HelpPanel");
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAutoFillBackground(true);
  resize(230, 130);
  HelpImage = MakeLabel(this, "HelpImage", QString());
  HelpImage->setGeometry(2, 2, 32, 32);
  HelpImage->setPixmap(NamedImage("help").pixmap(32, 32));
  HelpLabel = MakeLabel(this, "HelpLabel",
                        "Open your KMZ or KML file, drag-and-drop or right-click to add single "
                        "waypoints, routes (folders containing waypoints) and tracks to the right "
                        "list, then edit and save your new GPX file.");
  HelpLabel->setGeometry(14, 24, 201, 75);
  HelpLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  HelpLabel->setWordWrap(true);
  SetColor(HelpLabel, QPalette::WindowText, QColor(0x00, 0x00, 0x80));
  Label4 = MakeLabel(this, "Label4", "[F1]");
  Label4->setToolTip("Press <F1> key to open this help again...");
  Label4->adjustSize();
  Label4->move(205, 6);
  SetColor(Label4, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  VideoLabel = MakeLabel(this, "VideoLabel", "<  watch a demonstration video  >");
  VideoLabel->setAlignment(Qt::AlignCenter);
  VideoLabel->setCursor(Qt::PointingHandCursor);
  QFont link = VideoLabel->font();
  link.setUnderline(true);
  VideoLabel->setFont(link);
  // The substitute fonts run wider than the designed one: the link grows
  // about its centre rather than losing its angle brackets.
  const int linkWidth =
      qMax(170, VideoLabel->fontMetrics().horizontalAdvance(VideoLabel->text()) + 4);
  VideoLabel->setGeometry((width() - linkWidth) / 2, 105, linkWidth, 13);
  SetColor(VideoLabel, QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(HelpImage),
                     static_cast<QWidget*>(HelpLabel), static_cast<QWidget*>(Label4),
                     static_cast<QWidget*>(VideoLabel)})
    w->installEventFilter(this);
}

void THelpPanel::HelpClick() {
  hide();
}

void THelpPanel::VideoLabelClick() {
  if (*Video != '\0') emit OpenAddress(QString::fromUtf8(Video));
}

// A click on the panel, its picture, its text or "[F1]" hides the help; a
// click on the link label opens the video and leaves the help shown.
bool THelpPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
    return QFrame::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
    if (watched == VideoLabel)
      VideoLabelClick();
    else
      HelpClick();
  }
  return true;
}

}  // namespace marovel
