/*
 * Takes an operation from Ready through Executing to Finished, with a compare-exchange so that one
 * start() wins.
 */
#include "platform/core/Operation.h"

#include "platform/core/Assert.h"

namespace platform {

void Operation::start() {
  auto expected = State::Ready;
  PLATFORM_ASSERT(state_.compare_exchange_strong(expected, State::Executing),
                  "an operation runs only once");
  if (!cancelled_) main();
  state_ = State::Finished;
}

}  // namespace platform
