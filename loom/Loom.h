#pragma once

#include <memory>

#include "loom/LMImageMemoryCache.h"

// The holder of Loom's process-wide shared objects; never instantiated. Main thread only.
class Loom {
 public:
  Loom() = delete;

  // Made on first use; setting null makes the next call make a new one.
  static std::shared_ptr<LMImageMemoryCache> imageMemoryCache();
  static void setImageMemoryCache(std::shared_ptr<LMImageMemoryCache> cache);
};
