// The load command of the window: the Open button, files dropped on the
// window and Google Earth's places file. It reads a KML or KMZ file into the
// workspace apart from the view, and has the KML tree pane show it in one
// step when it is complete.
#pragma once

#include <QObject>
#include <QString>

class QFileDialog;
class QWidget;

namespace marovel {

// The property of OpenVistaDialog that holds the file last opened or dropped.
inline constexpr const char* kOpenFileNameProperty = "fileName";

class IPaneHost;
class TKmlTreePane;
class TWorkspace;

class TLoadCommand : public QObject {
  Q_OBJECT
 public:
  // The open dialog is a child of window; pane shows what is read.
  TLoadCommand(QWidget* window, IPaneHost& host, TWorkspace& workspace, TKmlTreePane& pane);

  // The open-file dialog, made at its first use; it keeps the last file
  // name from one use to the next (as its kOpenFileNameProperty: the
  // dialog's own selection follows the folder it shows, which it reads in
  // the background).
  QFileDialog* OpenVistaDialog = nullptr;

  // Opens a KML or KMZ file into the tree; an empty path asks the user.
  void LoadKmlFile(QString path);
  // Whether path names a KML or KMZ file by its extension. When it does not,
  // says so ("NAME" is not a KML or KMZ file.) and leaves all as it was.
  bool AcceptsFile(const QString& path);
  // The open dialog shows the file and keeps its name as the one last opened.
  void RememberOpenedFile(const QString& path);
  // The file name that the open dialog holds: the file last opened or
  // dropped; empty before the first one.
  QString OpenedFileName() const;

 public slots:
  void LoadBtClick();

 signals:
  // A load begins (the window comes to the front and its help goes).
  void LoadStarting();
  // The file at path is read into the tree (its old content is gone).
  void FileLoading(const QString& path);
  // The load that FileLoading announced has ended (read, failed or
  // cancelled) and its tree is shown.
  void LoadFinished();

 private:
  QFileDialog* OpenDialog();

  QWidget* Window_;
  IPaneHost& Host_;
  TWorkspace& Workspace_;
  TKmlTreePane& Pane_;
};

}  // namespace marovel
