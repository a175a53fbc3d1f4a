// A tab widget whose tab bar is a TMultiRowTabBar: its tabs wrap to further
// rows when their captions need more room than one row has. QTabWidget takes
// another tab bar only from a subclass.
#pragma once

#include <QSize>
#include <QTabWidget>

namespace marovel {

class TMultiRowTabWidget : public QTabWidget {
  Q_OBJECT
 public:
  // Every tab is at least minimumTab wide and exactly minimumTab high.
  TMultiRowTabWidget(QSize minimumTab, QWidget* parent);
};

}  // namespace marovel
