#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/UserInterface/VSHCache.h"
#include "Shared/UserInterface/VSHCacheProvider.h"
#include "Shared/UserInterface/VSHViewableImage.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/gfx/Size.h"
#include "platform/net/UrlRequest.h"
#include "toolbox/VXTFetcherAuthorizationProtocol.h"
#include "toolbox/VXTHTTPFetcherServiceProtocol.h"

class VXTHTTPFetcher;

inline constexpr const char* kVSHNetworkImageThumbnailFetchDidSucceed =
    "kVSHNetworkImageThumbnailFetchDidSucceed";
inline constexpr const char* kVSHNetworkImageThumbnailFetchDidFail =
    "kVSHNetworkImageThumbnailFetchDidFail";
inline constexpr const char* kVSHNetworkImageFullImageFetchDidSucceed =
    "kVSHNetworkImageFullImageFetchDidSucceed";
inline constexpr const char* kVSHNetworkImageFullImageFetchDidFail =
    "kVSHNetworkImageFullImageFetchDidFail";
inline constexpr const char* kVSHNetworkImageErrorDomain = "com.veltra.VSHNetworkImage";
inline constexpr long kVSHNetworkImageErrorNotAnImage = -3001;
inline constexpr long kVSHNetworkImageErrorNoRequest = -3002;
inline constexpr long kVSHNetworkImageErrorEarlierFetchFailed = -3003;

// An image named by URLs: a thumbnail and a full image, each fetched over HTTP on demand,
// decoded, optionally scaled down, and announced by notification (sender: the image as a
// VSHNetworkImage; a failure carries {"error": platform::Error}). This kind caches nothing;
// VSHCachedNetworkImage uses the shared cache. Main thread, except the optional scaling.
class VSHNetworkImage : public VSHViewableImage,
                        public std::enable_shared_from_this<VSHNetworkImage> {
 public:
  using Data = std::vector<std::uint8_t>;

  static std::shared_ptr<VSHNetworkImage> create(
      std::optional<platform::UrlRequest> fullImageURLRequest,
      std::optional<platform::UrlRequest> thumbnailURLRequest,
      std::optional<platform::Url> contextURL, std::int32_t index,
      std::optional<std::string> title = std::nullopt,
      std::optional<std::string> subtitle = std::nullopt);
  // Each URL in a plain request; the image may bring its own fetcher service.
  static std::shared_ptr<VSHNetworkImage> createWithURLs(
      std::optional<platform::Url> fullImageURL, std::optional<platform::Url> thumbnailURL,
      std::optional<platform::Url> contextURL, std::int32_t index,
      std::optional<std::string> title = std::nullopt,
      std::optional<std::string> subtitle = std::nullopt,
      std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService = nullptr);
  // An image from its keyed form (see encode()); its requests are made again from its URLs.
  static std::shared_ptr<VSHNetworkImage> decode(const platform::Json& coded);
  ~VSHNetworkImage() override;

  const std::optional<platform::UrlRequest>& fullImageURLRequest() const { return full_.request; }
  const std::optional<platform::UrlRequest>& thumbnailURLRequest() const {
    return thumbnail_.request;
  }
  const std::optional<platform::Url>& fullImageURL() const { return full_.url; }
  const std::optional<platform::Url>& thumbnailURL() const { return thumbnail_.url; }
  const std::optional<platform::Url>& contextURL() const override { return contextURL_; }
  std::int32_t index() const override { return index_; }
  void setIndex(std::int32_t index) { index_ = index; }
  const std::optional<std::string>& title() const override { return title_; }
  const std::optional<std::string>& subtitle() const override { return subtitle_; }

  // The image held, else what the cache holds for it.
  std::shared_ptr<const platform::Image> thumbnail() override;
  std::shared_ptr<const platform::Image> fullImage() override;
  std::shared_ptr<const Data> rawImageData() override;
  void setThumbnail(std::shared_ptr<const platform::Image> image) {
    thumbnail_.image = std::move(image);
  }
  void setFullImage(std::shared_ptr<const platform::Image> image) {
    full_.image = std::move(image);
  }
  void setRawImageData(std::shared_ptr<const Data> data) { rawImageData_ = std::move(data); }

  // Zero: no scaling.
  platform::Size maxThumbnailSize() const { return thumbnail_.maxSize; }
  void setMaxThumbnailSize(platform::Size size) { thumbnail_.maxSize = size; }
  platform::Size maxFullimageSize() const { return full_.maxSize; }
  void setMaxFullimageSize(platform::Size size) { full_.maxSize = size; }

  const std::shared_ptr<VXTHTTPFetcherServiceProtocol>& fetcherService() const {
    return fetcherService_;
  }
  void setFetcherService(std::shared_ptr<VXTHTTPFetcherServiceProtocol> service) {
    fetcherService_ = std::move(service);
  }
  const std::shared_ptr<VXTFetcherAuthorizationProtocol>& authorizer() const { return authorizer_; }
  void setAuthorizer(std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer) {
    authorizer_ = std::move(authorizer);
  }
  // -1 leaves the fetcher's own.
  std::int32_t cookieStorageMethod() const { return cookieStorageMethod_; }
  void setCookieStorageMethod(std::int32_t method) { cookieStorageMethod_ = method; }

  bool loadImageImmediately() const { return loadImageImmediately_; }
  void setLoadImageImmediately(bool value) { loadImageImmediately_ = value; }
  bool allowFetchRetriesForFailures() const { return allowFetchRetriesForFailures_; }
  void setAllowFetchRetriesForFailures(bool value) { allowFetchRetriesForFailures_ = value; }
  bool allowResizeAsynchronously() const { return allowResizeAsynchronously_; }
  void setAllowResizeAsynchronously(bool value) { allowResizeAsynchronously_ = value; }
  bool allowTransparentResize() const { return allowTransparentResize_; }
  void setAllowTransparentResize(bool value) { allowTransparentResize_ = value; }

  bool fetchThumbnail() override;
  bool fetchFullImage() override;

  // The cache this image reads and writes; none for this kind.
  virtual std::shared_ptr<VSHCache> imageCache();

  // Scales the image down to fit the size, at the main screen's scale (or the given one).
  std::shared_ptr<const platform::Image> resampleImage(
      const std::shared_ptr<const platform::Image>& image, platform::Size size) const;
  std::shared_ptr<const platform::Image> resampleImage(
      const std::shared_ptr<const platform::Image>& image, platform::Size size, float scale) const;

  // The keyed form: "kVSHNetworkImageContextURLKey", "kVSHNetworkImageCookieStorageMethodKey",
  // "kVSHNetworkImageFullImageURLKey", "kVSHNetworkImageIndexKey", "kVSHNetworkImageSubtitleKey",
  // "kVSHNetworkImageThumbnailURLKey", "kVSHNetworkImageTitleKey".
  platform::Json encode() const;
  // A new image of the same kind with the same URLs, index, title and subtitle.
  virtual std::shared_ptr<VSHNetworkImage> copy() const;
  // Same kind (either way round) and the same three URLs.
  bool operator==(const VSHNetworkImage& other) const;
  std::uint32_t hash() const;

  // Class-wide settings.
  static std::shared_ptr<VXTHTTPFetcherServiceProtocol> defaultHTTPFetcherService();
  static void setDefaultHTTPFetcherService(std::shared_ptr<VXTHTTPFetcherServiceProtocol> service);
  static std::shared_ptr<VXTHTTPFetcherServiceProtocol> fallbackHTTPFetcherService();
  static bool forcesSecureImageLoads();
  static void setForcesSecureImageLoads(bool value);
  // With secure loads forced: an http URL on the default port becomes https (":80" removed).
  static std::optional<platform::UrlRequest> requestWithSecureURLForRequest(
      const std::optional<platform::UrlRequest>& request);
  // "<absolute URL>;<width>;<height>", the sizes with six decimals.
  static std::string cacheKeyForImageURL(const platform::Url& url, platform::Size maxSize);
  static bool cacheContainsImageWithURL(const platform::Url& url, platform::Size maxSize);
  static std::shared_ptr<VSHCacheProvider> defaultCacheProvider() { return nullptr; }
  static void setDefaultCacheProvider(const std::shared_ptr<VSHCacheProvider>&) {}
  static platform::Error imageCreationErrorWithData(const Data& data);
  static platform::Error networkImageErrorWithCode(long code);

 protected:
  struct Private {};

 public:
  VSHNetworkImage(const Private&, std::optional<platform::UrlRequest> fullImageURLRequest,
                  std::optional<platform::UrlRequest> thumbnailURLRequest,
                  std::optional<platform::Url> contextURL, std::int32_t index,
                  std::optional<std::string> title, std::optional<std::string> subtitle);

 protected:
  template <class Kind>
  static std::shared_ptr<Kind> make(std::optional<platform::Url> fullImageURL,
                                    std::optional<platform::Url> thumbnailURL,
                                    std::optional<platform::Url> contextURL, std::int32_t index,
                                    std::optional<std::string> title,
                                    std::optional<std::string> subtitle) {
    const auto request = [](const std::optional<platform::Url>& url) {
      return url ? std::optional(platform::UrlRequest(*url)) : std::nullopt;
    };
    return std::make_shared<Kind>(Private{}, request(fullImageURL), request(thumbnailURL),
                                  std::move(contextURL), index, std::move(title),
                                  std::move(subtitle));
  }
  template <class Kind>
  static std::shared_ptr<Kind> decodeAs(const platform::Json& coded);

 private:
  // One of the two images: its request, its held value, its fetch and failure.
  struct Part {
    bool isFull = false;
    std::optional<platform::UrlRequest> request;
    std::optional<platform::Url> url;
    std::shared_ptr<const platform::Image> image;
    platform::Size maxSize;
    std::shared_ptr<VXTHTTPFetcher> fetcher;
    bool failed = false;
  };

  bool fetch(Part& part);
  std::shared_ptr<const platform::Image> cachedImage(Part& part);
  void fetched(Part& part, const std::optional<Data>& data,
               const std::optional<platform::Error>& error);
  void finishDecoded(Part& part, std::shared_ptr<const platform::Image> image,
                     std::shared_ptr<const Data> cacheableBytes);
  std::shared_ptr<VXTHTTPFetcher> fetcherWithURLRequest(const platform::UrlRequest& request);
  void sendNotification(const char* name, const std::optional<platform::Error>& error);

  Part thumbnail_;
  Part full_;
  std::optional<platform::Url> contextURL_;
  std::int32_t index_ = 0;
  std::optional<std::string> title_;
  std::optional<std::string> subtitle_;

  std::shared_ptr<const Data> rawImageData_;
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService_;
  std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer_;
  std::int32_t cookieStorageMethod_ = -1;
  bool loadImageImmediately_ = false;
  bool allowFetchRetriesForFailures_ = false;
  bool allowResizeAsynchronously_ = false;
  bool allowTransparentResize_ = false;
};
