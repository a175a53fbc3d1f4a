/*
 * Puts the map, the profile and a grid of figures in one column and fills them from a single
 * prepared shape. The shape comes in through ShowShape, which the jobs' Ready signal calls; both
 * canvases get the same shared object, so a point index sent from one by the hover signals means
 * the same point in the other. ShowFigures then hides the parts that the shape has no data for.
 * The pictures are taken from the pane as it stands, through the context menu's two actions.
 */
#include "preview/PreviewPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "common/TaskMessage.h"
#include "preview/MapCanvas.h"
#include "preview/PreviewJobs.h"
#include "preview/ProfileCanvas.h"
#include "widgets/MessageDialogs.h"

namespace marovel {
namespace {

QString Text(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* Figure(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TPreviewPane::TPreviewPane(QWidget* parent) : QFrame(parent), Jobs_(new TPreviewJobs(this)) {
  setObjectName("PreviewPane");
  setAccessibleName(QStringLiteral("Preview"));
  setFrameShape(QFrame::StyledPanel);
  setMinimumHeight(100);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  Map = new TMapCanvas(this);
  Profile = new TProfileCanvas(this);
  // The stretch factors share the height left by the figures: 400 pixels go about 300 to the map
  // and 100 to the profile. While the profile is hidden the map takes its part too.
  column->addWidget(Map, 3);
  column->addWidget(Profile, 1);

  FiguresPanel = new QWidget(this);
  FiguresPanel->setObjectName("FiguresPanel");
  FiguresPanel->setAutoFillBackground(true);
  FiguresPanel->setBackgroundRole(QPalette::Base);
  auto* grid = new QGridLayout(FiguresPanel);
  grid->setContentsMargins(4, 1, 4, 1);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(0);
  DistanceLabel = Figure(FiguresPanel, "DistanceLabel");
  AscentLabel = Figure(FiguresPanel, "AscentLabel");
  DescentLabel = Figure(FiguresPanel, "DescentLabel");
  DurationLabel = Figure(FiguresPanel, "DurationLabel");
  SpeedLabel = Figure(FiguresPanel, "SpeedLabel");
  grid->addWidget(DistanceLabel, 0, 0);
  grid->addWidget(AscentLabel, 0, 1);
  grid->addWidget(DescentLabel, 0, 2);
  grid->addWidget(DurationLabel, 1, 0);
  grid->addWidget(SpeedLabel, 1, 1, 1, 2);
  // The profile's axis, in the profile's top-right corner.
  ByTimeBox = new QCheckBox(QStringLiteral("Against time"), Profile);
  ByTimeBox->setObjectName("ByTimeBox");
  ByTimeBox->setAutoFillBackground(true);
  ByTimeBox->setBackgroundRole(QPalette::Base);
  // The box is a child of the profile outside any layout, so eventFilter must place it whenever
  // the profile's size changes.
  Profile->installEventFilter(this);
  column->addWidget(FiguresPanel, 0);

  PreviewPopup = new QMenu(this);
  PreviewPopup->setObjectName("PreviewPopup");
  CopyPictureBt = PreviewPopup->addAction(QStringLiteral("Copy picture"));
  CopyPictureBt->setObjectName("CopyPictureBt");
  SavePictureBt = PreviewPopup->addAction(QStringLiteral("Save picture..."));
  SavePictureBt->setObjectName("SavePictureBt");
  connect(CopyPictureBt, &QAction::triggered, this, &TPreviewPane::CopyPicture);
  connect(SavePictureBt, &QAction::triggered, this, &TPreviewPane::SavePicture);

  connect(Jobs_, &TPreviewJobs::Ready, this, &TPreviewPane::ShowShape);
  // The two hover connections form no loop: the profile's SetHover stores the point and repaints,
  // but emits nothing.
  connect(Map, &TMapCanvas::HoverChanged, Profile, &TProfileCanvas::SetHover);
  connect(Profile, &TProfileCanvas::HoverChanged, Map, &TMapCanvas::SetHover);
  connect(ByTimeBox, &QCheckBox::toggled, Profile, &TProfileCanvas::SetByTime);
  // With no shape yet, this hides the profile and the figures.
  ShowFigures();
}

TPreviewPane::~TPreviewPane() {
  // As a child, Jobs_ is deleted only by the base class's destructor, when this class's members
  // are already gone; the running jobs are ended before that.
  Jobs_->DropAll();
}

void TPreviewPane::ShowShape(std::shared_ptr<const TPreparedShape> shape) {
  Shape_ = std::move(shape);
  Map->SetShape(Shape_);
  Profile->SetShape(Shape_);
  ShowFigures();
  emit ShapeShown();
}

void TPreviewPane::ShowFigures() {
  const bool lines = Shape_ && !Shape_->Shape.Lines.empty();
  const TProfile* profile = lines ? &Shape_->Profile : nullptr;
  const bool shown = profile != nullptr && profile->Shown;
  Profile->setVisible(shown);
  FiguresPanel->setVisible(lines);
  // The labels keep their old text here, which nobody sees because their panel has just been
  // hidden.
  if (!lines) return;
  const TProfileFigures& f = profile->Figures;
  // A negative duration stands for a shape without usable times; a duration of 0 still counts as
  // one.
  const bool times = f.Duration >= 0.0;
  DistanceLabel->setText(QStringLiteral("Distance: ") + Text(FormatDistance(f.Distance)));
  AscentLabel->setText(QStringLiteral("Ascent: ") + Text(FormatHeight(f.Ascent)));
  DescentLabel->setText(QStringLiteral("Descent: ") + Text(FormatHeight(f.Descent)));
  DurationLabel->setText(QStringLiteral("Duration: ") + Text(FormatDuration(f.Duration)));
  SpeedLabel->setText(QStringLiteral("Average speed: ") +
                      (f.AverageSpeed >= 0.0 ? Text(FormatSpeed(f.AverageSpeed)) : QString("-")));
  AscentLabel->setVisible(profile->WithAltitude > 0 && shown);
  DescentLabel->setVisible(profile->WithAltitude > 0 && shown);
  DurationLabel->setVisible(times);
  SpeedLabel->setVisible(times);
  ByTimeBox->setVisible(shown && times);
  // The box keeps its tick while a shape without times is shown on the distance axis, so the next
  // shape with times goes back to the time axis by itself.
  Profile->SetByTime(shown && times && ByTimeBox->isChecked());
}

QImage TPreviewPane::Picture() {
  return grab().toImage();
}

void TPreviewPane::CopyPicture() {
  QApplication::clipboard()->setImage(Picture());
}

void TPreviewPane::SavePicture() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save picture"),
                                                    QStringLiteral("preview.png"),
                                                    QStringLiteral("PNG pictures (*.png)"));
  // The path is empty when the dialog was cancelled.
  if (path.isEmpty()) return;
  // The format is given outright, so the file is a PNG whatever ending the user typed.
  if (!Picture().save(path, "PNG"))
    ShowTaskMessage(window(), QString::fromUtf8(MessageCaption),
                    QStringLiteral("The picture could not be saved."),
                    QDir::toNativeSeparators(path), IconError, ButtonOk);
}

bool TPreviewPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Profile && event->type() == QEvent::Resize) {
    ByTimeBox->adjustSize();
    // Keeps 8 pixels free at the right: in a profile 400 wide, a box 100 wide starts at 292.
    ByTimeBox->move(Profile->width() - ByTimeBox->width() - 8, 7);
  }
  // The event is not consumed, since the profile needs its own resizeEvent to lay the curve out
  // again.
  return QFrame::eventFilter(watched, event);
}

void TPreviewPane::contextMenuEvent(QContextMenuEvent* event) {
  PreviewPopup->popup(event->globalPos());
  event->accept();
}

}  // namespace marovel
