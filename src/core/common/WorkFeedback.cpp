#include "common/WorkFeedback.h"

namespace marovel {

IWorkFeedback& NoFeedback() {
  static IWorkFeedback none;
  return none;
}

TBusyScope::TBusyScope(IWorkFeedback& feedback, bool showWaitPanel) : Feedback_(feedback) {
  Feedback_.SetBusyCursor(true);
  Feedback_.SetActionsEnabled(false);
  if (showWaitPanel) Feedback_.ShowWaitPanel();
  Feedback_.ProcessEvents();
}

TBusyScope::~TBusyScope() {
  Feedback_.SetActionsEnabled(true);
  Feedback_.SetBusyCursor(false);
}

}  // namespace marovel
