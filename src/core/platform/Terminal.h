// Whether a standard stream is a terminal (a person watching), not a pipe
// or a file.
#pragma once

namespace marovel {

bool StandardErrorIsTerminal();

}  // namespace marovel
