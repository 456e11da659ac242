/*
 * Builds the shared image cache once, on first request, and refuses to replace it.
 */
#include "Shared/UserInterface/VSHDefaultImageCacheProvider.h"

#include "platform/core/Assert.h"

// Defined here alone, so other files cannot construct a provider, though make_shared can use the
// public constructor.
struct VSHDefaultImageCacheProvider::Private {};

std::shared_ptr<VSHDefaultImageCacheProvider>
VSHDefaultImageCacheProvider::defaultImageCacheProvider() {
  static const auto provider = std::make_shared<VSHDefaultImageCacheProvider>(Private{});
  return provider;
}

VSHDefaultImageCacheProvider::VSHDefaultImageCacheProvider(const Private&)
    : cache_(VSHLRUCache::create()) {}

void VSHDefaultImageCacheProvider::setCache(std::shared_ptr<VSHCache> /*cache*/) {
  // The argument is ignored and cache_ is const.
  PLATFORM_ASSERT(false,
                  "You can't override the shared class cache. Please implement  a custom "
                  "VSHCacheProvider if you want to do this.");
}
