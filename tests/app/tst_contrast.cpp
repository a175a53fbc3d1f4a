// Every text of the window, its About box and its messages reads under a
// light and under a dark palette: a contrast of at least 4.5:1 against what
// is behind it, computed from the colours the widgets are given.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "common/TaskMessage.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditor.h"
#include "kml/KmlTreePane.h"
#include "shell/AboutForm.h"
#include "shell/HelpPanel.h"
#include "shell/MainForm.h"
#include "widgets/FormStyle.h"
#include "widgets/MessageDialogs.h"

using namespace marovel;

namespace {

// The palettes a desktop gives: Qt's own light one, and a dark one as GNOME's
// Adwaita dark theme sets it.
QPalette DarkDesktopPalette() {
  QPalette p;
  const QColor window(0x35, 0x35, 0x35), base(0x2D, 0x2D, 0x2D), text(0xEE, 0xEE, 0xEC);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, window);
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::Highlight, QColor(0x35, 0x84, 0xE4));
    p.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  return p;
}

struct TTextOn {
  QString What;
  QColor Text;
  QColor Back;
};

// A widget's text role against its background role, as it paints them.
TTextOn Of(QWidget* widget, QPalette::ColorRole text, QPalette::ColorRole back) {
  const QPalette p = widget->palette();
  return {widget->objectName(), p.color(QPalette::Active, text), p.color(QPalette::Active, back)};
}

}  // namespace

class TestContrast : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

  void everyTextReads_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
  }
  void everyTextReads() {
    QFETCH(bool, dark);
    QApplication::setPalette(dark ? DarkDesktopPalette()
                                  : QApplication::style()->standardPalette());
    QCOMPARE(DarkPalette(), dark);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TAboutForm about(&form, nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    const TFormColors c = FormColors();
    QList<TTextOn> texts = {
        Of(&form, QPalette::WindowText, QPalette::Window),
        Of(form.GpxListsPane->PageControl, QPalette::WindowText, QPalette::Window),
        Of(form.KmlTreePane->KmlTreeView, QPalette::Text, QPalette::Base),
        Of(form.GpxListsPane->WaypointsTree, QPalette::Text, QPalette::Base),
        Of(form.GpxListsPane->TracksTree, QPalette::Text, QPalette::Base),
        Of(form.ItemEditor->Label5, QPalette::WindowText, QPalette::Window),
        Of(form.ItemEditor->NameEdit, QPalette::Text, QPalette::Base),
        Of(form.OpenBt, QPalette::ButtonText, QPalette::Button),
        Of(form.HelpPanel->HelpLabel, QPalette::WindowText, QPalette::Window),
        Of(form.HelpPanel->Label4, QPalette::WindowText, QPalette::Window),
        Of(form.HelpPanel->VideoLabel, QPalette::WindowText, QPalette::Window),
        Of(form.WaitPanel, QPalette::WindowText, QPalette::Window),
        Of(about.ProdNameLabel, QPalette::WindowText, QPalette::Window),
        Of(about.QuonLabel, QPalette::WindowText, QPalette::Window),
        Of(about.InfoLabel, QPalette::WindowText, QPalette::Window),
        Of(about.HomeBt, QPalette::ButtonText, QPalette::Button),
    };
    // The comment area in both its states.
    form.KmlTreePane->SetCmtPlaceholder();
    texts << Of(form.KmlTreePane->CmtMemo, QPalette::Text, QPalette::Base);
    texts.last().What += " placeholder";
    form.KmlTreePane->SetCmtText("Placemark");
    texts << Of(form.KmlTreePane->CmtMemo, QPalette::Text, QPalette::Base);
    // The information text also lies on the lightest corner of its gradient.
    const QImage gradient = about.BakImage->pixmap().toImage();
    texts << TTextOn{"InfoLabel on the gradient",
                     about.InfoLabel->palette().color(QPalette::WindowText),
                     QColor(gradient.pixel(0, 0))};
    texts << TTextOn{"tool tip", QToolTip::palette().color(QPalette::ToolTipText),
                     QToolTip::palette().color(QPalette::ToolTipBase)};
    // The popup menus' style sheet: entries, the selected one, a checked one.
    const QString sheet = form.findChild<QMenu*>("GeOptionsPopup")->styleSheet();
    for (const QColor& used : {c.Menu, c.FormText, c.MenuSelection, c.MenuChecked})
      QVERIFY2(sheet.contains(used.name()), qPrintable(used.name()));
    texts << TTextOn{"menu entry", c.FormText, c.Menu}
          << TTextOn{"selected menu entry", c.FormText, c.MenuSelection}
          << TTextOn{"checked menu entry", c.MenuChecked, c.Menu};
    // The message dialogs' instruction on the desktop's window colour.
    texts << TTextOn{"message instruction", c.Instruction,
                     QApplication::palette().color(QPalette::Window)};

    QStringList faults;
    for (const TTextOn& t : texts) {
      const double ratio = ContrastRatio(t.Text, t.Back);
      if (ratio < 4.5)
        faults << QString("%1: %2 on %3 is %4:1")
                      .arg(t.What, t.Text.name(), t.Back.name())
                      .arg(ratio, 0, 'f', 2);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    // Under the dark palette no designed light background is left.
    if (dark)
      for (const TTextOn& t : texts)
        QVERIFY2(t.Back.lightness() < 128 || t.What.contains("Bt"), qPrintable(t.What));
  }

  // The designed colours stay under a light palette.
  void theDesignedColoursUnderALightPalette() {
    const TFormColors c = FormColors();
    QCOMPARE(c.Form, QColor(0xCF, 0xD1, 0xD8));
    QCOMPARE(c.List, QColor(0xF4, 0xF8, 0xFA));
    QCOMPARE(c.Wait, QColor(0xD7, 0xE3, 0xEC));
    QCOMPARE(c.Tip, QColor(0xED, 0xEE, 0xF1));
    QCOMPARE(c.HelpText, QColor(0x00, 0x00, 0x80));
    QCOMPARE(c.Link, QColor(0x00, 0x00, 0xFF));
  }

  // Yes, No, Cancel stand in that order whatever the desktop's theme asks.
  void theButtonOrderIsTheMessagesOwn() {
    QStringList order;
    QTimer::singleShot(0, [&order] {
      auto* dialog = QApplication::activeModalWidget();
      auto* box = dialog->findChild<QDialogButtonBox*>("ButtonBox");
      QCOMPARE(box->style()->styleHint(QStyle::SH_DialogButtonLayout),
               int(QDialogButtonBox::WinLayout));
      QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
      std::sort(buttons.begin(), buttons.end(),
                [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
      for (QPushButton* b : buttons) order << b->text().remove('&');
      dialog->close();
    });
    TMainForm form;
    ShowTaskMessage(&form, "Marovel", "Question?", "", IconQuestion,
                    ButtonYes | ButtonNo | ButtonCancel);
    QCOMPARE(order, (QStringList{"Yes", "No", "Cancel"}));
  }
};

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
