#pragma once

#include <memory>

#include "Shared/UserInterface/VSHCacheProvider.h"
#include "Shared/UserInterface/VSHLRUCache.h"

// Owns the one shared image cache (an LRU cache of the default size), which cannot be replaced.
class VSHDefaultImageCacheProvider final : public VSHCacheProvider {
 public:
  static std::shared_ptr<VSHDefaultImageCacheProvider> defaultImageCacheProvider();

  std::shared_ptr<VSHCache> cache() const override { return cache_; }
  // A programming error: the shared cache stays.
  void setCache(std::shared_ptr<VSHCache> cache) override;

  struct Private;
  explicit VSHDefaultImageCacheProvider(const Private&);

 private:
  const std::shared_ptr<VSHLRUCache> cache_;
};
