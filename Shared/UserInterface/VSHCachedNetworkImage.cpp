/*
 * Gives network images a cache, found through a provider that is set for the whole class. The
 * provider slot holds a weak pointer guarded by a mutex; when it is empty or its provider has
 * died, the shared default provider is put there instead. An image asks for its cache on first use
 * and keeps it, so changing the provider later affects just the images that have not yet looked.
 */
#include "Shared/UserInterface/VSHCachedNetworkImage.h"

#include <mutex>

#include "Shared/UserInterface/VSHDefaultImageCacheProvider.h"

namespace {

// Guards providerSlot(). Being a local static, it is built on first use, whatever the order in
// which other statics are set up.
std::mutex& providerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::weak_ptr<VSHCacheProvider>& providerSlot() {
  static std::weak_ptr<VSHCacheProvider> provider;
  return provider;
}

}  // namespace

std::shared_ptr<VSHCachedNetworkImage> VSHCachedNetworkImage::create(
    std::optional<platform::UrlRequest> fullImageURLRequest,
    std::optional<platform::UrlRequest> thumbnailURLRequest,
    std::optional<platform::Url> contextURL, std::int32_t index, std::optional<std::string> title,
    std::optional<std::string> subtitle) {
  return std::make_shared<VSHCachedNetworkImage>(
      Private{}, std::move(fullImageURLRequest), std::move(thumbnailURLRequest),
      std::move(contextURL), index, std::move(title), std::move(subtitle));
}

std::shared_ptr<VSHCachedNetworkImage> VSHCachedNetworkImage::createWithURLs(
    std::optional<platform::Url> fullImageURL, std::optional<platform::Url> thumbnailURL,
    std::optional<platform::Url> contextURL, std::int32_t index, std::optional<std::string> title,
    std::optional<std::string> subtitle,
    std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService) {
  auto image = make<VSHCachedNetworkImage>(std::move(fullImageURL), std::move(thumbnailURL),
                                           std::move(contextURL), index, std::move(title),
                                           std::move(subtitle));
  image->setFetcherService(std::move(fetcherService));
  return image;
}

std::shared_ptr<VSHCachedNetworkImage> VSHCachedNetworkImage::decode(const platform::Json& coded) {
  // Uses the instantiation for this type at the place where the template is defined, in
  // VSHNetworkImage.cpp.
  return decodeAs<VSHCachedNetworkImage>(coded);
}

std::shared_ptr<VSHNetworkImage> VSHCachedNetworkImage::copy() const {
  // Passes on the addresses, index and texts, not this image's backing cache.
  return make<VSHCachedNetworkImage>(fullImageURL(), thumbnailURL(), contextURL(), index(), title(),
                                     subtitle());
}

std::shared_ptr<VSHCache> VSHCachedNetworkImage::imageCache() {
  if (!backingCache_) {
    // With no provider cache the member stays null, and the next call asks again.
    if (const auto provider = defaultCacheProvider()) backingCache_ = provider->cache();
  }
  return backingCache_;
}

bool VSHCachedNetworkImage::cacheContainsImageWithURL(const platform::Url& url,
                                                      platform::Size maxSize) {
  const auto provider = defaultCacheProvider();
  const auto cache = provider ? provider->cache() : nullptr;
  // Looks in the provider's cache, not in one set on a single image. The size is part of the key,
  // so an image cached for 100 by 100 is not found when asked for unscaled.
  return cache && cache->objectForKey(cacheKeyForImageURL(url, maxSize)).has_value();
}

std::shared_ptr<VSHCacheProvider> VSHCachedNetworkImage::defaultCacheProvider() {
  std::lock_guard lock(providerMutex());
  if (auto provider = providerSlot().lock()) return provider;
  std::shared_ptr<VSHCacheProvider> shared =
      VSHDefaultImageCacheProvider::defaultImageCacheProvider();
  providerSlot() = shared;
  return shared;
}

void VSHCachedNetworkImage::setDefaultCacheProvider(
    const std::shared_ptr<VSHCacheProvider>& provider) {
  std::lock_guard lock(providerMutex());
  // The caller must keep the provider alive. Passing null empties the slot, which brings back the
  // default provider.
  providerSlot() = provider;
}
