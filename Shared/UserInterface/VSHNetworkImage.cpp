/*
 * Loads a thumbnail and a full image over HTTP, each tracked in its own Part with request,
 * address, fetcher and result. A fetch first tries the held image and the cache, then starts a
 * fetcher, whose completion decodes the bytes, scales them if a maximum size is set, stores the
 * result and posts a notification. Scaling can run on a background queue, with the result handed
 * back on the main queue. The fetcher service comes from the image, the class setting or a shared
 * fallback, in that order.
 */
#include "Shared/UserInterface/VSHNetworkImage.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <typeinfo>

#include "Shared/UserInterface/VSHCachedNetworkImage.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "toolbox/VXTHTTPFetcherService.h"

namespace {

using platform::Json;
using platform::Url;

// Shared by encode and decodeAs. Changing a key makes data coded earlier lose that field, as
// decoding treats a missing member as absent.
constexpr const char* kContextURLKey = "kVSHNetworkImageContextURLKey";
constexpr const char* kCookieStorageMethodKey = "kVSHNetworkImageCookieStorageMethodKey";
constexpr const char* kFullImageURLKey = "kVSHNetworkImageFullImageURLKey";
constexpr const char* kIndexKey = "kVSHNetworkImageIndexKey";
constexpr const char* kSubtitleKey = "kVSHNetworkImageSubtitleKey";
constexpr const char* kThumbnailURLKey = "kVSHNetworkImageThumbnailURLKey";
constexpr const char* kTitleKey = "kVSHNetworkImageTitleKey";

// The mutex guards both settings; the static accessors take it for every read and write.
struct ClassSettings {
  std::mutex mutex;
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> defaultService;
  bool forcesSecureImageLoads = false;
};

ClassSettings& settings() {
  static ClassSettings shared;
  return shared;
}

// Missing members, the nulls that encode writes for absent addresses, and other non-string values
// all give no address.
std::optional<Url> urlMember(const Json& coded, const char* key) {
  const auto it = coded.find(key);
  return it != coded.end() && it->is_string() ? Url::parse(it->get<std::string>()) : std::nullopt;
}

std::optional<std::string> textMember(const Json& coded, const char* key) {
  const auto it = coded.find(key);
  return it != coded.end() && it->is_string() ? std::optional(it->get<std::string>())
                                              : std::nullopt;
}

std::uint32_t hashOf(const std::optional<Url>& url) {
  return url ? static_cast<std::uint32_t>(std::hash<std::string>()(url->absoluteString())) : 0;
}

// For "/a/b.png/" the last character that is not a slash is at 7 and the slash before it at 2, so
// five characters from 3 give "b.png". A path of slashes alone gives "/", an empty one "".
std::string lastPathComponent(const Url& url) {
  const std::string& path = url.path();
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? "" : "/";
  const std::size_t start = path.rfind('/', end);
  // With no slash found, start is npos and the unsigned subtraction wraps to end + 1, which is the
  // right length: 5 for "b.png".
  return path.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// A zero maximum size means the image is wanted unscaled, and so is cached as its bytes.
bool isZero(platform::Size size) {
  return size.width == 0 && size.height == 0;
}

}  // namespace

VSHNetworkImage::VSHNetworkImage(const Private&,
                                 std::optional<platform::UrlRequest> fullImageURLRequest,
                                 std::optional<platform::UrlRequest> thumbnailURLRequest,
                                 std::optional<Url> contextURL, std::int32_t index,
                                 std::optional<std::string> title,
                                 std::optional<std::string> subtitle)
    : contextURL_(std::move(contextURL)),
      index_(index),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)) {
  // The switch to https happens once, here, so changing the class setting later does not alter
  // existing images.
  thumbnail_.request = requestWithSecureURLForRequest(thumbnailURLRequest);
  full_.request = requestWithSecureURLForRequest(fullImageURLRequest);
  full_.isFull = true;
  for (Part* part : {&thumbnail_, &full_}) {
    // Taken from the rewritten request, so cache keys, comparison and encoding use the address
    // that is really fetched.
    if (part->request) part->url = part->request->url();
  }
}

VSHNetworkImage::~VSHNetworkImage() {
  for (Part* part : {&thumbnail_, &full_}) {
    // The completion handler holds the image weakly, so a late completion finds nothing to update.
    if (part->fetcher) part->fetcher->stopFetching();
  }
}

std::shared_ptr<VSHNetworkImage> VSHNetworkImage::create(
    std::optional<platform::UrlRequest> fullImageURLRequest,
    std::optional<platform::UrlRequest> thumbnailURLRequest, std::optional<Url> contextURL,
    std::int32_t index, std::optional<std::string> title, std::optional<std::string> subtitle) {
  return std::make_shared<VSHNetworkImage>(Private{}, std::move(fullImageURLRequest),
                                           std::move(thumbnailURLRequest), std::move(contextURL),
                                           index, std::move(title), std::move(subtitle));
}

std::shared_ptr<VSHNetworkImage> VSHNetworkImage::createWithURLs(
    std::optional<Url> fullImageURL, std::optional<Url> thumbnailURL, std::optional<Url> contextURL,
    std::int32_t index, std::optional<std::string> title, std::optional<std::string> subtitle,
    std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService) {
  auto image =
      make<VSHNetworkImage>(std::move(fullImageURL), std::move(thumbnailURL), std::move(contextURL),
                            index, std::move(title), std::move(subtitle));
  image->setFetcherService(std::move(fetcherService));
  return image;
}

// Anything but a JSON object gives null. Within an object, a missing or wrongly typed member falls
// back to a default instead of failing the whole decode.
template <class Kind>
std::shared_ptr<Kind> VSHNetworkImage::decodeAs(const Json& coded) {
  if (!coded.is_object()) return nullptr;
  const auto integer = [&coded](const char* key, std::int64_t fallback) {
    const auto it = coded.find(key);
    return it != coded.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
  };
  auto image =
      make<Kind>(urlMember(coded, kFullImageURLKey), urlMember(coded, kThumbnailURLKey),
                 urlMember(coded, kContextURLKey), static_cast<std::int32_t>(integer(kIndexKey, 0)),
                 textMember(coded, kTitleKey), textMember(coded, kSubtitleKey));
  // The fallback of -1 means no method was chosen; fetcherWithURLRequest then leaves the fetcher's
  // own setting alone.
  image->setCookieStorageMethod(static_cast<std::int32_t>(integer(kCookieStorageMethodKey, -1)));
  return image;
}

// The template body is in this file, so each kind decoded from another file needs an instantiation
// here, or linking fails.
template std::shared_ptr<VSHNetworkImage> VSHNetworkImage::decodeAs<VSHNetworkImage>(const Json&);
template std::shared_ptr<VSHCachedNetworkImage> VSHNetworkImage::decodeAs<VSHCachedNetworkImage>(
    const Json&);

std::shared_ptr<VSHNetworkImage> VSHNetworkImage::decode(const Json& coded) {
  return decodeAs<VSHNetworkImage>(coded);
}

// Absent texts and addresses are written as null. Of the requests, just the addresses are kept, so
// headers do not survive a round trip.
Json VSHNetworkImage::encode() const {
  Json coded = Json::object();
  const auto put = [&coded](const char* key, const std::optional<std::string>& text) {
    coded[key] = text ? Json(*text) : Json();
  };
  const auto urlText = [](const std::optional<Url>& url) {
    return url ? std::optional(url->absoluteString()) : std::nullopt;
  };
  put(kContextURLKey, urlText(contextURL_));
  coded[kCookieStorageMethodKey] = cookieStorageMethod_;
  put(kFullImageURLKey, urlText(full_.url));
  coded[kIndexKey] = index_;
  put(kSubtitleKey, subtitle_);
  put(kThumbnailURLKey, urlText(thumbnail_.url));
  put(kTitleKey, title_);
  return coded;
}

std::shared_ptr<VSHNetworkImage> VSHNetworkImage::copy() const {
  return make<VSHNetworkImage>(full_.url, thumbnail_.url, contextURL_, index_, title_, subtitle_);
}

// Compares the three addresses; index, title and subtitle do not count. Images of two different
// derived kinds are unequal even when their addresses match.
bool VSHNetworkImage::operator==(const VSHNetworkImage& other) const {
  // One is of the other's kind: the same kind, or one of them a plain network image.
  const bool related = typeid(*this) == typeid(other) || typeid(*this) == typeid(VSHNetworkImage) ||
                       typeid(other) == typeid(VSHNetworkImage);
  return related && full_.url == other.full_.url && thumbnail_.url == other.thumbnail_.url &&
         contextURL_ == other.contextURL_;
}

// Built from the same three addresses as operator==, so equal images hash alike. 961 is 31 times
// 31, which gives each address its own weight, and the unsigned arithmetic may wrap.
std::uint32_t VSHNetworkImage::hash() const {
  return hashOf(contextURL_) * 961u + hashOf(thumbnail_.url) * 31u + hashOf(full_.url);
}

// A plain network image has no cache, so lookups find nothing and finished images are held by the
// image alone. Derived kinds override this.
std::shared_ptr<VSHCache> VSHNetworkImage::imageCache() {
  return nullptr;
}

// Class-wide settings.

std::shared_ptr<VXTHTTPFetcherServiceProtocol> VSHNetworkImage::fallbackHTTPFetcherService() {
  // One instance for the whole process. fetcherWithURLRequest recognises the fallback by comparing
  // pointers, so this must keep returning the same object.
  static const std::shared_ptr<VXTHTTPFetcherServiceProtocol> fallback =
      VXTHTTPFetcherService::create();
  return fallback;
}

std::shared_ptr<VXTHTTPFetcherServiceProtocol> VSHNetworkImage::defaultHTTPFetcherService() {
  {
    // The lock ends with this block, before the fallback service may have to be created.
    std::lock_guard lock(settings().mutex);
    if (settings().defaultService) return settings().defaultService;
  }
  return fallbackHTTPFetcherService();
}

void VSHNetworkImage::setDefaultHTTPFetcherService(
    std::shared_ptr<VXTHTTPFetcherServiceProtocol> service) {
  std::lock_guard lock(settings().mutex);
  settings().defaultService = std::move(service);
}

bool VSHNetworkImage::forcesSecureImageLoads() {
  std::lock_guard lock(settings().mutex);
  return settings().forcesSecureImageLoads;
}

void VSHNetworkImage::setForcesSecureImageLoads(bool value) {
  std::lock_guard lock(settings().mutex);
  settings().forcesSecureImageLoads = value;
}

// Turns a plain http request into https when the class setting asks for it, and otherwise returns
// the request unchanged.
std::optional<platform::UrlRequest> VSHNetworkImage::requestWithSecureURLForRequest(
    const std::optional<platform::UrlRequest>& request) {
  if (!forcesSecureImageLoads() || !request) return request;
  const Url& url = request->url();
  if (!platform::equalsIgnoringAsciiCase(url.scheme(), "http")) return request;
  if (url.port() && *url.port() != 80) return request;
  std::string specifier = url.resourceSpecifier();
  if (url.port()) {
    const std::size_t port = specifier.find(":80", specifier.find(url.host()) + url.host().size());
    if (port != std::string::npos) specifier.erase(port, 3);
  }
  const auto secure = Url::parse("https:" + specifier);
  if (!secure) return request;
  // Changing the address on a copy keeps the rest of the request.
  auto copy = *request;
  copy.setUrl(*secure);
  return copy;
}

std::string VSHNetworkImage::cacheKeyForImageURL(const Url& url, platform::Size maxSize) {
  char sizes[128];
  // The size is part of the key, so differently scaled versions of one address do not replace each
  // other. A size of 100 by 50 appends ";100.000000;50.000000", and the unscaled image has zeros
  // there.
  std::snprintf(sizes, sizeof sizes, ";%f;%f", static_cast<double>(maxSize.width),
                static_cast<double>(maxSize.height));
  return url.absoluteString() + sizes;
}

bool VSHNetworkImage::cacheContainsImageWithURL(const Url&, platform::Size) {
  return false;
}

platform::Error VSHNetworkImage::imageCreationErrorWithData(const Data& data) {
  // The bytes that could not be decoded travel with the error under "data".
  return platform::Error(kVSHNetworkImageErrorDomain, kVSHNetworkImageErrorNotAnImage,
                         {{"data", data}});
}

platform::Error VSHNetworkImage::networkImageErrorWithCode(long code) {
  return platform::Error(kVSHNetworkImageErrorDomain, code);
}

// Reading the images.

std::shared_ptr<const platform::Image> VSHNetworkImage::cachedImage(Part& part) {
  // Looks up one part in the cache without starting a fetch. Callers keep a found image in the
  // part; a miss is not remembered, so the next call looks again.
  const auto cache = imageCache();
  if (!cache || !part.url) return nullptr;
  const std::any object = cache->objectForKey(cacheKeyForImageURL(*part.url, part.maxSize));
  // any_cast needs the exact stored type, constness included, so finishDecoded must keep storing
  // these same two shared pointer types.
  if (const auto* image = std::any_cast<std::shared_ptr<const platform::Image>>(&object)) {
    return *image;
  }
  const auto* bytes = std::any_cast<std::shared_ptr<const Data>>(&object);
  // Cached bytes hold the unscaled image and serve just a part with no maximum size.
  if (!bytes || !*bytes || !isZero(part.maxSize)) return nullptr;
  auto image = platform::Image::withData(**bytes);
  // A full image restored from cached bytes also supplies the raw data, sharing the same buffer.
  if (image && part.isFull) rawImageData_ = *bytes;
  return image;
}

std::shared_ptr<const platform::Image> VSHNetworkImage::thumbnail() {
  if (!thumbnail_.image) thumbnail_.image = cachedImage(thumbnail_);
  return thumbnail_.image;
}

std::shared_ptr<const platform::Image> VSHNetworkImage::fullImage() {
  if (!full_.image) full_.image = cachedImage(full_);
  return full_.image;
}

std::shared_ptr<const VSHNetworkImage::Data> VSHNetworkImage::rawImageData() {
  // Looking for the full image may fill in the raw data from the cache. It stays null if the cache
  // holds a scaled image, which has no bytes with it.
  if (!rawImageData_) fullImage();
  return rawImageData_;
}

// Fetching.

bool VSHNetworkImage::fetchThumbnail() {
  return fetch(thumbnail_);
}

bool VSHNetworkImage::fetchFullImage() {
  return fetch(full_);
}

// Returns true when a new fetch was started. False covers an image already at hand, a fetch under
// way and a refusal; apart from the one under way, these are reported by notification.
bool VSHNetworkImage::fetch(Part& part) {
  const char* failed =
      part.isFull ? kVSHNetworkImageFullImageFetchDidFail : kVSHNetworkImageThumbnailFetchDidFail;
  if (part.isFull ? fullImage() : thumbnail()) {
    sendNotification(part.isFull ? kVSHNetworkImageFullImageFetchDidSucceed
                                 : kVSHNetworkImageThumbnailFetchDidSucceed,
                     std::nullopt);
    return false;
  }
  // No notification here, because the running fetch will send its own.
  if (part.fetcher) return false;
  if (!part.request || !part.url) {
    sendNotification(failed, networkImageErrorWithCode(kVSHNetworkImageErrorNoRequest));
    return false;
  }
  // A failed part is not fetched again unless retries are allowed, so repeated calls do not keep
  // hitting a bad address.
  if (part.failed && !allowFetchRetriesForFailures_) {
    sendNotification(failed, networkImageErrorWithCode(kVSHNetworkImageErrorEarlierFetchFailed));
    return false;
  }
  auto fetcher = fetcherWithURLRequest(*part.request);
  fetcher->setComment(std::string(part.isFull ? "image: " : "thumbnail: ") +
                      lastPathComponent(*part.url));
  if (!part.isFull && platform::asciiLowercased(part.url->scheme()) == "data") {
    fetcher->setAllowLocalhostRequest(true);
  }
  // Stored before the fetch begins, so a completion that ran at once would find it and clear it.
  part.fetcher = fetcher;
  const std::weak_ptr<VSHNetworkImage> weak = weak_from_this();
  // The handler keeps a flag, not a reference to the part: the part lives inside the image and
  // would dangle once the image is gone.
  const bool isFull = part.isFull;
  fetcher->beginFetchWithCompletionHandler(
      [weak, isFull](const std::optional<Data>& data, const std::optional<platform::Error>& error) {
        if (const auto self = weak.lock()) {
          self->fetched(isFull ? self->full_ : self->thumbnail_, data, error);
        }
      });
  return true;
}

std::shared_ptr<VXTHTTPFetcher> VSHNetworkImage::fetcherWithURLRequest(
    const platform::UrlRequest& request) {
  std::shared_ptr<VXTHTTPFetcher> fetcher;
  if (fetcherService_) {
    fetcher = fetcherService_->fetcherWithRequest(request);
  } else {
    const auto service = defaultHTTPFetcherService();
    fetcher = service->fetcherWithRequest(request);
    // The authorizer goes just to fetchers from the shared fallback. Fetchers from the image's own
    // service or a class default do not get it from here.
    if (authorizer_ && service == fallbackHTTPFetcherService()) fetcher->setAuthorizer(authorizer_);
  }
  if (cookieStorageMethod_ != -1) fetcher->setCookieStorageMethod(cookieStorageMethod_);
  return fetcher;
}

void VSHNetworkImage::fetched(Part& part, const std::optional<Data>& data,
                              const std::optional<platform::Error>& error) {
  // Cleared before any notification goes out, so an observer can start another fetch from its
  // handler.
  part.fetcher.reset();
  const char* failed =
      part.isFull ? kVSHNetworkImageFullImageFetchDidFail : kVSHNetworkImageThumbnailFetchDidFail;
  if (error || !data) {
    part.failed = true;
    sendNotification(failed,
                     error ? *error : networkImageErrorWithCode(kVSHNetworkImageErrorNoRequest));
    return;
  }
  // One shared buffer serves decoding, the raw data and the cache.
  auto bytes = std::make_shared<const Data>(*data);
  auto image = platform::Image::withData(*bytes);
  if (!image) {
    part.failed = true;
    part.image.reset();
    sendNotification(failed, imageCreationErrorWithData(*bytes));
    return;
  }
  if (part.isFull) rawImageData_ = bytes;
  const platform::Size maxSize = part.maxSize;
  // Both sides must be positive. A size of 100 by 0 is not scaled, yet is not zero either, so the
  // image is cached as an image, not as bytes.
  const bool scales = maxSize.width > 0 && maxSize.height > 0;
  if (!allowResizeAsynchronously_) {
    if (scales) image = resampleImage(image, maxSize);
    finishDecoded(part, image, isZero(maxSize) ? bytes : nullptr);
    return;
  }
  const std::weak_ptr<VSHNetworkImage> weak = weak_from_this();
  const bool isFull = part.isFull;
  // Just the scaling runs in the background. Parts, cache and notifications are handled back on
  // the main queue.
  platform::DispatchQueue::global()->async([weak, isFull, image, bytes, maxSize, scales] {
    auto result = image;
    if (scales) {
      // If the image object has gone, scaling is skipped, and the main queue block then drops the
      // result.
      if (const auto self = weak.lock()) result = self->resampleImage(image, maxSize);
    }
    platform::DispatchQueue::main()->async([weak, isFull, result, bytes, maxSize] {
      if (const auto self = weak.lock()) {
        self->finishDecoded(isFull ? self->full_ : self->thumbnail_, result,
                            isZero(maxSize) ? bytes : nullptr);
      }
    });
  });
}

// Ends both the direct and the asynchronous path. Non-null bytes mean the image is unscaled and
// are cached in its place.
void VSHNetworkImage::finishDecoded(Part& part, std::shared_ptr<const platform::Image> image,
                                    std::shared_ptr<const Data> cacheableBytes) {
  if (const auto cache = imageCache(); cache && part.url) {
    const std::string key = cacheKeyForImageURL(*part.url, part.maxSize);
    if (cacheableBytes) {
      cache->setObject(cacheableBytes, key);
    } else {
      cache->setObject(image, key);
    }
  }
  // Set before the notification, so observers that read the image on being told find it there.
  part.image = std::move(image);
  sendNotification(part.isFull ? kVSHNetworkImageFullImageFetchDidSucceed
                               : kVSHNetworkImageThumbnailFetchDidSucceed,
                   std::nullopt);
}

void VSHNetworkImage::sendNotification(const char* name,
                                       const std::optional<platform::Error>& error) {
  platform::Notification::UserInfo info;
  if (error) info["error"] = *error;
  // The strong reference keeps the image alive until a queued notification is posted. It requires
  // the image to be owned by a shared pointer.
  const auto self = shared_from_this();
  const auto post = [self, name = std::string(name), info] {
    platform::NotificationCenter::defaultCenter().post(
        name, static_cast<const VSHNetworkImage*>(self.get()), info);
  };
  // Immediate loading posts within the current call, so observers run before it returns; otherwise
  // they run later from the main run loop.
  if (loadImageImmediately_) {
    post();
  } else {
    platform::RunLoop::main().post(post);
  }
}

// Scaling.

std::shared_ptr<const platform::Image> VSHNetworkImage::resampleImage(
    const std::shared_ptr<const platform::Image>& image, platform::Size size) const {
  const float scale = platform::GraphicsContextStack::mainScreenScale();
  // A screen scale that is not positive is replaced by 1.
  return resampleImage(image, size, scale > 0 ? scale : 1.0f);
}

std::shared_ptr<const platform::Image> VSHNetworkImage::resampleImage(
    const std::shared_ptr<const platform::Image>& image, platform::Size size, float scale) const {
  if (!image) return nullptr;
  // Sizes are compared in points at the given scale, so the image is rewrapped before it is
  // measured.
  const auto rewrapped = image->withScale(scale);
  const platform::Size points = rewrapped->size();
  if (points.width <= 0 || points.height <= 0) return rewrapped;
  // The smaller ratio makes both sides fit and keeps the proportions. An image of 400 by 150
  // points in a 100 by 100 limit gets min(0.25, 0.67) = 0.25.
  const float factor = std::min(size.width / points.width, size.height / points.height);
  // Images that already fit are not enlarged.
  if (factor >= 1) return rewrapped;
  // Rounding down keeps the result within the limit: 100 by 37.5 becomes 100 by 37.
  const platform::Size target{std::floor(factor * points.width),
                              std::floor(factor * points.height)};
  const auto context =
      platform::GraphicsContext::createBitmap(target, !allowTransparentResize_, scale);
  // Without a bitmap to draw in, the unscaled image is returned instead of nothing.
  if (!context) return rewrapped;
  rewrapped->drawInRect(*context, platform::Rect{{0, 0}, target});
  return context->makeImage();
}
