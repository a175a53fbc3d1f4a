#include "widgets/MessageDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTextLayout>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/SystemTaskDialog.h"
#include "widgets/FormStyle.h"

namespace marovel {
namespace {

struct TButtonBit {
  int bit;
  QDialogButtonBox::StandardButton dialogButton;
  QMessageBox::StandardButton boxButton;
  int result;
};

constexpr TButtonBit ButtonBits[] = {
    {ButtonYes, QDialogButtonBox::Yes, QMessageBox::Yes, ResultYes},
    {ButtonNo, QDialogButtonBox::No, QMessageBox::No, ResultNo},
    {ButtonOk, QDialogButtonBox::Ok, QMessageBox::Ok, ResultOk},
    {ButtonCancel, QDialogButtonBox::Cancel, QMessageBox::Cancel, ResultCancel},
    {ButtonRetry, QDialogButtonBox::Retry, QMessageBox::Retry, ResultRetry},
};

// The caption given for the button, with any '&' doubled so that it is shown
// rather than taken for a shortcut mark; empty when none is given.
QString CaptionOf(const TButtonCaptions& captions, int bit) {
  QString caption = captions.value(bit);
  caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return caption;
}

bool CanShowDialog() {
  return qApp != nullptr && QThread::currentThread() == qApp->thread() &&
         qobject_cast<QApplication*>(qApp) != nullptr;
}

QStyle::StandardPixmap PixmapOf(TIconKind kind) {
  switch (kind) {
    case TIconKind::Information:
      return QStyle::SP_MessageBoxInformation;
    case TIconKind::Warning:
      return QStyle::SP_MessageBoxWarning;
    case TIconKind::Error:
      return QStyle::SP_MessageBoxCritical;
    case TIconKind::Question:
      return QStyle::SP_MessageBoxQuestion;
    case TIconKind::None:
      break;
  }
  return QStyle::SP_CustomBase;
}

// Plain text that wraps at word boundaries where it can and anywhere where
// it must: a path or an address without blanks breaks inside the dialog
// instead of running off its edge (a QLabel wraps at word boundaries only).
// The text is not selectable; Ctrl+C copies the whole message.
class TMessageText : public QLabel {
 public:
  TMessageText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
  }

  int heightForWidth(int width) const override {
    const QMargins m = contentsMargins();
    return Height(width - m.left() - m.right()) + m.top() + m.bottom();
  }
  QSize sizeHint() const override { return {minimumWidth(), heightForWidth(minimumWidth())}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout;
    Lay(layout, contentsRect().width());
    layout.draw(&painter, contentsRect().topLeft());
  }

 private:
  // Lays the text out in lines of the width; answers the height they take.
  int Lay(QTextLayout& layout, int width) const {
    QString shown = text();
    shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator)
        .replace(QLatin1Char('\r'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(y));
  }
  int Height(int width) const {
    QTextLayout layout;
    return Lay(layout, width);
  }
};

// The buttons stand in the order of the system's task dialog (Yes, No, OK,
// Cancel), whatever order the desktop's theme prefers: GNOME's, for one,
// would put Cancel first.
class TButtonOrderStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_DialogButtonLayout) return QDialogButtonBox::WinLayout;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// The task dialog: caption, main instruction in large type, content below
// it, an icon and standard buttons. Messages carry file names and texts read
// from files, so every label shows plain text, never markup.
class TTaskDialog : public QDialog {
 public:
  TTaskDialog(QWidget* owner, const QString& caption, const QString& instruction,
              const QString& content, int icon, int buttons, const TButtonCaptions& captions)
      : QDialog(owner) {
    setObjectName("TaskDialog");
    setWindowTitle(caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption);

    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    const QStyle::StandardPixmap pixmap = PixmapOf(IconKindOf(icon));
    if (pixmap != QStyle::SP_CustomBase) {
      auto* iconLabel = new QLabel(this);
      iconLabel->setObjectName("IconLabel");
      iconLabel->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(32, 32));
      iconLabel->setAlignment(Qt::AlignTop);
      body->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addWidget(MakeText("InstructionLabel", instruction, true));
    texts->addWidget(MakeText("ContentLabel", content, false));
    texts->addStretch(1);
    body->addLayout(texts, 1);

    auto* box = new QDialogButtonBox(this);
    box->setObjectName("ButtonBox");
    auto* order = new TButtonOrderStyle;
    order->setParent(box);
    box->setStyle(order);
    bool captioned = false;
    for (const TButtonBit& b : ButtonBits) {
      if (!(buttons & b.bit)) continue;
      const QString given = CaptionOf(captions, b.bit);
      AddButton(box, b.dialogButton, b.result, given);
      captioned = captioned || !given.isEmpty();
    }
    // Like the system's task dialog, a dialog asked for no button offers OK.
    if (box->buttons().isEmpty()) AddButton(box, QDialogButtonBox::Ok, ResultOk, QString());
    // A button with a caller's caption offers something beyond the message:
    // Enter and the first focus go to a standard button when there is one.
    for (QAbstractButton* button : box->buttons()) {
      auto* push = qobject_cast<QPushButton*>(button);
      if (captioned && push != nullptr && push->autoDefault()) {
        push->setDefault(true);
        push->setFocus();
        break;
      }
    }

    // Ctrl+C copies the message, as the system's task dialog does.
    const QString copied = QString::fromStdString(
        MessageBoxText(CutTaskText(instruction).toStdString(), CutTaskText(content).toStdString()));
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this,
            [copied] { QGuiApplication::clipboard()->setText(copied); });

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 12);
    main->setSpacing(16);
    main->addLayout(body);
    main->addWidget(box);
    main->setSizeConstraint(QLayout::SetFixedSize);
  }

  int Result() const { return Result_; }

 private:
  QLabel* MakeText(const char* name, const QString& text, bool emphasised) {
    auto* label = new TMessageText(CutTaskText(text), this);
    label->setObjectName(name);
    label->setMinimumWidth(280);
    label->setMaximumWidth(520);
    if (emphasised) {
      QFont font = label->font();
      font.setPointSizeF(font.pointSizeF() * 1.5);
      font.setBold(true);
      label->setFont(font);
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, FormColors().Instruction);
      label->setPalette(palette);
    }
    // A word-wrapping label in a fixed-size dialog is laid out at its
    // minimum width: make that the width of its longest line (within the
    // dialog's bounds), so that a short text stays on one line.
    int longest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
      longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
    label->setMinimumWidth(std::clamp(longest + 4, 280, 520));
    label->setVisible(!text.isEmpty());
    return label;
  }

  void AddButton(QDialogButtonBox* box, QDialogButtonBox::StandardButton which, int result,
                 const QString& caption) {
    QPushButton* button = box->addButton(which);
    if (!caption.isEmpty()) {
      button->setText(caption);
      button->setIcon(QIcon());
      button->setAutoDefault(false);
    }
    connect(button, &QPushButton::clicked, this, [this, result] {
      Result_ = result;
      accept();
    });
  }

  // Escape, the window's close button and any other way out count as Cancel.
  int Result_ = ResultCancel;
};

}  // namespace

bool IsVistaOrLater() {
  return SystemIsVistaOrLater();
}

void SetExplorerTheme(QWidget* control) {
  if (control == nullptr || !IsVistaOrLater()) return;
  control->setProperty("windowTheme", QStringLiteral("explorer"));
  control->setAttribute(Qt::WA_Hover);
  control->setMouseTracking(true);
  if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->viewport()->setAttribute(Qt::WA_Hover);
  }
}

QString CutTaskText(const QString& text) {
  if (text.size() <= TaskTextLimit) return text;
  int length = TaskTextLimit;
  if (text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

int ShowTaskMessage(QWidget* owner, const QString& caption, const QString& instruction,
                    const QString& content, int icon, int buttons,
                    const TButtonCaptions& captions) {
  if (!CanShowDialog()) return ResultNone;
  if (!IsVistaOrLater())
    return ShowMessageBoxForm(owner, instruction, content, icon, buttons, captions);
  // The system's own task dialog where it has one; else one drawn with Qt.
  if (const std::optional<int> chosen = ShowSystemTaskDialog(
          owner, caption, CutTaskText(instruction), CutTaskText(content), icon, buttons, captions))
    return *chosen;
  TTaskDialog dialog(owner, caption, instruction, content, icon, buttons, captions);
  dialog.exec();
  return dialog.Result();
}

int ShowMessageBoxForm(QWidget* owner, const QString& instruction, const QString& content, int icon,
                       int buttons, const TButtonCaptions& captions) {
  if (!CanShowDialog()) return ResultNone;
  QMessageBox::Icon kind = QMessageBox::NoIcon;
  QString caption = QGuiApplication::applicationDisplayName();
  switch (IconKindOf(icon)) {
    case TIconKind::Information:
      kind = QMessageBox::Information;
      caption = QStringLiteral("Information");
      break;
    case TIconKind::Warning:
      kind = QMessageBox::Warning;
      caption = QStringLiteral("Warning");
      break;
    case TIconKind::Error:
      kind = QMessageBox::Critical;
      caption = QStringLiteral("Error");
      break;
    case TIconKind::Question:
      kind = QMessageBox::Question;
      caption = QStringLiteral("Confirm");
      break;
    case TIconKind::None:
      break;
  }
  const std::string text = MessageBoxText(instruction.toStdString(), content.toStdString());
  QMessageBox box(kind, caption, QString::fromStdString(text), QMessageBox::NoButton, owner);
  box.setObjectName("MessageBoxForm");
  box.setTextFormat(Qt::PlainText);
  QMessageBox::StandardButtons standard;
  for (const TButtonBit& b : ButtonBits)
    if (buttons & b.bit) standard |= b.boxButton;
  if (standard == QMessageBox::NoButton) standard = QMessageBox::Ok;
  box.setStandardButtons(standard);
  for (const TButtonBit& b : ButtonBits) {
    const QString given = CaptionOf(captions, b.bit);
    if (!given.isEmpty() && box.button(b.boxButton) != nullptr)
      box.button(b.boxButton)->setText(given);
  }
  const int chosen = box.exec();
  for (const TButtonBit& b : ButtonBits)
    if (chosen == b.boxButton) return b.result;
  return ResultCancel;
}

int TDialogMessages::ShowTaskMessage(const std::string& caption, const std::string& instruction,
                                     const std::string& content, int icon, int buttons) {
  return marovel::ShowTaskMessage(Owner_, QString::fromStdString(caption),
                                  QString::fromStdString(instruction),
                                  QString::fromStdString(content), icon, buttons);
}

}  // namespace marovel
