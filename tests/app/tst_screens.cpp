// The window opens wholly inside the screen's available area at every
// scaling, and nothing of it is cut at its minimum size.
#include <QAbstractButton>
#include <QScreen>
#include <QtTest>

#include "gpx/ItemEditor.h"
#include "shell/MainForm.h"
#include "shell/ScreenFit.h"

using namespace marovel;

namespace {

const QRect kDesigned(195, 119, 640, 420);
const QSize kMinimum(640, 420);
const QMargins kFrame(4, 26, 4, 4);

}  // namespace

class TestScreens : public QObject {
  Q_OBJECT
 private slots:
  // Screens and scalings as users have them: the available area in logical
  // pixels is the screen's less a 40-pixel task bar, divided by the scale.
  void theWindowFitsAtEveryScale_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("designedPlace");
    for (const QSize screen : {QSize(1280, 900), QSize(1366, 768), QSize(1920, 1080)})
      for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        const int width = int(screen.width() / scale), height = int((screen.height() - 40) / scale);
        const bool maximised = width < 648 || height < 450;
        const bool designed = !maximised && 195 + 644 <= width && 119 + 450 <= height;
        QTest::addRow("%dx%d at %d %%", screen.width(), screen.height(), int(scale * 100))
            << screen << scale << maximised << designed;
      }
  }
  void theWindowFitsAtEveryScale() {
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFETCH(bool, maximised);
    QFETCH(bool, designedPlace);
    const QRect area(0, 0, int(screen.width() / scale), int((screen.height() - 40) / scale));
    const TScreenFit fit = FitToScreen(kDesigned, kMinimum, kFrame, area);
    QCOMPARE(fit.Maximised, maximised);
    QVERIFY2(area.contains(fit.Client.marginsAdded(kFrame)),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(fit.Client.x())
                            .arg(fit.Client.y())
                            .arg(fit.Client.width())
                            .arg(fit.Client.height())));
    QVERIFY(fit.Minimum.width() + 8 <= area.width() && fit.Minimum.height() + 30 <= area.height());
    QVERIFY(fit.Client.width() >= fit.Minimum.width() &&
            fit.Client.height() >= fit.Minimum.height());
    if (designedPlace) QCOMPARE(fit.Client, kDesigned);
    if (!maximised && !designedPlace) {
      // Centred: as much room left as right, above as below (to a pixel).
      const QRect outer = fit.Client.marginsAdded(kFrame);
      QVERIFY(qAbs((outer.left() - area.left()) - (area.right() - outer.right())) <= 1);
      QVERIFY(qAbs((outer.top() - area.top()) - (area.bottom() - outer.bottom())) <= 1);
    }
  }

  // A place remembered on a screen that is gone, or a window larger than the
  // screen it is brought back to, comes back inside.
  void aWindowOffTheScreenComesBack() {
    const QRect area(0, 0, 1024, 728);
    const TScreenFit left = FitToScreen(QRect(-2000, 100, 640, 420), kMinimum, kFrame, area);
    QVERIFY(area.contains(left.Client.marginsAdded(kFrame)));
    const TScreenFit large = FitToScreen(QRect(0, 0, 1800, 1000), kMinimum, kFrame, area);
    QVERIFY(area.contains(large.Client.marginsAdded(kFrame)));
    QCOMPARE(large.Client.size(), QSize(1016, 698));
  }

  // The window itself on the test's screen, and at its minimum size: every
  // control of the editor lies whole inside the window.
  void theWindowOpensInsideTheScreenAndNothingIsCut() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    QVERIFY(area.contains(form.geometry()));
    form.resize(form.minimumSize());
    QTRY_COMPARE(form.size(), form.minimumSize());
    for (QWidget* control : form.ItemEditor->findChildren<QWidget*>()) {
      const QRect inWindow(control->mapTo(&form, QPoint(0, 0)), control->size());
      QVERIFY2(form.rect().contains(inWindow), qPrintable(control->objectName()));
    }
  }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
