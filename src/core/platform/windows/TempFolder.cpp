#include "platform/TempFolder.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace marovel {

std::string TempFolder() {
  // GetTempPathW answers with the trailing backslash ($TMP, $TEMP, the
  // user's profile folder, else the Windows folder).
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return ".\\";
  return Utf8FromWide(std::wstring_view(buffer, n));
}

}  // namespace marovel
