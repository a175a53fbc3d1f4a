// The load command of the KML tree pane: the Open button, files dropped on
// the window, and the road of a file into the KML tree.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeView>
#include <QWidget>
#include <new>

#include "common/TaskMessage.h"
#include "kml/KmlReader.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadKml.h"
#include "shell/FormStyle.h"
#include "shell/PaneHost.h"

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

void TKmlTreePane::LoadBtClick() {
  LoadKmlFile(QString());
}

QFileDialog* TKmlTreePane::OpenDialog() {
  if (OpenVistaDialog == nullptr) {
    OpenVistaDialog = new QFileDialog(FPanel->window());
    OpenVistaDialog->setObjectName(QStringLiteral("OpenVistaDialog"));
    OpenVistaDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenVistaDialog->setFileMode(QFileDialog::ExistingFile);
    FitFileDialog(OpenVistaDialog);
  }
  return OpenVistaDialog;
}

void TKmlTreePane::RememberOpenedFile(const QString& path) {
  OpenDialog()->selectFile(path);
  OpenDialog()->setProperty(kOpenFileNameProperty, QFileInfo(path).absoluteFilePath());
}

QString TKmlTreePane::OpenedFileName() const {
  if (OpenVistaDialog == nullptr) return QString();
  return OpenVistaDialog->property(kOpenFileNameProperty).toString();
}

void TKmlTreePane::LoadKmlFile(QString path) {
  FPanel->window()->raise();
  FPanel->window()->activateWindow();
  emit LoadStarting();
  FHost.Feedback().ProcessEvents();

  if (path.isEmpty()) {
    QFileDialog* dialog = OpenDialog();
    dialog->setNameFilters(KmlFileTypes());
    dialog->selectNameFilter(KmlFileTypes().first());
    // The dialog starts in the folder of the file it last had, with its name:
    // a name typed with its folder into the name box leaves the dialog in
    // the folder it showed.
    if (const QString last = OpenedFileName(); !last.isEmpty()) {
      dialog->setDirectory(QFileInfo(last).absolutePath());
      dialog->selectFile(QFileInfo(last).fileName());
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
  }
  if (path.isEmpty()) return;

  // The old tree goes before anything of the new file is read, so a failed
  // load never leaves the old content on screen. The view lets go of the
  // tree before its records are released.
  UtilPanel->hide();
  ReleaseKmlTree();
  SetCmtPlaceholder();
  TreeSelected = QPersistentModelIndex();

  // The new tree is read apart from the view and shown in one step when it is
  // complete (also the part read before a failure).
  auto tree = std::make_unique<TKmlTree>();
  TLoadEnvironment env;
  env.TempFolder = QFile::encodeName(FTempFolder).toStdString();
  env.Random = &FRandom;
  env.Time = SystemTimeContext();
  env.Messages = &FHost.Messages();
  env.Feedback = &FHost.Feedback();
  TLoadOutcome outcome;
  try {
    outcome = LoadKmlInto(QFile::encodeName(path).toStdString(), *tree, env);
  } catch (const std::bad_alloc&) {
    tree->Clear();
    ShowMessage(FHost.Messages(), kNoMemoryToLoad, IconError);
    return;
  }
  KmlModel->ReplaceTree(std::move(tree));
  if (outcome.ReadResult == TKmlReadResult::Ok && !KmlModel->Tree().Empty()) {
    KmlTreeView->expand(KmlModel->index(0, 0));
    UtilPanel->show();
  }
}

}  // namespace marovel
