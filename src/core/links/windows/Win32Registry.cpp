/*
 * Reads the registry through the wide-character Win32 calls, converting UTF-8 on the way in and
 * back on the way out. A key from OpenKey stays open until it is given to CloseKey; KeyExists does
 * both itself. ReadString turns its failures into empty text.
 */
#include "links/windows/Win32Registry.h"

#include <windows.h>

#include <vector>

#include "platform/windows/WideText.h"

namespace marovel {

namespace {

HKEY RootKey(TRegRoot root) {
  return root == TRegRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
}

}  // namespace

bool TWin32Registry::KeyExists(TRegRoot root, const std::string& path) {
  TRegKey key = 0;
  // Existence is tested by opening for reading, so a key the user may not read counts as absent.
  if (!OpenKey(root, path, key)) return false;
  CloseKey(key);
  return true;
}

bool TWin32Registry::OpenKey(TRegRoot root, const std::string& path, TRegKey& key) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(RootKey(root), WideFromUtf8(path).c_str(), 0, KEY_READ, &opened) !=
      ERROR_SUCCESS)
    return false;
  key = reinterpret_cast<TRegKey>(opened);
  return true;
}

std::string TWin32Registry::ReadString(TRegKey key, const std::string& name) {
  const HKEY hkey = reinterpret_cast<HKEY>(key);
  const std::wstring wideName = WideFromUtf8(name);
  // The value may change between asking its size and reading it: then again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0, bytes = 0;
    // REG_EXPAND_SZ text is returned with its %NAME% references intact; TExtensionLookup expands
    // them in templates.
    if (::RegQueryValueExW(hkey, wideName.c_str(), nullptr, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      return {};
    // The extra element keeps the buffer non-empty for a zero-byte value and absorbs an odd byte
    // count: 10 bytes give 6 characters of room.
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const LONG r = ::RegQueryValueExW(hkey, wideName.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(text.data()), &size);
    if (r == ERROR_MORE_DATA) continue;
    if (r != ERROR_SUCCESS) return {};
    // Stored strings need not end with their terminator, or may hold more.
    std::wstring value(text.data(), size / sizeof(wchar_t));
    // Cuts at the first null character, which drops a stored terminator and whatever follows it.
    value.resize(std::wcslen(value.c_str()));
    return Utf8FromWide(value);
  }
  return {};
}

void TWin32Registry::CloseKey(TRegKey key) {
  ::RegCloseKey(reinterpret_cast<HKEY>(key));
}

}  // namespace marovel
