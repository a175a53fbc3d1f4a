// The file loading command of the main window: the Open button, files dropped
// on the window, and the road of a file into the KML tree.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeView>
#include <new>

#include "common/TaskMessage.h"
#include "kml/KmlReader.h"
#include "kml/KmlTreeModel.h"
#include "kml/LoadKml.h"
#include "shell/MainForm.h"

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

// Leading and trailing blanks and control characters removed.
QString TrimControls(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= ' ') ++begin;
  while (end > begin && text[end - 1].unicode() <= ' ') --end;
  return text.mid(begin, end - begin);
}

QFileDialog* OpenDialogOf(TMainForm* form) {
  if (form->OpenVistaDialog == nullptr) {
    form->OpenVistaDialog = new QFileDialog(form);
    form->OpenVistaDialog->setObjectName(QStringLiteral("OpenVistaDialog"));
    form->OpenVistaDialog->setAcceptMode(QFileDialog::AcceptOpen);
    form->OpenVistaDialog->setFileMode(QFileDialog::ExistingFile);
  }
  return form->OpenVistaDialog;
}

}  // namespace

void TMainForm::LoadBtClick() {
  LoadKmlFile(QString());
}

void TMainForm::WMDropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  // Only the first file of a drop is taken. Its path is kept whole: cutting
  // it to a fixed length would name another file.
  const QString path = TrimControls(paths.first());
  OpenDialogOf(this)->selectFile(path);
  OpenDialogOf(this)->setProperty(kOpenFileNameProperty, QFileInfo(path).absoluteFilePath());
  LoadKmlFile(path);
}

void TMainForm::LoadKmlFile(QString path) {
  raise();
  activateWindow();
  HelpPanel->hide();
  Feedback().ProcessEvents();

  if (path.isEmpty()) {
    QFileDialog* dialog = OpenDialogOf(this);
    dialog->setNameFilters(KmlFileTypes());
    dialog->selectNameFilter(KmlFileTypes().first());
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
  env.TempFolder = QFile::encodeName(TempFolder()).toStdString();
  env.Random = &FRandom;
  env.Time = SystemTimeContext();
  env.Messages = &Messages();
  env.Feedback = &Feedback();
  TLoadOutcome outcome;
  try {
    outcome = LoadKmlInto(QFile::encodeName(path).toStdString(), *tree, env);
  } catch (const std::bad_alloc&) {
    tree->Clear();
    ShowMessage(Messages(), kNoMemoryToLoad, IconError);
    return;
  }
  KmlModel->ReplaceTree(std::move(tree));
  if (outcome.ReadResult == KmlReadOk && !KmlModel->Tree().Empty()) {
    KmlTreeView->expand(KmlModel->index(0, 0));
    UtilPanel->show();
  }
}

}  // namespace marovel
