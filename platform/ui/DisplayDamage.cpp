#include "platform/ui/DisplayDamage.h"

#include <atomic>

namespace platform {
namespace {

// Atomic only so that a stray change off the main thread is no data race.
std::atomic<std::uint64_t> changes{0};

}  // namespace

void DisplayDamage::note() {
  changes.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t DisplayDamage::count() {
  return changes.load(std::memory_order_relaxed);
}

}  // namespace platform
