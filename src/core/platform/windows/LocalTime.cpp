#include "platform/LocalTime.h"

namespace marovel {

bool LocalTimeAt(std::time_t t, std::tm& local, long& utcOffsetSeconds) {
  if (::localtime_s(&local, &t) != 0) return false;
  // The offset is how far the local calendar time, read as UTC, lies from t.
  std::tm asUtc = local;
  const std::time_t shifted = ::_mkgmtime(&asUtc);
  if (shifted == static_cast<std::time_t>(-1)) return false;
  utcOffsetSeconds = static_cast<long>(shifted - t);
  return true;
}

}  // namespace marovel
