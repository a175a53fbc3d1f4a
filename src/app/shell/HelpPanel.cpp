#include "shell/HelpPanel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "links/LinkCommands.h"
#include "widgets/FormStyle.h"
#include "widgets/Images.h"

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
  const TFormColors colors = FormColors();
  SetColor(HelpLabel, QPalette::WindowText, colors.HelpText);
  Label4 = MakeLabel(this, "Label4", "[F1]");
  Label4->setToolTip("Press <F1> key to open this help again...");
  Label4->adjustSize();
  Label4->move(205, 6);
  SetColor(Label4, QPalette::WindowText, colors.Hint);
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
  SetColor(VideoLabel, QPalette::WindowText, colors.Link);
  // Reached with Tab and opened with Enter or Space, like a link.
  VideoLabel->setFocusPolicy(Qt::TabFocus);
  VideoLabel->setAccessibleName(VideoLabel->text());
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(HelpImage),
                     static_cast<QWidget*>(HelpLabel), static_cast<QWidget*>(Label4),
                     static_cast<QWidget*>(VideoLabel)})
    w->installEventFilter(this);
}

void THelpPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  // The link draws no focus of its own; the panel frames it behind it.
  if (!VideoLabel->hasFocus()) return;
  QPainter painter(this);
  QStyleOptionFocusRect focus;
  focus.initFrom(VideoLabel);
  focus.rect = VideoLabel->geometry().adjusted(-2, -1, 2, 1);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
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
  if (watched == VideoLabel) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
          VideoLabelClick();
          return true;
        }
        return false;
      }
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        update();  // the focus frame around the link
        return false;
      default:
        break;
    }
  }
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
