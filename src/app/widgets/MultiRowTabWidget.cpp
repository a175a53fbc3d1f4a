/*
 * Swaps in the wrapping bar at construction, while no tab exists yet.
 */
#include "widgets/MultiRowTabWidget.h"

#include "widgets/MultiRowTabBar.h"

namespace marovel {

TMultiRowTabWidget::TMultiRowTabWidget(QSize minimumTab, QWidget* parent) : QTabWidget(parent) {
  setTabBar(new TMultiRowTabBar(minimumTab, this));
}

}  // namespace marovel
