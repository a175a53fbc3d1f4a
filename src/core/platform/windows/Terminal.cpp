/*
 * Asks the C runtime whether stderr's descriptor is a character device.
 */
#include "platform/Terminal.h"

#include <io.h>

#include <cstdio>

namespace marovel {

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

}  // namespace marovel
