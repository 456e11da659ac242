#pragma once

#include <memory>

#include "Shared/UserInterface/VSHCache.h"

// Hands out the cache that a kind of network image uses.
class VSHCacheProvider {
 public:
  virtual ~VSHCacheProvider() = default;
  virtual std::shared_ptr<VSHCache> cache() const = 0;
  virtual void setCache(std::shared_ptr<VSHCache> cache) = 0;
};
