#include "kml/LoadCommand.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeView>
#include <QWidget>

#include "kml/KmlReader.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadKml.h"
#include "platform/FilePaths.h"
#include "widgets/FormStyle.h"
#include "widgets/PaneHost.h"
#include "widgets/RememberedFolders.h"
#include "workspace/Workspace.h"

namespace marovel {

namespace {

const QStringList& KmlFileTypes() {
  static const QStringList types = {
      QStringLiteral("KMZ/KML files (Keyhole Markup Language) (*.kmz *.kml)"),
      QStringLiteral("KMZ files (Keyhole Markup Language) (*.kmz)"),
      QStringLiteral("KML files (Keyhole Markup Language) (*.kml)"),
  };
  return types;
}

}  // namespace

TLoadCommand::TLoadCommand(QWidget* window, IPaneHost& host, TWorkspace& workspace,
                           TKmlTreePane& pane)
    : QObject(window), Window_(window), Host_(host), Workspace_(workspace), Pane_(pane) {}

void TLoadCommand::LoadBtClick() {
  LoadKmlFile(QString());
}

QFileDialog* TLoadCommand::OpenDialog() {
  if (OpenVistaDialog == nullptr) {
    OpenVistaDialog = new QFileDialog(Window_);
    OpenVistaDialog->setObjectName(QStringLiteral("OpenVistaDialog"));
    OpenVistaDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenVistaDialog->setFileMode(QFileDialog::ExistingFile);
    FitFileDialog(OpenVistaDialog);
  }
  return OpenVistaDialog;
}

void TLoadCommand::RememberOpenedFile(const QString& path) {
  OpenDialog()->selectFile(path);
  OpenDialog()->setProperty(kOpenFileNameProperty, QFileInfo(path).absoluteFilePath());
  RememberFolderOf(TDialogFolder::Open, path);
}

QString TLoadCommand::OpenedFileName() const {
  if (OpenVistaDialog == nullptr) return QString();
  return OpenVistaDialog->property(kOpenFileNameProperty).toString();
}

bool TLoadCommand::AcceptsFile(const QString& path) {
  const std::string ext = LowerExtension(CorePath(path));
  if (ext == ".kml" || ext == ".kmz") return true;
  ShowMessage(Host_.Messages(), NotKmlOrKmzMessage(QFileInfo(path).fileName().toStdString()),
              IconError);
  return false;
}

void TLoadCommand::LoadKmlFile(QString path) {
  // A file given by name that is not one the tree can show changes nothing.
  if (!path.isEmpty() && !AcceptsFile(path)) return;
  Window_->raise();
  Window_->activateWindow();
  emit LoadStarting();
  Host_.Feedback().ProcessEvents();

  if (path.isEmpty()) {
    QFileDialog* dialog = OpenDialog();
    dialog->setNameFilters(KmlFileTypes());
    dialog->selectNameFilter(KmlFileTypes().first());
    // The dialog starts in the folder of the file it last had, with its name:
    // a name typed with its folder into the name box leaves the dialog in
    // the folder it showed.
    // At the first open of a run it starts where the last run opened one.
    if (const QString last = OpenedFileName(); !last.isEmpty()) {
      dialog->setDirectory(QFileInfo(last).absolutePath());
      dialog->selectFile(QFileInfo(last).fileName());
    } else if (const QString folder = RememberedFolder(TDialogFolder::Open); !folder.isEmpty()) {
      dialog->setDirectory(folder);
    }
    const int answer = dialog->exec();
    // The name box's completion list is a window of its own: when Enter
    // accepts the dialog while it is open, it stays on screen over the main
    // window and swallows the next click.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
      if (completer->popup() != nullptr) completer->popup()->hide();
    if (answer != QDialog::Accepted) return;
    const QStringList files = dialog->selectedFiles();
    if (!files.isEmpty()) path = files.first();
    dialog->setProperty(kOpenFileNameProperty, path);
    RememberFolderOf(TDialogFolder::Open, path);
    if (!path.isEmpty() && !AcceptsFile(path)) return;
  }
  if (path.isEmpty()) return;
  emit FileLoading(path);

  // The old tree goes before anything of the new file is read, so a failed
  // load never leaves the old content on screen.
  Pane_.ClearTree();

  // The new tree is read apart from the view and shown in one step when it is
  // complete (also the part read before a failure).
  // LoadFinished follows FileLoading whatever way the load ends.
  struct TFinished {
    TLoadCommand* Command;
    ~TFinished() { emit Command->LoadFinished(); }
  } finished{this};
  auto tree = std::make_unique<TKmlTree>();
  const TLoadOutcome outcome = Workspace_.Read(CorePath(path), *tree);
  Pane_.ShowTree(std::move(tree), outcome.ReadResult == TKmlReadResult::Ok);
}

}  // namespace marovel
