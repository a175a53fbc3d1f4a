// The look the window's panes share: the designed fonts and colours, and the
// makers of the panels, labels, buttons, trees and popup menus they build.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>

class QAction;
class QFileDialog;
class QFont;
class QFrame;
class QIcon;
class QLabel;
class QMenu;
class QModelIndex;
class QPoint;
class QToolButton;
class QTreeView;
class QWidget;

namespace marovel {

// The window's colours, each background with the text drawn on it. Under a
// light palette they are the designed ones; under a dark palette (the
// desktop's text lighter than its windows) each has a dark partner, so that
// no fixed background meets the desktop's own text colour. Every text keeps
// a contrast of at least 4.5:1 against what is behind it.
struct TFormColors {
  QColor Form;      // the window and its panels (#CFD1D8)
  QColor FormText;  // labels on them
  QColor List;      // the trees, the fields and the comment area (#F4F8FA)
  QColor ListText;  // their texts
  QColor Hint;      // grey texts: the comment area's placeholder, "[F1]"
  QColor HelpText;  // the help's text (navy)
  QColor Link;      // the help's video link (blue)
  QColor Wait;      // the "Please wait..." panel (#D7E3EC)
  QColor WaitText;  // its caption (red)
  QColor Tip;       // tool tips (#EDEEF1)
  QColor TipText;
  QColor Menu;           // popup menus (#C7C7C7)
  QColor MenuSelection;  // their selected entry (#AAC7FB)
  QColor MenuFrame;      // the selected entry's frame
  QColor MenuChecked;    // a checked entry's caption
  QColor Instruction;    // the message dialogs' main instruction
};

// Whether the application's palette is a dark one.
bool DarkPalette();
// The colours for the application's palette as it is now.
TFormColors FormColors();

// Contrast ratio of two colours as WCAG 2 computes it (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

// The window was designed for fonts that Linux rarely has; fontconfig then
// takes the first family of the list it knows. DejaVu Sans always exists.
QFont DesignFont(const QString& family, int points);

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
// A background and the text on it, set together.
void SetColors(QWidget* widget, QPalette::ColorRole back, const QColor& backColor,
               QPalette::ColorRole text, const QColor& textColor);

QFrame* MakePanel(QWidget* parent, const char* name);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption);

template <typename TButton>
TButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                    const QRect& geometry) {
  auto* button = new TButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setGeometry(geometry);
  return button;
}

// A button showing one of the named images, with its hint as tool tip and
// accessible name.
QToolButton* MakeGlyphButton(QWidget* parent, const char* name, const QString& image,
                             const QString& hint, const QRect& geometry, bool flat);

QTreeView* MakeTree(QWidget* parent, const char* name);

// The node whose picture or caption lies at pos, in the tree's viewport; the
// invalid index beside them (the indentation, an expand button, the blank
// right of the caption) and below the last row.
QModelIndex ItemAreaAt(const QTreeView* tree, const QPoint& pos);

QMenu* MakePopup(QWidget* parent, const char* name);
QAction* AddEntry(QMenu* menu, const char* name, const QString& caption, const QIcon& icon);
void AddSeparator(QMenu* menu, const char* name);

// Opens the menu at the global point once its entries are made ready (its
// aboutToShow handlers run first), unless none of its captioned entries is
// then visible: such a menu would open as a sliver of dividers that takes
// the next click.
void PopupMenu(QMenu* menu, const QPoint& global);

// Makes a file dialog of Qt's own wide enough that its list shows names,
// sizes and dates whole: its columns are fitted to their contents whenever
// a folder has been read. A dialog of the platform is left as it is.
void FitFileDialog(QFileDialog* dialog);

// The widget's context menu is menu (opened with PopupMenu). Item views
// report the place of the request in the coordinates of their viewport.
void ShowMenuAt(QWidget* widget, QMenu* menu);

}  // namespace marovel
