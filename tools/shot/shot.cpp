// Renders the main window offscreen into a PNG file:
//   marovel-shot [--load FILE [--expand]] OUT.png [MENU.png]
// With --load, FILE is opened first as if it had been dropped on the window;
// --expand then opens every node of the tree.
// The second picture, when named, shows the KML tree menu as it pops up.
//   marovel-shot --load FILE --preview "Folder/Node" [--size WxH] OUT.png
// selects that node (captions from the top level, "/" between them) and shows
// it in the preview pane, in a window of the given size.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPixmap>
#include <QSize>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstring>

#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "preview/PreviewJobs.h"
#include "preview/PreviewPane.h"
#include "shell/MainForm.h"

int main(int argc, char* argv[]) {
  const char* load = nullptr;
  const char* preview = nullptr;
  QSize size;
  bool expand = false;
  int first = 1;
  while (first < argc && std::strncmp(argv[first], "--", 2) == 0) {
    if (std::strcmp(argv[first], "--expand") == 0) {
      expand = true;
      ++first;
    } else if (first + 1 < argc && std::strcmp(argv[first], "--load") == 0) {
      load = argv[first + 1];
      first += 2;
    } else if (first + 1 < argc && std::strcmp(argv[first], "--preview") == 0) {
      preview = argv[first + 1];
      first += 2;
    } else if (first + 1 < argc && std::strcmp(argv[first], "--size") == 0) {
      int w = 0, h = 0;
      if (std::sscanf(argv[first + 1], "%dx%d", &w, &h) == 2) size = QSize(w, h);
      first += 2;
    } else {
      break;
    }
  }
  const int pictures = argc - first;
  if (pictures < 1 || pictures > 2) {
    std::fprintf(stderr,
                 "usage: marovel-shot [--load FILE [--expand]] [--preview NODE] [--size WxH] "
                 "OUT.png [MENU.png]\n");
    return 2;
  }
  const char* out = argv[first];
  const char* menuOut = pictures == 2 ? argv[first + 1] : nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The picture shows the window alone, without an online notice.
  qputenv("MAROVEL_NOTICE_URL", "off");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName("Marovel");
  QApplication::setApplicationDisplayName("Marovel");
  marovel::TMainForm form;
  if (size.isValid()) form.resize(size);
  form.show();
  QApplication::processEvents();
  if (load != nullptr) {
    QElapsedTimer clock;
    clock.start();
    form.LoadCommand->LoadKmlFile(QString::fromLocal8Bit(load));
    const qint64 loaded = clock.restart();
    std::fprintf(stderr, "marovel-shot: loaded in %lld ms\n", static_cast<long long>(loaded));
    if (expand) {
      form.KmlTreePane->KmlTreeView->expandAll();
      const qint64 expanded = clock.elapsed();
      std::fprintf(stderr, "marovel-shot: expanded in %lld ms\n", static_cast<long long>(expanded));
    }
  }
  if (preview != nullptr) {
    auto* model = form.KmlTreePane->KmlModel;
    QModelIndex index;
    for (const QString& caption : QString::fromUtf8(preview).split('/')) {
      QModelIndex found;
      for (int row = 0; row < model->rowCount(index) && !found.isValid(); ++row)
        if (model->index(row, 0, index).data().toString() == caption)
          found = model->index(row, 0, index);
      if (!found.isValid()) {
        std::fprintf(stderr, "marovel-shot: no node %s\n", qPrintable(caption));
        return 1;
      }
      form.KmlTreePane->KmlTreeView->expand(found);
      index = found;
    }
    form.PreviewAction->setChecked(true);
    form.KmlTreePane->KmlTreeView->setFocus();
    form.KmlTreePane->KmlTreeView->setCurrentIndex(index);
    QElapsedTimer clock;
    clock.start();
    form.PreviewPane->Jobs().WaitForDone();
    QApplication::processEvents();
    std::fprintf(stderr, "marovel-shot: prepared in %lld ms\n",
                 static_cast<long long>(clock.elapsed()));
  }
  // Let the event loop run dry once, so the idle handler hides the wait panel.
  // (Quitting the application itself would close the window first.)
  QEventLoop idle;
  QTimer::singleShot(100, &idle, &QEventLoop::quit);
  idle.exec();
  if (!form.grab().save(QString::fromLocal8Bit(out))) {
    std::fprintf(stderr, "marovel-shot: cannot write %s\n", out);
    return 1;
  }
  if (menuOut != nullptr) {
    form.KmlTreePane->KmlTreePopup->popup(form.mapToGlobal(QPoint(40, 80)));
    QApplication::processEvents();
    const bool saved = form.KmlTreePane->KmlTreePopup->grab().save(QString::fromLocal8Bit(menuOut));
    form.KmlTreePane->KmlTreePopup->hide();
    if (!saved) {
      std::fprintf(stderr, "marovel-shot: cannot write %s\n", menuOut);
      return 1;
    }
  }
  return 0;
}
