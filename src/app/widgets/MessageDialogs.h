// The one way the program shows messages: a modal dialog over the main window
// that answers which button closed it (codes in common/TaskMessage.h).
#pragma once

#include <QMap>
#include <QString>
#include <string>

#include "common/TaskMessage.h"

class QWidget;

namespace marovel {

// Texts of the task-dialog form longer than this many characters are cut.
constexpr int TaskTextLimit = 1024;

// Whether the modern system dialogs are the ones to use: on Windows from
// Vista on (the task dialog, where Common Controls 6 has it, else the
// task-dialog form drawn with Qt); on Linux always, the task-dialog form
// drawn with Qt being the natural dialog here, with no older system facility
// to fall back to.
bool IsVistaOrLater();

// Gives a tree view the file-manager look where the platform has one: rows
// highlighted under the mouse and selected across the whole width.
void SetExplorerTheme(QWidget* control);

// Captions that replace the standard ones of some buttons, by button bit (an
// empty caption changes nothing). The results stay those of the standard
// buttons. A caption is shown as it is written: '&' marks no shortcut key.
using TButtonCaptions = QMap<int, QString>;

// Shows the message modal to owner and returns the result code of the button
// chosen (Result* constants). Closing the dialog without a button gives
// ResultCancel; ResultNone when no dialog can be shown (no application, or a
// call from outside the user-interface thread). An empty caption shows the
// application's name. A button set without any known bit offers OK.
int ShowTaskMessage(QWidget* owner, const QString& caption, const QString& instruction,
                    const QString& content, int icon, int buttons,
                    const TButtonCaptions& captions = {});

// The message-box form: one text made by MessageBoxText, the standard caption
// of the message kind, the texts shown whole.
int ShowMessageBoxForm(QWidget* owner, const QString& instruction, const QString& content, int icon,
                       int buttons, const TButtonCaptions& captions = {});

// The first TaskTextLimit characters of text, never splitting a surrogate pair.
QString CutTaskText(const QString& text);

// ITaskMessages for the core, showing its messages over owner.
class TDialogMessages : public ITaskMessages {
 public:
  explicit TDialogMessages(QWidget* owner) : Owner_(owner) {}
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override;

 private:
  QWidget* Owner_;
};

}  // namespace marovel
