// Renders the main window offscreen into a PNG file:
//   marovel-shot [--load FILE [--expand]] OUT.png [MENU.png]
// With --load, FILE is opened first as if it had been dropped on the window;
// --expand then opens every node of the tree.
// The second picture, when named, shows the KML tree menu as it pops up.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstring>

#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "shell/MainForm.h"

int main(int argc, char* argv[]) {
  const char* load = nullptr;
  bool expand = false;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--load") == 0) {
    load = argv[2];
    first = 3;
    if (argc > 3 && std::strcmp(argv[3], "--expand") == 0) {
      expand = true;
      first = 4;
    }
  }
  const int pictures = argc - first;
  if (pictures < 1 || pictures > 2) {
    std::fprintf(stderr, "usage: marovel-shot [--load FILE [--expand]] OUT.png [MENU.png]\n");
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
