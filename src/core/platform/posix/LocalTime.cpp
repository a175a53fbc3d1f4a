/*
 * Breaks a time down with localtime_r, whose tm_gmtoff supplies the UTC offset.
 */
#include "platform/LocalTime.h"

namespace marovel {

bool LocalTimeAt(std::time_t t, std::tm& local, long& utcOffsetSeconds) {
  if (!localtime_r(&t, &local)) return false;
  utcOffsetSeconds = local.tm_gmtoff;
  return true;
}

}  // namespace marovel
