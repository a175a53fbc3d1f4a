// The save command of the main window: SaveBt asks for a file name and has
// the GPX writer store the three lists in that file.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace marovel {

class IPaneHost;
struct TGpxLists;

class TSaveCommand : public QObject {
  Q_OBJECT
 public:
  // The save dialog is a child of window; openedFileName answers the file
  // last opened or dropped (empty before the first), which the dialog
  // proposes.
  TSaveCommand(QWidget* window, TGpxLists& lists, IPaneHost& host,
               std::function<QString()> openedFileName);

  // The save dialog, made at the first save; it lives as long as the window
  // so that the type chosen at one save is still selected at the next.
  QFileDialog* SaveVistaDialog();

 public slots:
  // Asks for a file name and writes the three lists as one GPX file; true
  // when the file was written (false when the dialog was cancelled or the
  // writing failed).
  bool SaveBtClick();

 signals:
  // The lists were written to fileName.
  void Saved(const QString& fileName);

 private:
  QWidget* Window_;
  TGpxLists& Lists_;
  IPaneHost& Host_;
  std::function<QString()> OpenedFileName_;
};

}  // namespace marovel
