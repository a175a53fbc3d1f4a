#include "shell/MainForm.h"

namespace marovel {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Marovel");
}

}  // namespace marovel
