/*
 * Opens the message dialogs for real and checks the result code of each way out, the texts, the
 * layout and the thread rule. The calls under test block until the dialog is answered, so a test
 * first queues its answer with WhenModal and then makes the call. The answer runs inside the
 * dialog's own event loop, inspects the widgets by object name, and then clicks, presses a key or
 * closes. What it saw goes into local variables captured by reference, which the test compares
 * once the blocking call has returned.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <thread>

#include "widgets/MessageDialogs.h"

using namespace marovel;

namespace {

// Answers the next modal dialog as soon as it is up. A check that fails
// inside the answer leaves the dialog open: it is closed then, so that the
// test reports the failure instead of waiting forever.
void WhenModal(std::function<void(QWidget*)> answer) {
  // The zero timer fires from an event loop, and the next one to run is normally that of the
  // dialog. WhenModal must therefore come before the blocking call; placed after it, the dialog
  // would wait with nobody to answer.
  QTimer::singleShot(0, qApp, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    // The timer may fire before the dialog is up, so the answer is queued again for the next pass
    // of the loop.
    if (modal == nullptr) return WhenModal(answer);
    answer(modal);
    if (modal->isVisible()) modal->close();
  });
}

// Without a button box of that name the result is NoButton, so a comparison with the expected set
// fails instead of a null pointer being followed.
QDialogButtonBox::StandardButtons Offered(QWidget* dialog) {
  auto* box = dialog->findChild<QDialogButtonBox*>("ButtonBox");
  return box ? box->standardButtons() : QDialogButtonBox::NoButton;
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. Renaming one of such a pair means
// renaming the other.
class TestMessages : public QObject {
  Q_OBJECT
 private slots:
  void resultOfEachWayOut_data();
  void resultOfEachWayOut();
  void dialogShowsItsTexts_data();
  void dialogShowsItsTexts();
  void longTextsAreCut();
  void wordsLongerThanALineBreakInsideTheDialog();
  void messageBoxForm_data();
  void messageBoxForm();
  void captionedButtonKeepsItsResult();
  void coreMessagesAppearOverTheOwner();
  void noDialogOutsideTheWindowThread();
};

void TestMessages::resultOfEachWayOut_data() {
  QTest::addColumn<int>("buttons");
  QTest::addColumn<int>("offered");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<int>("result");
  // The expected sets are in Qt's button values, while the "buttons" column holds the program's
  // own bits, so each row also checks the translation between the two.
  const int ync = QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel;
  const int ok = QDialogButtonBox::Ok;
  // 11 is 1 + 2 + 8 and 24, further down, is 16 + 8. The bit they share is 8, and the button both
  // rows offer is Cancel.
  QTest::newRow("yes-no-cancel: yes") << 11 << ync << "Yes" << int(ResultYes);
  QTest::newRow("yes-no-cancel: no") << 11 << ync << "No" << int(ResultNo);
  QTest::newRow("yes-no-cancel: cancel") << 11 << ync << "Cancel" << int(ResultCancel);
  QTest::newRow("yes-no-cancel: escape") << 11 << ync << "escape" << int(ResultCancel);
  QTest::newRow("yes-no-cancel: closed") << 11 << ync << "close" << int(ResultCancel);
  QTest::newRow("ok: ok") << 4 << ok << "Ok" << int(ResultOk);
  // Escape gives ResultCancel even though this dialog offers no Cancel button, so a caller can
  // receive a result that it did not offer.
  QTest::newRow("ok: escape") << 4 << ok << "escape" << int(ResultCancel);
  QTest::newRow("retry-cancel: retry")
      << 24 << int(QDialogButtonBox::Retry | QDialogButtonBox::Cancel) << "Retry"
      << int(ResultRetry);
  // 32 shares no bit with 11, 4 or 24. The dialog still has to get a button, and it is Ok.
  QTest::newRow("no known bit offers ok") << 32 << ok << "Ok" << int(ResultOk);
}

void TestMessages::resultOfEachWayOut() {
  QFETCH(int, buttons);
  QFETCH(int, offered);
  QFETCH(QString, answer);
  QFETCH(int, result);
  // No row expects -1, so an answer that never ran cannot pass for a matching button set.
  int seenButtons = -1;
  WhenModal([&](QWidget* dialog) {
    seenButtons = int(Offered(dialog));
    if (answer == "escape") {
      QTest::keyClick(dialog, Qt::Key_Escape);
    } else if (answer == "close") {
      dialog->close();
    } else {
      const QMap<QString, QDialogButtonBox::StandardButton> named = {
          {"Yes", QDialogButtonBox::Yes},
          {"No", QDialogButtonBox::No},
          {"Ok", QDialogButtonBox::Ok},
          {"Cancel", QDialogButtonBox::Cancel},
          {"Retry", QDialogButtonBox::Retry}};
      // A new row must use "escape", "close" or one of these five names: any other name maps to
      // NoButton, for which the box has no button to click.
      const QDialogButtonBox::StandardButton which = named.value(answer);
      dialog->findChild<QDialogButtonBox*>("ButtonBox")->button(which)->click();
    }
  });
  QCOMPARE(ShowTaskMessage(nullptr, "Marovel", "Delete all items?", "", IconQuestion, buttons),
           result);
  QCOMPARE(seenButtons, offered);
}

void TestMessages::dialogShowsItsTexts_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("instruction");
  QTest::addColumn<QString>("content");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("title");
  QTest::addColumn<bool>("hasIcon");
  // The tags must appear as typed, which the check for Qt::PlainText below makes sure of.
  QTest::newRow("error, no content") << "Marovel"
                                     << "Error loading file <b>x</b>.kml"
                                     << "" << 98 << "Marovel" << true;
  // An empty caption falls back to the application's display name as the window title.
  QTest::newRow("no caption, content") << ""
                                       << "No waypoints found."
                                       << "Please verify and try it again..." << 81
                                       << QApplication::applicationDisplayName() << true;
  QTest::newRow("content only, warning") << "Marovel"
                                         << ""
                                         << "Only content" << 107 << "Marovel" << true;
  QTest::newRow("code 0: no icon") << "Marovel"
                                   << "Plain"
                                   << "" << 0 << "Marovel" << false;
  QTest::newRow("unknown code: no icon") << "Marovel"
                                         << "Plain"
                                         << "" << 500 << "Marovel" << false;
}

void TestMessages::dialogShowsItsTexts() {
  QFETCH(QString, caption);
  QFETCH(QString, instruction);
  QFETCH(QString, content);
  QFETCH(int, icon);
  QFETCH(QString, title);
  QFETCH(bool, hasIcon);
  WhenModal([&](QWidget* dialog) {
    QCOMPARE(dialog->windowTitle(), title);
    auto* main = dialog->findChild<QLabel*>("InstructionLabel");
    auto* more = dialog->findChild<QLabel*>("ContentLabel");
    // Both labels must exist even when their text is empty: an empty text hides its label, it does
    // not remove it.
    QVERIFY(main && more);
    QCOMPARE(main->text(), instruction);
    QCOMPARE(main->isVisible(), !instruction.isEmpty());
    QCOMPARE(main->textFormat(), Qt::PlainText);
    QVERIFY(main->font().bold());
    QVERIFY(main->font().pointSizeF() > more->font().pointSizeF());
    QCOMPARE(more->text(), content);
    QCOMPARE(more->isVisible(), !content.isEmpty());
    // The icon differs from the texts here: without a known code the label is not there at all,
    // rather than hidden.
    QCOMPARE(dialog->findChild<QLabel*>("IconLabel") != nullptr, hasIcon);
    // A text that fits the widest dialog stands on one line.
    for (QLabel* label : {main, more}) {
      // The 4 pixels leave out texts that only just fit, where one line or two could both be
      // right.
      if (label->isVisible() && label->fontMetrics().horizontalAdvance(label->text()) + 4 <= 520)
        QVERIFY2(label->height() < 2 * label->fontMetrics().lineSpacing(),
                 qPrintable(label->text()));
    }
    // The click comes last because the visibility checks above hold only while the dialog is open.
    dialog->findChild<QDialogButtonBox*>("ButtonBox")->button(QDialogButtonBox::Ok)->click();
  });
  QCOMPARE(ShowTaskMessage(nullptr, caption, instruction, content, icon, ButtonOk), int(ResultOk));
}

void TestMessages::longTextsAreCut() {
  struct Row {
    QString text;
    int kept;
  };
  const QString pair = QString::fromUtf8("\xF0\x9F\x8C\x8D");  // one character, two UTF-16 units
  const Row rows[] = {
      {"short", 5},
      {QString(1024, 'a'), 1024},
      {QString(1500, 'a'), 1024},
      {QString(1023, 'a') + pair, 1023},  // a surrogate pair is never split
  };
  // Sizes count UTF-16 units. In the last row 1023 + 2 makes 1025, one over the limit; cutting at
  // 1024 would keep half of the pair, so the whole pair goes and 1023 remain.
  for (const Row& r : rows) QCOMPARE(CutTaskText(r.text).size(), r.kept);

  // The dialog makes the cut itself, separately for each text: 3000 and 2000 units both come down
  // to the limit.
  WhenModal([](QWidget* dialog) {
    QCOMPARE(dialog->findChild<QLabel*>("InstructionLabel")->text().size(), TaskTextLimit);
    QCOMPARE(dialog->findChild<QLabel*>("ContentLabel")->text().size(), TaskTextLimit);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  ShowTaskMessage(nullptr, "Marovel", QString(3000, 'i'), QString(2000, 'c'), 81, ButtonOk);
}

// A text without blanks (a long path) breaks inside the dialog instead of
// running off its edge; Ctrl+C copies the whole message.
void TestMessages::wordsLongerThanALineBreakInsideTheDialog() {
  const QString path =
      "/home/user/" + QString(40, 'x') + "/" + QString(60, 'y') + "/" + QString(50, 'z') + ".kmz";
  const QString instruction = "The folder \"" + path + "\" does not have waypoints.";
  QString copied;
  WhenModal([&](QWidget* dialog) {
    for (const char* name : {"InstructionLabel", "ContentLabel"}) {
      auto* label = dialog->findChild<QLabel*>(name);
      // The label must still hold the original text, so break marks inserted into the path to make
      // it wrap would fail here.
      QCOMPARE(label->text(), name == QString("InstructionLabel") ? instruction : path);
      QVERIFY2(label->width() <= 520, name);
      // A label's position is relative to its parent widget, so its corner is mapped to the dialog
      // before the two rectangles are compared.
      QVERIFY2(QRect(QPoint(0, 0), dialog->size())
                   .contains(QRect(label->mapTo(dialog, QPoint(0, 0)), label->size())),
               name);
      // The text needs at least this many lines of the label's width.
      const int lines = label->fontMetrics().horizontalAdvance(label->text()) / label->width() + 1;
      // With a text 1200 pixels wide in a label of 500, the integer division gives 2, plus 1 makes
      // 3 lines, so the label must be at least three font heights tall. A smaller height would
      // mean that text is cut off.
      QVERIFY2(label->height() >= lines * label->fontMetrics().height(), name);
    }
    QVERIFY(dialog->width() < 700);
    // Emptied first, so that text left from earlier cannot pass for the copied message.
    QApplication::clipboard()->clear();
    dialog->activateWindow();
    // Shortcuts go to the active window, so the copy keys must wait until the dialog has become
    // active.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keySequence(dialog, QKeySequence::Copy);
    copied = QApplication::clipboard()->text();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  ShowTaskMessage(nullptr, "Marovel", instruction, path, 81, ButtonOk);
  QCOMPARE(copied, instruction + "\n\n" + path);
}

void TestMessages::messageBoxForm_data() {
  QTest::addColumn<QString>("instruction");
  QTest::addColumn<QString>("content");
  QTest::addColumn<int>("icon");
  QTest::addColumn<int>("buttons");
  QTest::addColumn<int>("press");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("result");
  // This form takes no caption: the title follows from the icon code, 98 giving "Error", 99
  // "Confirm" and 0 the application's name. The blank line between instruction and content appears
  // only when both are present.
  QTest::newRow("error ok") << "Cannot open file"
                            << "" << 98 << 4 << int(QMessageBox::Ok) << "Cannot open file"
                            << "Error" << int(ResultOk);
  QTest::newRow("question no") << "Delete?"
                               << "All items go." << 99 << 11 << int(QMessageBox::No)
                               << "Delete?\n\nAll items go."
                               << "Confirm" << int(ResultNo);
  QTest::newRow("content only, no icon")
      << ""
      << "Please verify and try it again..." << 0 << 4 << int(QMessageBox::Ok)
      << "Please verify and try it again..." << QApplication::applicationDisplayName()
      << int(ResultOk);
}

void TestMessages::messageBoxForm() {
  QFETCH(QString, instruction);
  QFETCH(QString, content);
  QFETCH(int, icon);
  QFETCH(int, buttons);
  QFETCH(int, press);
  QFETCH(QString, text);
  QFETCH(QString, title);
  QFETCH(int, result);
  WhenModal([&](QWidget* modal) {
    // The cast tells the two forms apart: this one must be a real QMessageBox.
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->windowTitle(), title);
    // Checks in both directions that code 0, and no other code in the table, leaves the box
    // without an icon; which icon is shown is not compared.
    QCOMPARE(box->icon() == QMessageBox::NoIcon, icon == 0);
    box->button(QMessageBox::StandardButton(press))->click();
  });
  QCOMPARE(ShowMessageBoxForm(nullptr, instruction, content, icon, buttons), result);
}

// A caller's caption replaces a standard one, shown as written ('&' is no
// shortcut mark); the button answers as the standard one, and Enter goes to
// a standard button.
void TestMessages::captionedButtonKeepsItsResult() {
  // The empty caption for No must leave the standard "&No" in place, as the message box at the end
  // shows. In the first dialog No is not offered, so its entry has no effect there.
  const TButtonCaptions captions = {{ButtonYes, "Zip64 & more"}, {ButtonNo, ""}};
  for (const char* press : {"captioned", "enter"}) {
    QString shown;
    WhenModal([&](QWidget* dialog) {
      auto* box = dialog->findChild<QDialogButtonBox*>("ButtonBox");
      QPushButton* yes = box->button(QDialogButtonBox::Yes);
      QPushButton* ok = box->button(QDialogButtonBox::Ok);
      // Qt draws "&&" as a single '&', so the doubled form in the button's text is what makes the
      // caption appear as written.
      shown = yes->text();
      QVERIFY(yes->icon().isNull());
      QVERIFY(ok->isDefault() && !yes->isDefault());
      // The QByteArray makes this a comparison of characters; two bare char pointers would be
      // compared by address.
      if (QByteArray(press) == "captioned")
        yes->click();
      else
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    const int result = ShowTaskMessage(nullptr, "Marovel", "News", "", IconInformation,
                                       ButtonYes | ButtonOk, captions);
    QCOMPARE(result, QByteArray(press) == "captioned" ? int(ResultYes) : int(ResultOk));
    QCOMPARE(shown, QString("Zip64 && more"));
  }
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box);
    QCOMPARE(box->button(QMessageBox::Yes)->text(), QString("Zip64 && more"));
    QCOMPARE(box->button(QMessageBox::No)->text(), QString("&No"));
    box->button(QMessageBox::Yes)->click();
  });
  QCOMPARE(ShowMessageBoxForm(nullptr, "News", "", IconInformation, ButtonYes | ButtonNo, captions),
           int(ResultYes));
}

void TestMessages::coreMessagesAppearOverTheOwner() {
  QVERIFY(IsVistaOrLater());  // the task-dialog form is the one used here
  QWidget owner;
  owner.show();
  // The owner is declared before the object that is given its address, so it is destroyed after
  // it.
  TDialogMessages messages(&owner);
  QWidget* seenParent = nullptr;
  QString seenTitle;
  WhenModal([&](QWidget* dialog) {
    seenParent = dialog->parentWidget();
    seenTitle = dialog->windowTitle();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  // No caption is passed here, so the title compared below has to come from MessageCaption.
  const int result = ShowMessage(messages, "No waypoints found.", IconInformation);
  QCOMPARE(result, int(ResultCancel));
  QCOMPARE(seenParent, &owner);
  QCOMPARE(seenTitle, QString(MessageCaption));
}

void TestMessages::noDialogOutsideTheWindowThread() {
  int result = -1;
  std::thread worker(
      [&result] { result = ShowTaskMessage(nullptr, "Marovel", "x", "", 98, ButtonOk); });
  // While the main thread waits here it runs no event loop, so no answer could reach a dialog; the
  // call has to return ResultNone by itself. The join also guarantees that the worker's write to
  // result is finished before it is read.
  worker.join();
  QCOMPARE(result, int(ResultNone));
}

// Creates the application object before any test runs; WhenModal needs it for its timer. The moc
// file is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
