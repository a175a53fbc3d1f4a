#include "gpx/SaveCommand.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include "common/TaskMessage.h"
#include "convert/Iso8601.h"
#include "gpx/GpxWriter.h"
#include "platform/FilePaths.h"
#include "widgets/FormStyle.h"
#include "widgets/MessageDialogs.h"
#include "widgets/PaneHost.h"
#include "widgets/RememberedFolders.h"

namespace marovel {

namespace {

// The file types of the save dialog, in the order they are offered: what the
// user reads, then the mask that the dialog lists files by. The first one is
// the GPX type: a name chosen with it gets ".gpx" when it has no extension of
// its own. The dialog shows only the descriptions; "All files" lists every
// file, also those without a full stop, and has no extension of its own that
// the dialog could put in place of the one the user typed.
struct TFileType {
  const char* Description;
  const char* Mask;
};
constexpr TFileType kFileTypes[] = {
    {"GPS exchange format (*.gpx)", "*.gpx"},
    {"All files (*.*)", "*"},
};

// The types as the dialog takes them: "description (mask)".
const QStringList& GpxFileTypes() {
  static const QStringList types = [] {
    QStringList list;
    for (const TFileType& type : kFileTypes)
      list << QStringLiteral("%1 (%2)").arg(QLatin1String(type.Description),
                                            QLatin1String(type.Mask));
    return list;
  }();
  return types;
}

// The position of the type selected in the dialog (0 when none is). The
// dialog answers with the type as it was given or, in some Qt versions, with
// the description that it shows.
int SelectedType(const QFileDialog& dialog) {
  const QString selected = dialog.selectedNameFilter();
  for (int i = 0; i < GpxFileTypes().size(); ++i)
    if (selected == GpxFileTypes()[i] || selected == QLatin1String(kFileTypes[i].Description))
      return i;
  return 0;
}

// The dialog property holding the position of the type chosen at the last
// accepted save (0 for the GPX type).
const char* const kChosenType = "chosenType";
// The dialog property holding the file written at the last save.
const char* const kSavedFile = "savedFile";

// Where the extension of a file name starts (its full stop), or -1 when the
// name has none: the last full stop counts only when no path delimiter
// follows it.
qsizetype ExtensionStart(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return dot > fileName.lastIndexOf(u'/') ? dot : -1;
}

}  // namespace

TSaveCommand::TSaveCommand(QWidget* window, TGpxLists& lists, IPaneHost& host,
                           std::function<QString()> openedFileName)
    : QObject(window),
      Window_(window),
      Lists_(lists),
      Host_(host),
      OpenedFileName_(std::move(openedFileName)) {}

QFileDialog* TSaveCommand::SaveVistaDialog() {
  const QString name = QStringLiteral("SaveVistaDialog");
  auto* dialog = Window_->findChild<QFileDialog*>(name, Qt::FindDirectChildrenOnly);
  if (dialog != nullptr) return dialog;
  dialog = new QFileDialog(Window_);
  dialog->setObjectName(name);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setProperty(kChosenType, 0);
  FitFileDialog(dialog);
  // With the GPX type the dialog adds ".gpx" itself to a name without an
  // extension, so that its question before replacing a file is asked about
  // the file that will really be written. Its rule is the one of
  // ExtensionStart: a full stop in the last part of the name.
  QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog] {
    dialog->setDefaultSuffix(SelectedType(*dialog) == 0 ? QStringLiteral("gpx") : QString());
  });
  return dialog;
}

bool TSaveCommand::SaveBtClick() {
  Host_.Feedback().ProcessEvents();

  // The folder and the name of the file last opened, without its extension.
  // On Linux the modern dialog is the only kind (IsVistaOrLater), so the
  // save dialog is always paired with OpenVistaDialog.
  const QString opened = OpenedFileName_();
  const qsizetype slash = opened.lastIndexOf(u'/');
  QString folder = opened.left(slash + 1);
  QString proposed = opened.mid(slash + 1);
  if (const qsizetype dot = ExtensionStart(proposed); dot >= 0) proposed.truncate(dot);

  QFileDialog* dialog = SaveVistaDialog();
  // With no file opened yet, the dialog starts in the folder of the file it
  // saved last (a name typed with its folder leaves the dialog where it
  // was), or, at the first save of a run, where the last run saved.
  if (const QString saved = dialog->property(kSavedFile).toString(); folder.isEmpty())
    folder =
        !saved.isEmpty() ? QFileInfo(saved).absolutePath() : RememberedFolder(TDialogFolder::Save);
  const int chosenType = dialog->property(kChosenType).toInt();
  dialog->setNameFilters(GpxFileTypes());
  dialog->selectNameFilter(GpxFileTypes().value(chosenType));
  dialog->setDefaultSuffix(chosenType == 0 ? QStringLiteral("gpx") : QString());
  if (!folder.isEmpty()) dialog->setDirectory(folder);
  if (!proposed.isEmpty()) {
    dialog->selectFile(proposed);
  } else if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    box->clear();  // selectFile leaves the name of the last save for an empty one
  }
  // The name the dialog accepted, as it accepted it: asked afterwards, the
  // dialog answers from its list, which may still be changing under it as it
  // reads the folder.
  QString fileName;
  const QMetaObject::Connection accepted =
      QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                       [&fileName](const QString& file) { fileName = file; });
  const int answer = dialog->exec();
  QObject::disconnect(accepted);
  if (answer != QDialog::Accepted) return false;

  const int type = SelectedType(*dialog);
  dialog->setProperty(kChosenType, type);
  if (type == 0 && !fileName.isEmpty() && ExtensionStart(fileName) < 0)
    fileName += QStringLiteral(".gpx");
  if (fileName.isEmpty()) return false;

  if (!SaveGpxFile(CorePath(fileName), Lists_, GpxWriteTime(SystemTimeContext()), Host_.Messages(),
                   Host_.Feedback()))
    return false;
  dialog->setProperty(kSavedFile, fileName);
  RememberFolderOf(TDialogFolder::Save, fileName);
  emit Saved(fileName);
  return true;
}

}  // namespace marovel
