#pragma once

#include <memory>

#include "Shared/UserInterface/VSHNetworkImage.h"

// A network image that reads and stores its images in a cache: its own backing cache, else the
// class's provider's (the shared LRU cache unless another provider is set). Unscaled images are
// cached as their downloaded bytes, scaled ones as images.
class VSHCachedNetworkImage : public VSHNetworkImage {
 public:
  static std::shared_ptr<VSHCachedNetworkImage> create(
      std::optional<platform::UrlRequest> fullImageURLRequest,
      std::optional<platform::UrlRequest> thumbnailURLRequest,
      std::optional<platform::Url> contextURL, std::int32_t index,
      std::optional<std::string> title = std::nullopt,
      std::optional<std::string> subtitle = std::nullopt);
  static std::shared_ptr<VSHCachedNetworkImage> createWithURLs(
      std::optional<platform::Url> fullImageURL, std::optional<platform::Url> thumbnailURL,
      std::optional<platform::Url> contextURL, std::int32_t index,
      std::optional<std::string> title = std::nullopt,
      std::optional<std::string> subtitle = std::nullopt,
      std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService = nullptr);
  static std::shared_ptr<VSHCachedNetworkImage> decode(const platform::Json& coded);

  // The backing cache; when none is set, the provider's cache, kept from then on.
  std::shared_ptr<VSHCache> imageCache() override;
  void setBackingCache(std::shared_ptr<VSHCache> cache) { backingCache_ = std::move(cache); }
  std::shared_ptr<VSHNetworkImage> copy() const override;

  static bool cacheContainsImageWithURL(const platform::Url& url, platform::Size maxSize);
  // Not owned: the provider set, while it lives, else the shared default provider.
  static std::shared_ptr<VSHCacheProvider> defaultCacheProvider();
  static void setDefaultCacheProvider(const std::shared_ptr<VSHCacheProvider>& provider);

  VSHCachedNetworkImage(const Private& key, std::optional<platform::UrlRequest> fullImageURLRequest,
                        std::optional<platform::UrlRequest> thumbnailURLRequest,
                        std::optional<platform::Url> contextURL, std::int32_t index,
                        std::optional<std::string> title, std::optional<std::string> subtitle)
      : VSHNetworkImage(key, std::move(fullImageURLRequest), std::move(thumbnailURLRequest),
                        std::move(contextURL), index, std::move(title), std::move(subtitle)) {}

 private:
  std::shared_ptr<VSHCache> backingCache_;
};
