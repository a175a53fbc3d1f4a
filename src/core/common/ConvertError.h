#pragma once

#include <stdexcept>
#include <string>

namespace marovel {

// Raised by the text conversions (a malformed time zone, a malformed character
// reference). It ends the reading or the command that met it.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace marovel
