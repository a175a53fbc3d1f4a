#include "platform/AnsiCodePage.h"

namespace marovel {

unsigned SystemAnsiCodePage() {
  return kWindows1252;
}

bool DecodeCodePage(unsigned /*codePage*/, std::string_view /*bytes*/, std::string& /*utf8*/) {
  return false;
}

bool IsSingleByteCodePage(unsigned /*codePage*/) {
  return true;
}

}  // namespace marovel
