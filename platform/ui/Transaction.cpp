#include "platform/ui/Transaction.h"

#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"

namespace platform {
namespace {

struct Settings {
  bool disableActions = false;
  double duration = Animation::kDefaultDuration;
};

// The open transactions, innermost last; the bottom entry is the implicit one.
std::vector<Settings>& stack() {
  static std::vector<Settings> transactions{Settings{}};
  return transactions;
}

// Settings made outside an explicit transaction last until the run loop turns.
void resetImplicitLater() {
  if (stack().size() != 1) return;
  RunLoop::main().post([] { stack().front() = Settings{}; });
}

}  // namespace

void Transaction::begin() {
  PLATFORM_ASSERT_MAIN_THREAD();
  stack().push_back(stack().back());
}

void Transaction::commit() {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(stack().size() > 1, "commit without begin");
  stack().pop_back();
}

bool Transaction::disableActions() {
  return stack().back().disableActions;
}

void Transaction::setDisableActions(bool disable) {
  stack().back().disableActions = disable;
  resetImplicitLater();
}

double Transaction::animationDuration() {
  return stack().back().duration;
}

void Transaction::setAnimationDuration(double duration) {
  stack().back().duration = duration;
  resetImplicitLater();
}

}  // namespace platform
