// The window with its messages recorded instead of shown, each as
// "icon instruction"; every dialog is answered with Answer (OK unless a test
// says otherwise).
#pragma once

#include <QStringList>
#include <string>

#include "common/TaskMessage.h"
#include "shell/MainForm.h"

namespace marovel::testing {

class TRecordingForm : public TMainForm, public ITaskMessages {
 public:
  QStringList Shown;
  int Answer = ResultOk;
  ITaskMessages& Messages() override { return *this; }
  int ShowTaskMessage(const std::string&, const std::string& instruction, const std::string&,
                      int icon, int) override {
    Shown << QString::number(icon) + " " + QString::fromStdString(instruction);
    return Answer;
  }
};

}  // namespace marovel::testing
