#pragma once

#include <QMainWindow>

namespace marovel {

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
};

}  // namespace marovel
