#include "common/WorkFeedback.h"

namespace marovel {

IWorkFeedback& NoFeedback() {
  static IWorkFeedback none;
  return none;
}

}  // namespace marovel
