// A stand-in for a registered program: appends its command line, in UTF-8,
// as one line to the file that MAROVEL_STAND_IN_RECORD names, and ends.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  wchar_t record[MAX_PATH + 1];
  const DWORD n = ::GetEnvironmentVariableW(L"MAROVEL_STAND_IN_RECORD", record, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return 2;
  const wchar_t* line = ::GetCommandLineW();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8.data(), size, nullptr, nullptr);
  utf8.back() = '\n';
  FILE* out = ::_wfopen(record, L"ab");
  if (out == nullptr) return 1;
  std::fwrite(utf8.data(), 1, utf8.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
