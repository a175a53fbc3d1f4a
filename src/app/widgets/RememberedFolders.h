// The folders the open and save dialogs were last accepted in, kept in the
// program's settings (beside the notices') from one run to the next.
#pragma once

#include <QString>

namespace marovel {

// Which dialog's folder.
enum class TDialogFolder {
  Open,  // the open dialog's: the folder of the KML or KMZ file last opened
  Save,  // the save dialog's: the folder of the GPX file last written
};

// The folder remembered for the dialog; empty when none is, or when it is
// gone.
QString RememberedFolder(TDialogFolder which);
// Remembers the folder of file for the dialog.
void RememberFolderOf(TDialogFolder which, const QString& file);

}  // namespace marovel
