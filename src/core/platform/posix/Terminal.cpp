/*
 * Answers through isatty on the standard error descriptor, not the stdio stream.
 */
#include "platform/Terminal.h"

#include <unistd.h>

namespace marovel {

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace marovel
