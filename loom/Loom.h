#pragma once

#include <memory>

#include "loom/LMImageMemoryCache.h"
#include "platform/core/OperationQueue.h"

// The holder of Loom's process-wide shared objects; never instantiated. Main thread only.
class Loom {
 public:
  Loom() = delete;

  // Made on first use; setting null makes the next call make a new one.
  static std::shared_ptr<LMImageMemoryCache> imageMemoryCache();
  static void setImageMemoryCache(std::shared_ptr<LMImageMemoryCache> cache);
  // The queue for network work; made and replaced the same way.
  static std::shared_ptr<platform::OperationQueue> networkOperationQueue();
  static void setNetworkOperationQueue(std::shared_ptr<platform::OperationQueue> queue);
};
