/*
 * Holds the image cache and the network queue that the program shares. Each sits in a slot that
 * its getter fills on first use and its setter can replace.
 */
#include "loom/Loom.h"

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"

namespace {

// The slot is returned by reference, so the getter and setter work on the same pointer.
std::shared_ptr<LMImageMemoryCache>& imageMemoryCacheSlot() {
  static std::shared_ptr<LMImageMemoryCache> slot;
  return slot;
}

std::shared_ptr<platform::OperationQueue>& networkOperationQueueSlot() {
  static std::shared_ptr<platform::OperationQueue> slot;
  return slot;
}

}  // namespace

std::shared_ptr<LMImageMemoryCache> Loom::imageMemoryCache() {
  PLATFORM_ASSERT_MAIN_THREAD();
  auto& slot = imageMemoryCacheSlot();
  // Setting null is allowed and acts as a reset: the next call here creates a fresh cache.
  if (!slot) slot = LMImageMemoryCache::create();
  return slot;
}

void Loom::setImageMemoryCache(std::shared_ptr<LMImageMemoryCache> cache) {
  PLATFORM_ASSERT_MAIN_THREAD();
  imageMemoryCacheSlot() = std::move(cache);
}

std::shared_ptr<platform::OperationQueue> Loom::networkOperationQueue() {
  PLATFORM_ASSERT_MAIN_THREAD();
  auto& slot = networkOperationQueueSlot();
  if (!slot) slot = std::make_shared<platform::OperationQueue>();
  return slot;
}

void Loom::setNetworkOperationQueue(std::shared_ptr<platform::OperationQueue> queue) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Callers that already hold the former queue keep it; only later calls to the getter see the new
  // one.
  networkOperationQueueSlot() = std::move(queue);
}
