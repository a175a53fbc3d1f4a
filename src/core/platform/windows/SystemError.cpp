/*
 * Reads and clears the calling thread's last Win32 error, and turns such a code into UTF-8 text.
 * The code must be fetched before another system call replaces it.
 */
#include "platform/SystemError.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace marovel {

int LastSystemError() {
  return static_cast<int>(::GetLastError());
}

void ClearSystemError() {
  ::SetLastError(0);
}

std::string SystemErrorText(int error) {
  if (error == 0) return {};
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, hence the pointer's address and the LocalFree below. Inserts
  // such as %1 stay as they are, since no arguments are passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) text = Utf8FromWide(std::wstring_view(buffer, length));
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '.' || text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

}  // namespace marovel
