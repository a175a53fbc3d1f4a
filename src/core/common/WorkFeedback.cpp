/*
 * Supplies the shared do-nothing feedback, the wait panel's limits, and the scope that marks work
 * as busy and undoes it on leaving.
 */
#include "common/WorkFeedback.h"

namespace marovel {

IWorkFeedback& NoFeedback() {
  static IWorkFeedback none;
  return none;
}

bool ShowsWaitPanel(TWorkKind kind, size_t nodes) {
  switch (kind) {
    case TWorkKind::Build:
      // Strictly over: 300 nodes show no panel, 301 do.
      return nodes > 300;
    case TWorkKind::Unfold:
      return nodes > 1000;
  }
  return false;
}

TBusyScope::TBusyScope(IWorkFeedback& feedback, bool showWaitPanel) : Feedback_(feedback) {
  Feedback_.SetBusyCursor(true);
  Feedback_.SetActionsEnabled(false);
  if (showWaitPanel) Feedback_.ShowWaitPanel();
  // Comes last, so that actions are already disabled when pending events run.
  Feedback_.ProcessEvents();
}

TBusyScope::TBusyScope(IWorkFeedback& feedback, TBusyCursorOnly)
    : Feedback_(feedback), ActionsDisabled_(false) {
  Feedback_.SetBusyCursor(true);
}

TBusyScope::~TBusyScope() {
  // False for a cursor-only scope, which must not enable actions an outer scope still keeps
  // disabled.
  if (ActionsDisabled_) Feedback_.SetActionsEnabled(true);
  Feedback_.SetBusyCursor(false);
}

}  // namespace marovel
