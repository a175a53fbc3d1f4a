#include "shell/AboutForm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <cmath>
#include <numbers>

#include "common/ProgramInfo.h"
#include "common/TaskMessage.h"
#include "links/LinkCommands.h"
#include "widgets/FormStyle.h"
#include "widgets/Images.h"

namespace marovel {

const QColor TAboutForm::FormColor(0x49, 0x32, 0x23);
const QColor TAboutForm::LightColor(0xF0, 0xF0, 0xF0);

namespace {

const QColor GoldColor(0x2D, 0x16, 0x00);
const QColor BakColor(0xAC, 0xA7, 0xA2);
const QColor CornerColor(0xF1, 0xF0, 0xEF);
const QColor GlowTextColor(0x01, 0x01, 0x01);
const QColor ButtonTextColor(0x4B, 0x4B, 0x4B);
// The light look's colours (without the compositor) and their dark partners
// under a dark palette: background, the texts on it, the information panel,
// its gradient's corner and its text.
struct TAboutColors {
  QColor Light, Text, Bak, Corner, Info;
};
TAboutColors AboutColors() {
  if (!DarkPalette())
    return {TAboutForm::LightColor, GlowTextColor, BakColor, CornerColor, Qt::black};
  return {QColor(0x2B, 0x2B, 0x2B), QColor(0xF0, 0xF0, 0xF0), QColor(0x4A, 0x46, 0x43),
          QColor(0x62, 0x5D, 0x58), Qt::white};
}

constexpr int ClientWidth = 400;
constexpr int ClientHeight = 235;
constexpr int BlurBandHeight = 50;

// The maker's two lines under the version.
const char* const kMakerLines[] = {"(c) Brelmont technologies", "All rights reserved."};

// A panel with a lowered inner bevel on its right and bottom edges only.
class TBevelPanel : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  }
};

// Labels keep their size, show "&" as it is and let the window show through.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(geometry);
  label->setFixedSize(geometry.size());
  label->setAutoFillBackground(false);
  return label;
}

QLabel* MakePicture(QWidget* parent, const char* name, const QRect& geometry,
                    const QString& image) {
  QLabel* picture = MakeLabel(parent, name, geometry);
  picture->setPixmap(NamedImage(image).pixmap(geometry.size()));
  return picture;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& image, const QString& hint, const QRect& geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  button->setIcon(NamedImage(image));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(hint);
  QFont font = DesignFont(QStringLiteral("Arial"), 8);
  font.setPixelSize(10);
  button->setFont(font);
  // Under a dark palette the desktop's dark button keeps its own light text.
  if (!DarkPalette()) SetColor(button, QPalette::ButtonText, ButtonTextColor);
  return button;
}

// Rounded to the nearest integer, halves to the even neighbour. The value
// comes out of cosines: within a hair of a half it is a half.
int RoundHalfToEven(double value) {
  const double below = std::floor(value);
  if (std::abs(value - below - 0.5) < 1e-9) {
    const auto whole = static_cast<long long>(below);
    return static_cast<int>(whole % 2 == 0 ? whole : whole + 1);
  }
  return static_cast<int>(std::lround(value));
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner, TOpenUrl openUrl, IBlurBehind* blur)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      OpenUrl_(std::move(openUrl)),
      Blur_(blur != nullptr ? *blur : SystemBlurBehind()) {
  // Glass needs a window that can be see-through; it is made so before it
  // exists.
  if (Blur_.Available()) setAttribute(Qt::WA_TranslucentBackground);
  CreateComponents();
  FormCreate();
}

void TAboutForm::CreateComponents() {
  setObjectName("AboutForm");
  setWindowTitle("About...");
  setFixedSize(ClientWidth, ClientHeight);
  QFont font = DesignFont(QStringLiteral("Tahoma"), 8);
  setFont(font);
  SetColor(this, QPalette::Window, FormColor);

  GoldPanel = new QFrame(this);
  GoldPanel->setObjectName("GoldPanel");
  GoldPanel->setFrameShape(QFrame::NoFrame);
  GoldPanel->setGeometry(0, 0, 12, ClientHeight);
  GoldPanel->setAutoFillBackground(true);
  SetColor(GoldPanel, QPalette::Window, GoldColor);

  IconImage = MakePicture(this, "IconImage", QRect(13, 15, 128, 128), "marovel");

  ProdNameLabel = MakeLabel(this, "ProdNameLabel", QRect(111, 6, 245, 45));
  ProdNameLabel->setAlignment(Qt::AlignCenter);
  QFont name = DesignFont(QStringLiteral("Arial"), 12);
  name.setBold(true);
  name.setItalic(true);
  ProdNameLabel->setFont(name);
  const TAboutColors colors = AboutColors();
  SetColor(ProdNameLabel, QPalette::WindowText, colors.Text);

  // The logo was designed at x 354: 48 pixels from there end at 402, two
  // pixels past the box's 400. It stands 4 pixels further left, with 2 to
  // spare: at 125 % or 150 % the box's edge and the picture's are rounded
  // apart, and a picture flush with the edge loses its last column.
  QuonImage = MakePicture(this, "QuonImage", QRect(350, 6, 48, 30), "maker");

  QuonLabel = MakeLabel(this, "QuonLabel", QRect(14, 216, 130, 20));
  QuonLabel->setAlignment(Qt::AlignCenter);
  QuonLabel->setCursor(Qt::PointingHandCursor);
  SetColor(QuonLabel, QPalette::WindowText, colors.Text);
  QuonLabel->installEventFilter(this);

  BakPanel = new TBevelPanel(this);
  BakPanel->setObjectName("BakPanel");
  BakPanel->setFrameShape(QFrame::NoFrame);
  BakPanel->setGeometry(150, 60, 250, 175);
  BakPanel->setAutoFillBackground(true);
  SetColor(BakPanel, QPalette::Window, colors.Bak);

  BakImage = MakeLabel(BakPanel, "BakImage", QRect(2, 2, 200, 100));

  InfoLabel = MakeLabel(BakPanel, "InfoLabel", QRect(15, 7, 220, 70));
  InfoLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  InfoLabel->setWordWrap(true);
  SetColor(InfoLabel, QPalette::WindowText, colors.Info);

  HomeBt = MakeButton(BakPanel, "HomeBt", "Home", "home", QString(), QRect(9, 79, 90, 25));
  VideoBt = MakeButton(BakPanel, "VideoBt", "Video", "video", QString(), QRect(105, 79, 90, 25));
  ContactBt =
      MakeButton(BakPanel, "ContactBt", QString(), "contact", QString(), QRect(201, 79, 40, 25));
  connect(HomeBt, &QPushButton::clicked, this, &TAboutForm::HomeBtClick);
  connect(VideoBt, &QPushButton::clicked, this, &TAboutForm::VideoBtClick);
  connect(ContactBt, &QPushButton::clicked, this, &TAboutForm::ContactBtClick);
}

void TAboutForm::FormCreate() {
  ProdNameLabel->setText(QStringLiteral("  ") + QString::fromUtf8(MessageCaption) +
                         QStringLiteral("  "));
  QuonLabel->setText(QStringLiteral("  ") + QString::fromUtf8(ProdUrl).mid(7) +
                     QStringLiteral("  "));
  InfoLabel->setText(QStringLiteral("version %1 (build %2)\n\n%3\n%4")
                         .arg(kProgramVersion, kProgramBuild, kMakerLines[0], kMakerLines[1]));
  HomeBt->setToolTip("Visit our home page");
  VideoBt->setToolTip("View our demonstration video");
  ContactBt->setToolTip("Send us your comments or suggestions");
  // The button shows only a picture: screen readers say its hint.
  ContactBt->setAccessibleName(ContactBt->toolTip());
}

void TAboutForm::FormShow() {
  const QRegion band(GlassLeft, 0, width() - GlassLeft - GlassRight, BlurBandHeight);
  if (!Blur_.Available()) {
    SetColor(this, QPalette::Window, AboutColors().Light);
    GlassFrame_ = false;
    GoldPanel->hide();
  } else {
    Blur_.EnableBlurBehind(this, band);
    Blur_.ExtendFrame(this, QMargins(GlassLeft, 0, GlassRight, GlassBottom));
    GlassFrame_ = true;
  }
  const TAboutColors colors = AboutColors();
  BakImage->setPixmap(
      QPixmap::fromImage(PaintGradient(BakImage->size(), colors.Corner, colors.Bak)));
}

QImage TAboutForm::PaintGradient(const QSize& size, const QColor& corner, const QColor& base) {
  QImage image(size, QImage::Format_RGB888);
  image.fill(base);
  const int w = size.width(), h = size.height();
  const int c[3] = {corner.red(), corner.green(), corner.blue()};
  const int b[3] = {base.red(), base.green(), base.blue()};
  for (int y = 0; y < h; ++y) {
    uchar* line = image.scanLine(y);
    const double fy = std::cos(y * std::numbers::pi / 2 / h);
    for (int x = 0; x < w; ++x) {
      const double f = std::cos(x * std::numbers::pi / 2 / w) * fy;
      for (int i = 0; i < 3; ++i)
        line[3 * x + i] = static_cast<uchar>(RoundHalfToEven(b[i] + f * (c[i] - b[i])));
    }
  }
  return image;
}

void TAboutForm::showEvent(QShowEvent* event) {
  // Centred on the screen, not on the owner.
  if (QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  FormShow();
  QDialog::showEvent(event);
}

void TAboutForm::paintEvent(QPaintEvent* event) {
  if (!GlassFrame_) {
    QDialog::paintEvent(event);
    return;
  }
  // The frame margins stay clear for the compositor's glass.
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.fillRect(GlassLeft, 0, width() - GlassLeft - GlassRight, height() - GlassBottom,
                   FormColor);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QuonLabel && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        QuonLabel->rect().contains(mouse->position().toPoint()))
      QuonLabelClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutForm::Open(const char* address) {
  // The clicked control repaints before the browser is looked for.
  QCoreApplication::processEvents();
  if (OpenUrl_) OpenUrl_(QString::fromUtf8(address));
}

void TAboutForm::QuonLabelClick() {
  Open(ProdUrl);
}

void TAboutForm::HomeBtClick() {
  Open(HomeUrl);
}

void TAboutForm::VideoBtClick() {
  Open(Video);
}

void TAboutForm::ContactBtClick() {
  Open(HomeContact);
}

}  // namespace marovel
