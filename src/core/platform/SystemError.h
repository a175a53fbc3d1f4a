// The system's own word for why a call failed: the error number it left for
// this thread, and its text as the system words it, for a message's content.
#pragma once

#include <string>

namespace marovel {

// The error of the last failed system call of this thread (errno on POSIX
// systems, GetLastError on Windows); 0 after ClearSystemError when no call
// has failed since.
int LastSystemError();
void ClearSystemError();

// The system's text for an error number ("No space left on device"), in
// UTF-8 without a final full stop or line break; empty for 0.
std::string SystemErrorText(int error);

}  // namespace marovel
