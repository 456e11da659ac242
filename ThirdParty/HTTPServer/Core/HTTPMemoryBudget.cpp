/*
 * Counts bytes atomically, without a lock.
 */
#include "ThirdParty/HTTPServer/Core/HTTPMemoryBudget.h"

#include "platform/core/Assert.h"

bool HTTPMemoryBudget::take(size_t bytes) {
  size_t used = used_.load();
  do {
    // Subtracting cannot overflow as adding could. A failed exchange reloads used, so the limit is
    // tested again.
    if (bytes > limit_ || used > limit_ - bytes) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes));
  return true;
}

void HTTPMemoryBudget::giveBack(size_t bytes) {
  const size_t before = used_.fetch_sub(bytes);
  PLATFORM_ASSERT(before >= bytes, "More bytes given back than taken");
}
