// A tab bar whose tabs have a fixed least size and wrap onto further rows,
// top to bottom, when the bar is too narrow for them, instead of being cut:
// a tab as wide as its caption needs, never narrower than the least width.
// QTabBar lays its tabs out in one row only; this bar places, draws and hits
// its tabs itself and leaves the rest (the current tab, keys, captions,
// pictures) to QTabBar.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QTabBar>

namespace marovel {

class TMultiRowTabBar : public QTabBar {
  Q_OBJECT
 public:
  // Every tab is at least minimumTab wide and exactly minimumTab high.
  explicit TMultiRowTabBar(QSize minimumTab, QWidget* parent = nullptr);

  // Where the tab is drawn, in the bar's coordinates (an empty rectangle for
  // no tab); the rows the tabs take; the tab at a point, or -1.
  QRect RowTabRect(int index) const;
  int RowCount() const;
  int RowTabAt(const QPoint& pos) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The tabs' places for a bar of the given width (one row when it is 0).
  QList<QRect> Layout(int width) const;
  // The width the tabs are laid out in: the tab widget's around the bar.
  int RowWidth() const;

  QSize MinimumTab_;
  int Hover_ = -1;
  int Rows_ = 1;
};

}  // namespace marovel
