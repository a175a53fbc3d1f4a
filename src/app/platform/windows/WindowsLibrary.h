// A system DLL loaded when it is first needed and its entry points looked up
// at run time, so that the program also starts where a DLL or an entry point
// is missing.
#pragma once

#include <windows.h>

namespace marovel {

class TWindowsLibrary {
 public:
  explicit TWindowsLibrary(const wchar_t* name) : Module_(::LoadLibraryW(name)) {}
  ~TWindowsLibrary() {
    if (Module_ != nullptr) ::FreeLibrary(Module_);
  }
  TWindowsLibrary(const TWindowsLibrary&) = delete;
  TWindowsLibrary& operator=(const TWindowsLibrary&) = delete;

  // The entry point as a function of type F; null when the DLL or the entry
  // point is missing.
  template <typename F>
  F Entry(const char* name) const {
    if (Module_ == nullptr) return nullptr;
    // Through void (*)(), which converts to every function type without a
    // warning.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(Module_, name)));
  }

 private:
  HMODULE Module_;
};

}  // namespace marovel
