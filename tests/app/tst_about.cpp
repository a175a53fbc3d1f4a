// The About box: its texts, hints, fonts and colours, the light look without
// the compositor's blur and the glass look with it, the gradient's pixels,
// and the addresses its buttons open.
#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegion>
#include <QtTest>
#include <memory>

#include "links/LinkCommands.h"
#include "shell/AboutForm.h"

using namespace marovel;

namespace {

// Plays the compositor: Has decides whether blur is on offer, and each region requested is kept in
// Asked, so the glass look can be tested on a desktop without blur.
class TFakeBlur : public IBlurBehind {
 public:
  bool Has = true;
  QList<QRegion> Asked;
  bool Available() override { return Has; }
  void EnableBlurBehind(QWidget*, const QRegion& region) override { Asked << region; }
};

// Reads the widget's palette, not painted pixels. Despite the name it also serves for backgrounds,
// through the Window role.
QColor TextColor(QWidget* widget, QPalette::ColorRole role) {
  return widget->palette().color(role);
}

}  // namespace

// Each test gets a fresh box without a blur object, whose opener only records addresses; the glass
// test builds its own box.
class TestAbout : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this before each test function, so addresses recorded by one test never reach
  // the next.
  void init() {
    Opened.clear();
    Box = std::make_unique<TAboutForm>(nullptr, [this](const QString& address) {
      Opened << address;
      return true;
    });
  }
  void cleanup() { Box.reset(); }

  void textsAndHints() {
    QCOMPARE(Box->windowTitle(), QString("About..."));
    QCOMPARE(Box->ProdNameLabel->text(), QString("  Marovel  "));
    QCOMPARE(Box->QuonLabel->text(), QString("  www.brelmont.com  "));
    QCOMPARE(Box->InfoLabel->text(), QString("version 6.3 (build 063000)\n\n"
                                             "(c) Brelmont technologies\nAll rights reserved."));
    QCOMPARE(Box->HomeBt->text(), QString("Home"));
    QCOMPARE(Box->VideoBt->text(), QString("Video"));
    // The button shows a picture only, so its accessible name, checked below, has to match the
    // tool tip instead of a caption.
    QCOMPARE(Box->ContactBt->text(), QString());
    QCOMPARE(Box->HomeBt->toolTip(), QString("Visit our home page"));
    QCOMPARE(Box->VideoBt->toolTip(), QString("View our demonstration video"));
    QCOMPARE(Box->ContactBt->toolTip(), QString("Send us your comments or suggestions"));
    for (QPushButton* button : {Box->HomeBt, Box->VideoBt, Box->ContactBt}) {
      QVERIFY(!button->icon().isNull());
      // Screen readers name each button, also the one with a picture only.
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
      QVERIFY(a != nullptr && !a->text(QAccessible::Name).isEmpty());
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(Box->ContactBt)->text(QAccessible::Name),
             QString("Send us your comments or suggestions"));
    // "&" is shown as it is.
    for (QLabel* label : {Box->ProdNameLabel, Box->QuonLabel, Box->InfoLabel})
      QCOMPARE(label->textFormat(), Qt::PlainText);
  }

  void placesFontsAndColours() {
    QCOMPARE(Box->size(), QSize(400, 235));
    // Equal limits mean the user cannot resize the box, which the fixed places below rely on.
    QCOMPARE(Box->minimumSize(), Box->maximumSize());
    // geometry() is relative to a widget's parent, so two rows can be compared with each other
    // only when their widgets share one.
    const struct {
      QWidget* widget;
      QRect geometry;
    } places[] = {
        {Box->IconImage, {13, 15, 128, 128}}, {Box->ProdNameLabel, {111, 6, 245, 45}},
        {Box->QuonImage, {350, 6, 48, 30}},   {Box->QuonLabel, {14, 216, 130, 20}},
        {Box->BakPanel, {150, 60, 250, 175}}, {Box->BakImage, {2, 2, 200, 100}},
        {Box->InfoLabel, {15, 7, 220, 70}},   {Box->HomeBt, {9, 79, 90, 25}},
        {Box->VideoBt, {105, 79, 90, 25}},    {Box->ContactBt, {201, 79, 40, 25}},
        {Box->GoldPanel, {0, 0, 12, 235}},
    };
    for (const auto& p : places) QCOMPARE(p.widget->geometry(), p.geometry);
    // Every picture lies whole inside the box, clear of its right edge (which
    // fractional scales round), and is drawn at its label's size.
    for (QLabel* picture : {Box->IconImage, Box->QuonImage}) {
      // The box is 400 wide; taking 2 off the right leaves columns 0 to 397. QuonImage starts at
      // 350 and is 48 wide, so it ends at 397 and just fits.
      QVERIFY2(Box->rect().adjusted(0, 0, -2, 0).contains(picture->geometry()),
               qPrintable(picture->objectName()));
      // The pixmap's size is divided by its device pixel ratio: at a ratio of 2 a 48 by 30 label
      // needs 96 by 60 pixels.
      QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), picture->size());
    }

    // This is the family asked for, not the one the system substitutes, so the check holds where
    // Tahoma is not installed.
    QCOMPARE(Box->font().families().first(), QString("Tahoma"));
    QCOMPARE(Box->font().pointSize(), 8);
    const QFont name = Box->ProdNameLabel->font();
    QCOMPARE(name.families().first(), QString("Arial"));
    QCOMPARE(name.pointSize(), 12);
    QVERIFY(name.bold() && name.italic());
    for (QPushButton* button : {Box->HomeBt, Box->VideoBt, Box->ContactBt}) {
      QCOMPARE(button->font().families().first(), QString("Arial"));
      // A size set in pixels, unlike the point sizes above; QFont reports -1 for the unit that was
      // not used.
      QCOMPARE(button->font().pixelSize(), 10);
      QCOMPARE(TextColor(button, QPalette::ButtonText), QColor(0x4B, 0x4B, 0x4B));
    }
    QCOMPARE(TextColor(Box->ProdNameLabel, QPalette::WindowText), QColor(0x01, 0x01, 0x01));
    QCOMPARE(TextColor(Box->QuonLabel, QPalette::WindowText), QColor(0x01, 0x01, 0x01));
    QCOMPARE(TextColor(Box->InfoLabel, QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(TextColor(Box->BakPanel, QPalette::Window), QColor(0xAC, 0xA7, 0xA2));
    QCOMPARE(TextColor(Box->GoldPanel, QPalette::Window), QColor(0x2D, 0x16, 0x00));
    // Holds because the box has not been shown yet: the next test finds 0xF0F0F0 in the same role
    // once it is up without blur. Do not call show() earlier in this test.
    QCOMPARE(TextColor(Box.get(), QPalette::Window), QColor(0x49, 0x32, 0x23));
    QCOMPARE(Box->QuonLabel->cursor().shape(), Qt::PointingHandCursor);
  }

  void withoutTheCompositorTheBoxIsLight() {
    Box->show();
    QVERIFY(QTest::qWaitForWindowExposed(Box.get()));
    QCOMPARE(TextColor(Box.get(), QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    QVERIFY(!Box->GlassFrame());
    // isHidden() asks whether the panel itself was hidden; isVisible() would also be false merely
    // because a parent is not shown.
    QVERIFY(Box->GoldPanel->isHidden());
    const QImage shown = Box->grab().toImage();
    // The point lies inside the 12 by 235 place of GoldPanel, so a strip still painted there would
    // show its dark colour.
    QCOMPARE(QColor(shown.pixel(5, 100)), QColor(0xF0, 0xF0, 0xF0));  // no left strip
  }

  void withTheCompositorTheFrameIsGlass() {
    // Declared before the box, so it is destroyed after it and the pointer stays valid throughout.
    TFakeBlur blur;
    TAboutForm glass(nullptr, nullptr, &blur);
    glass.show();
    QVERIFY(QTest::qWaitForWindowExposed(&glass));
    QVERIFY(glass.GlassFrame());
    QVERIFY(glass.GoldPanel->isVisible());
    // Comparing the whole list also fails when the box asks twice. The region covers columns 50 to
    // 349 of the top 50 rows.
    QCOMPARE(blur.Asked, QList<QRegion>{QRegion(50, 0, 300, 50)});
    QCOMPARE(TextColor(&glass, QPalette::Window), QColor(0x49, 0x32, 0x23));
  }

  void gradientPixels() {
    Box->show();
    QVERIFY(QTest::qWaitForWindowExposed(Box.get()));
    const QImage image = Box->BakImage->pixmap().toImage();
    QCOMPARE(image.size(), QSize(200, 100));
    // Two corners are already one step per channel from the end colour, while the middle is about
    // half way: its red, 0xCE or 206, lies between 241 at the start and 172 at the end.
    const struct {
      QPoint at;
      QRgb colour;
    } pixels[] = {{{0, 0}, 0xF1F0EF},
                  {{199, 0}, 0xADA8A3},
                  {{0, 99}, 0xADA8A3},
                  {{100, 50}, 0xCECCC8},
                  {{199, 99}, 0xACA7A2}};
    // The mask removes the alpha byte, and hexadecimal strings make a mismatch readable as a
    // colour.
    for (const auto& p : pixels)
      QCOMPARE(QString::number(image.pixel(p.at) & 0xFFFFFF, 16), QString::number(p.colour, 16));
    // The same in every run.
    QCOMPARE(
        TAboutForm::PaintGradient({200, 100}, QColor(0xF1, 0xF0, 0xEF), QColor(0xAC, 0xA7, 0xA2))
            .convertToFormat(image.format()),
        image);
  }

  void buttonsOpenTheirAddresses() {
    Box->show();
    QVERIFY(QTest::qWaitForWindowExposed(Box.get()));
    QTest::mouseClick(Box->HomeBt, Qt::LeftButton);
    QTest::mouseClick(Box->VideoBt, Qt::LeftButton);
    QTest::mouseClick(Box->ContactBt, Qt::LeftButton);
    QTest::mouseClick(Box->QuonLabel, Qt::LeftButton);
    // Order and number both count: a click that opened nothing, or opened twice, fails here. The
    // last address comes from a label, not a button.
    QCOMPARE(Opened, (QStringList{HomeUrl, Video, HomeContact, ProdUrl}));
  }

 private:
  std::unique_ptr<TAboutForm> Box;
  // Filled by the opener that init hands to Box.
  QStringList Opened;
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
