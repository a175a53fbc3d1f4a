// The system's own task dialog (Windows): each way out gives the result code
// of its button, a dialog asked for no known button offers OK, and a button
// with a caption of the caller's shows it as written and keeps its result.
// Elsewhere there is no system task dialog, and the caller draws its own.
#include <QtTest>
#include <optional>
#include <string>
#include <thread>

#include "common/TaskMessage.h"
#include "platform/SystemTaskDialog.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace marovel;

namespace {

#ifdef _WIN32
// Waits (up to 20 s) for the window captioned caption and presses its button
// with the identifier button, or closes it as its close box does (button 0).
// Answers the text of the button pressed; "<no button>" when the dialog has
// no such button, "<no dialog>" when none came up.
std::wstring Answer(const std::wstring& caption, int button) {
  for (int i = 0; i < 400; ++i) {
    const HWND dialog = ::FindWindowW(nullptr, caption.c_str());
    if (dialog != nullptr && ::IsWindowVisible(dialog)) {
      if (button == 0) {
        ::PostMessageW(dialog, WM_CLOSE, 0, 0);
        return L"";
      }
      const HWND control = ::GetDlgItem(dialog, button);
      wchar_t text[256] = L"";
      if (control != nullptr) ::GetWindowTextW(control, text, 256);
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
      return control != nullptr ? text : L"<no button>";
    }
    ::Sleep(50);
  }
  return L"<no dialog>";
}
#endif

}  // namespace

class TestSystemTaskDialog : public QObject {
  Q_OBJECT
 private slots:
  void resultOfEachWayOut_data();
  void resultOfEachWayOut();
};

void TestSystemTaskDialog::resultOfEachWayOut_data() {
  QTest::addColumn<int>("buttons");
  QTest::addColumn<QString>("retryCaption");
  QTest::addColumn<int>("press");  // the button's identifier; 0 closes the dialog
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("pressedText");  // checked when not empty
  const int ync = ButtonYes | ButtonNo | ButtonCancel;
  const int retry = ButtonRetry | ButtonCancel;
  // The dialog's button identifiers are the result codes of their buttons.
  QTest::newRow("Yes of Yes, No, Cancel") << ync << "" << 6 << int(ResultYes) << "";
  QTest::newRow("No of Yes, No, Cancel") << ync << "" << 7 << int(ResultNo) << "";
  QTest::newRow("Cancel of Yes, No, Cancel") << ync << "" << 2 << int(ResultCancel) << "";
  QTest::newRow("OK closed by its close box")
      << int(ButtonOk) << "" << 0 << int(ResultCancel) << "";
  QTest::newRow("no known button offers OK") << 0 << "" << 1 << int(ResultOk) << "";
  QTest::newRow("Retry of Retry, Cancel") << retry << "" << 4 << int(ResultRetry) << "";
  QTest::newRow("captioned Retry")
      << retry << "Try & again" << 4 << int(ResultRetry) << "Try && again";
}

void TestSystemTaskDialog::resultOfEachWayOut() {
  QFETCH(int, buttons);
  QFETCH(QString, retryCaption);
  QFETCH(int, press);
  QFETCH(int, result);
  QFETCH(QString, pressedText);
  QMap<int, QString> captions;
  if (!retryCaption.isEmpty()) captions[ButtonRetry] = retryCaption;
  const QString caption = QStringLiteral("Marovel test: %1").arg(QTest::currentDataTag());
#ifdef _WIN32
  std::wstring pressed;
  std::thread answering([&] { pressed = Answer(caption.toStdWString(), press); });
  const std::optional<int> shown = ShowSystemTaskDialog(nullptr, caption, "Instruction", "Content",
                                                        IconQuestion, buttons, captions);
  answering.join();
  QVERIFY(shown.has_value());
  QCOMPARE(*shown, result);
  QVERIFY(pressed != L"<no dialog>" && pressed != L"<no button>");
  // The task dialog's own buttons take '&' for an access key: a caption's is
  // doubled to be shown as it is.
  if (!pressedText.isEmpty()) QCOMPARE(QString::fromStdWString(pressed), pressedText);
#else
  Q_UNUSED(press);
  Q_UNUSED(result);
  Q_UNUSED(pressedText);
  QVERIFY(!ShowSystemTaskDialog(nullptr, caption, "Instruction", "Content", IconQuestion, buttons,
                                captions)
               .has_value());
#endif
}

QTEST_APPLESS_MAIN(TestSystemTaskDialog)
#include "tst_systemtaskdialog.moc"
