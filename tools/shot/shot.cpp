// Renders the main window offscreen into a PNG file:
//   marovel-shot OUT.png [MENU.png]
// The second file, when given, shows the KML tree menu as it pops up.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <cstdio>

#include "shell/MainForm.h"

int main(int argc, char* argv[]) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: marovel-shot OUT.png [MENU.png]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Marovel");
  QApplication::setApplicationDisplayName("Marovel");
  marovel::TMainForm form;
  form.show();
  QApplication::processEvents();
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "marovel-shot: cannot write %s\n", argv[1]);
    return 1;
  }
  if (argc == 3) {
    form.KmlTreePopup->popup(form.mapToGlobal(QPoint(40, 80)));
    QApplication::processEvents();
    const bool saved = form.KmlTreePopup->grab().save(QString::fromLocal8Bit(argv[2]));
    form.KmlTreePopup->hide();
    if (!saved) {
      std::fprintf(stderr, "marovel-shot: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
