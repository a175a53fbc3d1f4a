/*
 * Answers callers with one shared object that reports blur as unavailable, so they need no null
 * check.
 */
#include "platform/BlurBehind.h"

namespace marovel {
namespace {

class TNoBlurBehind : public IBlurBehind {
 public:
  bool Available() override { return false; }
  void EnableBlurBehind(QWidget*, const QRegion&) override {}
};

}  // namespace

IBlurBehind& SystemBlurBehind() {
  static TNoBlurBehind none;
  return none;
}

}  // namespace marovel
