// The system's own message dialogs, where it has them.
#pragma once

#include <QMap>
#include <QString>
#include <optional>

class QWidget;

namespace marovel {

// Whether the system is of the generation with the task dialog (Windows
// Vista or later: major version 6 or higher). Always true on other systems,
// whose task-dialog form is drawn with Qt.
bool SystemIsVistaOrLater();

// Shows the system's task dialog: caption, main instruction, content (each
// cut to the task dialog's limit by the caller), icon code, button set and
// button captions by button bit as ShowTaskMessage takes them. Answers the
// result code of the button chosen, or nothing when the system has no task
// dialog (or it could not be shown): the caller draws one with Qt then.
std::optional<int> ShowSystemTaskDialog(QWidget* owner, const QString& caption,
                                        const QString& instruction, const QString& content,
                                        int icon, int buttons, const QMap<int, QString>& captions);

}  // namespace marovel
