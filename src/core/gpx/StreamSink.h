// A document's bytes into a standard stream.
#pragma once

#include <ostream>

#include "gpx/ByteSink.h"

namespace marovel {

class TStreamSink final : public IByteSink {
 public:
  explicit TStreamSink(std::ostream& out) : Out_(out) {}
  bool Write(const char* data, size_t size) override {
    Out_.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(Out_);
  }

 private:
  std::ostream& Out_;
};

}  // namespace marovel
