#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace marovel {

int LastSystemError() {
  return errno;
}

void ClearSystemError() {
  errno = 0;
}

std::string SystemErrorText(int error) {
  if (error == 0) return {};
  // strerror's text is the C library's, in the language of LC_MESSAGES.
  std::string text = std::strerror(error);
  while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

}  // namespace marovel
