/*
 * Hands a file to the Windows shell and passes back its raw answer as a number for the caller to
 * judge.
 */
#include "links/windows/Win32Shell.h"

#include <windows.h>
// After windows.h, on which it builds.
#include <shellapi.h>

#include "platform/windows/WideText.h"

namespace marovel {

int TWin32Shell::ShellOpen(const std::string& file, const std::string& parameters,
                           bool ownedByApplication) {
  const HWND owner = ownedByApplication ? static_cast<HWND>(Owner_) : nullptr;
  const std::wstring wideParameters = WideFromUtf8(parameters);
  const HINSTANCE r = ::ShellExecuteW(owner, L"open", WideFromUtf8(file).c_str(),
                                      parameters.empty() ? nullptr : wideParameters.c_str(),
                                      nullptr, SW_SHOWNORMAL);
  // ShellExecuteW returns a number dressed as a handle: above 32 means started, 32 or less is an
  // error code.
  return static_cast<int>(reinterpret_cast<INT_PTR>(r));
}

}  // namespace marovel
