#include "widgets/FormStyle.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>

#include "widgets/Images.h"

namespace marovel {

QFont DesignFont(const QString& family, int points) {
  QFont font;
  font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(points);
  return font;
}

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::All, role, color);
  palette.setColor(QPalette::Disabled, role, color);
  widget->setPalette(palette);
}

void SetColors(QWidget* widget, QPalette::ColorRole back, const QColor& backColor,
               QPalette::ColorRole text, const QColor& textColor) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::All, back, backColor);
  palette.setColor(QPalette::Disabled, back, backColor);
  palette.setColor(QPalette::Active, text, textColor);
  palette.setColor(QPalette::Inactive, text, textColor);
  widget->setPalette(palette);
}

bool DarkPalette() {
  const QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::WindowText).lightness() >
         palette.color(QPalette::Window).lightness();
}

TFormColors FormColors() {
  if (!DarkPalette()) {
    // The designed colours; the greys and the red are darker than designed,
    // which did not reach 4.5:1 on their panels.
    return {QColor(0xCF, 0xD1, 0xD8),
            Qt::black,
            QColor(0xF4, 0xF8, 0xFA),
            Qt::black,
            QColor(0x50, 0x50, 0x50),
            QColor(0x00, 0x00, 0x80),
            QColor(0x00, 0x00, 0xFF),
            QColor(0xD7, 0xE3, 0xEC),
            QColor(0xB0, 0x00, 0x00),
            QColor(0xED, 0xEE, 0xF1),
            Qt::black,
            QColor(0xC7, 0xC7, 0xC7),
            QColor(0xAA, 0xC7, 0xFB),
            QColor(0x80, 0x80, 0xFF),
            QColor(0x0A, 0x24, 0x6A),
            QColor(0x00, 0x33, 0x99)};
  }
  // The dark partners: the same hues, dark backgrounds, light texts.
  return {QColor(0x2E, 0x30, 0x37), QColor(0xEC, 0xEE, 0xF2), QColor(0x1D, 0x20, 0x25),
          QColor(0xEC, 0xEE, 0xF2), QColor(0xA6, 0xA9, 0xB0), QColor(0xA8, 0xC4, 0xFF),
          QColor(0x8A, 0xB4, 0xFF), QColor(0x27, 0x36, 0x45), QColor(0xFF, 0x8A, 0x80),
          QColor(0x3A, 0x3D, 0x45), QColor(0xED, 0xEE, 0xF1), QColor(0x3A, 0x3C, 0x42),
          QColor(0x2F, 0x4A, 0x78), QColor(0x6A, 0x8A, 0xD0), QColor(0x9C, 0xC0, 0xFF),
          QColor(0x9C, 0xC0, 0xFF)};
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QFrame* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::NoFrame);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QToolButton* MakeGlyphButton(QWidget* parent, const char* name, const QString& image,
                             const QString& hint, const QRect& geometry, bool flat) {
  auto* button = MakeButton<QToolButton>(parent, name, QString(), geometry);
  button->setIcon(NamedImage(image));
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(flat);
  button->setToolTip(hint);
  button->setCursor(Qt::PointingHandCursor);
  // Reached with Tab and pressed with Space, named by its hint for screen
  // readers; a click does not take the focus from the field beside it.
  button->setFocusPolicy(Qt::TabFocus);
  button->setAccessibleName(hint);
  return button;
}

QTreeView* MakeTree(QWidget* parent, const char* name) {
  auto* tree = new QTreeView(parent);
  tree->setObjectName(name);
  tree->setHeaderHidden(true);
  tree->setIndentation(19);
  tree->setIconSize(QSize(16, 16));
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every row is one line high: the view need not ask each of a million rows
  // for its size before it can jump to the end.
  tree->setUniformRowHeights(true);
  tree->setFrameShape(QFrame::StyledPanel);
  const TFormColors colors = FormColors();
  SetColors(tree, QPalette::Base, colors.List, QPalette::Text, colors.ListText);
  return tree;
}

QModelIndex ItemAreaAt(const QTreeView* tree, const QPoint& pos) {
  const QModelIndex index = tree->indexAt(pos);
  if (!index.isValid()) return index;
  // indexAt answers for the whole row; only the picture and the caption
  // count as the node.
  const QRect item = tree->visualRect(index);
  const int textWidth =
      tree->fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString());
  const int itemRight = item.left() + tree->iconSize().width() + 8 + textWidth;
  if (pos.x() < item.left() || pos.x() > itemRight) return QModelIndex();
  return index;
}

namespace {

// The flat look of the popup menus: a 24-pixel icon column shaded from white
// to silver, grey menu, selected entries filled light blue inside a frame.
// Under a dark palette the same look in dark colours.
QString MenuStyleSheet() {
  const TFormColors c = FormColors();
  return QStringLiteral(
             "QMenu { background-color: %2; background-image: url(%1);"
             " background-repeat: repeat-y; background-position: left;"
             " border: 1px solid #808080; padding: 1px; }"
             "QMenu::item { padding: 3px 18px 3px 8px; border: 1px solid transparent;"
             " color: %3; }"
             "QMenu::item:selected { background-color: %4; border: 1px solid %5;"
             " color: %3; }"
             "QMenu::item:disabled { color: %6; }"
             "QMenu::item:checked { color: %7; }"
             "QMenu::icon { padding-left: 4px; }"
             "QMenu::separator { height: 1px; background: %6;"
             " margin: 2px 2px 2px 30px; }")
      .arg(ImagePath(DarkPalette() ? "menucolumndark" : "menucolumn"), c.Menu.name(),
           c.FormText.name(), c.MenuSelection.name(), c.MenuFrame.name(),
           DarkPalette() ? QStringLiteral("#6E7076") : QStringLiteral("#D1D3B8"),
           c.MenuChecked.name());
}

}  // namespace

QMenu* MakePopup(QWidget* parent, const char* name) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  menu->setFont(DesignFont(QStringLiteral("Tahoma"), 8));
  menu->setStyleSheet(MenuStyleSheet());
  return menu;
}

QAction* AddEntry(QMenu* menu, const char* name, const QString& caption, const QIcon& icon) {
  QAction* action = menu->addAction(icon, caption);
  action->setObjectName(name);
  action->setIconVisibleInMenu(true);
  return action;
}

void AddSeparator(QMenu* menu, const char* name) {
  menu->addSeparator()->setObjectName(name);
}

void PopupMenu(QMenu* menu, const QPoint& global) {
  emit menu->aboutToShow();
  if (menu->isEmpty()) return;  // isEmpty counts visible entries, not dividers
  menu->popup(global);
}

void FitFileDialog(QFileDialog* dialog) {
  dialog->resize(std::max(dialog->width(), 760), std::max(dialog->height(), 460));
  auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* files = dialog->findChild<QFileSystemModel*>();
  if (auto* sides = dialog->findChild<QSplitter*>(QStringLiteral("splitter")))
    sides->setSizes({150, dialog->width() - 150});
  if (list == nullptr || files == nullptr) return;
  // Size, type and date as wide as their texts (filled in as the dialog
  // learns them); the name takes the rest, and the list scrolls sideways
  // where even that is too narrow for the names of a folder.
  QHeaderView* header = list->header();
  header->setStretchLastSection(false);
  for (int column = 1; column < header->count(); ++column)
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  auto fitNames = [list] {
    QHeaderView* header = list->header();
    int others = 0;
    for (int column = 1; column < header->count(); ++column) others += header->sectionSize(column);
    const QAbstractItemView* view = list;
    const int width = std::max(view->sizeHintForColumn(0), list->viewport()->width() - others);
    if (header->sectionSize(0) != width) header->resizeSection(0, width);
  };
  QObject::connect(files, &QFileSystemModel::directoryLoaded, list, fitNames);
  QObject::connect(header, &QHeaderView::sectionResized, list, [fitNames](int column) {
    if (column > 0) fitNames();
  });
}

void ShowMenuAt(QWidget* widget, QMenu* menu) {
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                   [widget, menu](const QPoint& pos) {
                     auto* view = qobject_cast<QAbstractScrollArea*>(widget);
                     QWidget* origin = view != nullptr ? view->viewport() : widget;
                     PopupMenu(menu, origin->mapToGlobal(pos));
                   });
}

}  // namespace marovel
