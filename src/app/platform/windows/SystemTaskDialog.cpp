#include "platform/SystemTaskDialog.h"

#include <windows.h>
// After windows.h, on which it builds.
#include <commctrl.h>

#include <QGuiApplication>
#include <QWidget>
#include <string>
#include <vector>

#include "common/TaskMessage.h"
#include "platform/NativeWindow.h"
#include "platform/windows/WindowsLibrary.h"

namespace marovel {
namespace {

struct TButtonBit {
  int bit;
  TASKDIALOG_COMMON_BUTTON_FLAGS common;
  int id;  // the dialog's button identifier, which is also the result code
};

constexpr TButtonBit ButtonBits[] = {
    {ButtonYes, TDCBF_YES_BUTTON, IDYES},       {ButtonNo, TDCBF_NO_BUTTON, IDNO},
    {ButtonOk, TDCBF_OK_BUTTON, IDOK},          {ButtonCancel, TDCBF_CANCEL_BUTTON, IDCANCEL},
    {ButtonRetry, TDCBF_RETRY_BUTTON, IDRETRY},
};

using TTaskDialogIndirect = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);

std::wstring Wide(const QString& text) {
  return text.toStdWString();
}

// The system's icon of the kind: the task dialog's own for information,
// warning and error, the system's question mark for a question.
void SetIcon(TASKDIALOGCONFIG& config, int icon) {
  switch (IconKindOf(icon)) {
    case TIconKind::Information:
      config.pszMainIcon = TD_INFORMATION_ICON;
      break;
    case TIconKind::Warning:
      config.pszMainIcon = TD_WARNING_ICON;
      break;
    case TIconKind::Error:
      config.pszMainIcon = TD_ERROR_ICON;
      break;
    case TIconKind::Question:
      config.hMainIcon = ::LoadIconW(nullptr, IDI_QUESTION);
      config.dwFlags |= TDF_USE_HICON_MAIN;
      break;
    case TIconKind::None:
      break;
  }
}

int ResultOf(int button) {
  switch (button) {
    case IDOK:
      return ResultOk;
    case IDCANCEL:
      return ResultCancel;
    case IDRETRY:
      return ResultRetry;
    case IDYES:
      return ResultYes;
    case IDNO:
      return ResultNo;
    default:
      return ResultNone;
  }
}

}  // namespace

bool SystemIsVistaOrLater() {
  // RtlGetVersion tells the true version; GetVersionEx answers what the
  // program's manifest names.
  static const TWindowsLibrary ntdll(L"ntdll.dll");
  const auto getVersion = ntdll.Entry<TRtlGetVersion>("RtlGetVersion");
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (getVersion == nullptr || getVersion(&info) != 0) return false;
  return info.dwMajorVersion >= 6;
}

std::optional<int> ShowSystemTaskDialog(QWidget* owner, const QString& caption,
                                        const QString& instruction, const QString& content,
                                        int icon, int buttons, const QMap<int, QString>& captions) {
  // Common Controls 6 (which the program's manifest asks for) has the task
  // dialog; older ones do not.
  const TWindowsLibrary comctl32(L"comctl32.dll");
  const auto taskDialog = comctl32.Entry<TTaskDialogIndirect>("TaskDialogIndirect");
  if (taskDialog == nullptr) return std::nullopt;

  const std::wstring title =
      Wide(caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption);
  const std::wstring mainInstruction = Wide(instruction), text = Wide(content);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = static_cast<HWND>(NativeWindowHandle(owner));
  // Escape and the close box count as Cancel, as they do with every button
  // set; the dialog opens over its owner.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.c_str();
  config.pszMainInstruction = instruction.isEmpty() ? nullptr : mainInstruction.c_str();
  config.pszContent = content.isEmpty() ? nullptr : text.c_str();
  SetIcon(config, icon);

  // A button with a caption of the caller's is one of the dialog's own
  // buttons (with the standard button's identifier); the others are the
  // system's common buttons. A caption is shown as written: '&' marks no
  // access key.
  std::vector<std::wstring> texts;
  std::vector<TASKDIALOG_BUTTON> own;
  int firstStandard = 0;
  for (const TButtonBit& b : ButtonBits) {
    if (!(buttons & b.bit)) continue;
    QString given = captions.value(b.bit);
    if (given.isEmpty()) {
      config.dwCommonButtons |= b.common;
      if (firstStandard == 0) firstStandard = b.id;
      continue;
    }
    texts.push_back(Wide(given.replace(QLatin1Char('&'), QStringLiteral("&&"))));
    own.push_back({b.id, nullptr});
  }
  for (size_t i = 0; i < own.size(); ++i) own[i].pszButtonText = texts[i].c_str();
  if (!own.empty()) {
    config.pButtons = own.data();
    config.cButtons = static_cast<UINT>(own.size());
    // Enter goes to a standard button when there is one: a captioned button
    // offers something beyond the message.
    config.nDefaultButton = firstStandard;
  }
  // A dialog asked for no button offers OK.
  if (config.dwCommonButtons == 0 && own.empty()) config.dwCommonButtons = TDCBF_OK_BUTTON;

  int button = 0;
  if (FAILED(taskDialog(&config, &button, nullptr, nullptr))) return std::nullopt;
  return ResultOf(button);
}

}  // namespace marovel
