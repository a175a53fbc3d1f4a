#include "platform/AnsiCodePage.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace marovel {

unsigned SystemAnsiCodePage() {
  return ::GetACP();
}

bool DecodeCodePage(unsigned codePage, std::string_view bytes, std::string& utf8) {
  utf8.clear();
  if (bytes.empty()) return true;
  // No MB_ERR_INVALID_CHARS: a byte the code page does not define becomes a
  // character of the system's choice rather than failing the whole text.
  const int size = static_cast<int>(bytes.size());
  const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), n) != n) return false;
  utf8 = Utf8FromWide(wide);
  return true;
}

bool IsSingleByteCodePage(unsigned codePage) {
  CPINFO info;
  return ::GetCPInfo(codePage, &info) && info.MaxCharSize == 1;
}

}  // namespace marovel
