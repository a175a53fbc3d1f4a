// The computer's zone.
#pragma once

#include <ctime>

namespace marovel {

// The local calendar time of t and its offset from UTC in seconds at that
// moment. False when the system cannot tell.
bool LocalTimeAt(std::time_t t, std::tm& local, long& utcOffsetSeconds);

}  // namespace marovel
