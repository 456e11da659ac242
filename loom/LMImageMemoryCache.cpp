/*
 * Keeps a running pixel total in step with the entries of the base cache, and evicts from the
 * least recently used end while the total is above a budget. The base class calls the hooks:
 * shouldSetObject adjusts the total before a store, didSetObject applies the budget after it, and
 * willRemoveObject takes off what leaves.
 */
#include "loom/LMImageMemoryCache.h"

using namespace platform;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using ImagePointer = std::shared_ptr<const Image>;

const ImagePointer* imageIn(const std::any& object) {
  // The pointer form of any_cast gives null for an empty or foreign object instead of throwing.
  return std::any_cast<ImagePointer>(&object);
}

std::uint64_t pixelsOf(const std::any& object) {
  const auto* image = imageIn(object);
  return image ? LMImageMemoryCache::numberOfPixelsUsedByImage(*image) : 0;
}

}  // namespace

std::shared_ptr<LMImageMemoryCache> LMImageMemoryCache::create(std::size_t capacity,
                                                               NotificationCenter* center) {
  auto cache = std::make_shared<LMImageMemoryCache>(PassKey{}, capacity);
  cache->observeMemoryWarnings(center);
  return cache;
}

std::uint64_t LMImageMemoryCache::numberOfPixelsUsedByImage(const ImagePointer& image) {
  if (!image) return 0;
  const Size size = image->size();
  const float scale = image->scale();
  // An image of 10 by 20 points at scale 2 counts 2 * (2 * 200) = 800 pixels.
  return static_cast<std::uint64_t>(scale * (scale * (size.width * size.height)));
}

std::uint64_t LMImageMemoryCache::numberOfPixels() const {
  Lock lock(mutex_);
  return numberOfPixels_;
}

std::uint64_t LMImageMemoryCache::maxNumberOfPixels() const {
  Lock lock(mutex_);
  return maxNumberOfPixels_;
}

void LMImageMemoryCache::setMaxNumberOfPixels(std::uint64_t pixels) {
  Lock lock(mutex_);
  maxNumberOfPixels_ = pixels;
}

std::uint64_t LMImageMemoryCache::maxNumberOfPixelsUnderStress() const {
  Lock lock(mutex_);
  return maxNumberOfPixelsUnderStress_;
}

void LMImageMemoryCache::setMaxNumberOfPixelsUnderStress(std::uint64_t pixels) {
  Lock lock(mutex_);
  maxNumberOfPixelsUnderStress_ = pixels;
}

bool LMImageMemoryCache::shouldSetObject(const std::any& object, const std::string& /*name*/,
                                         const std::any& previousObject) {
  Lock lock(mutex_);
  if (!imageIn(object)) return false;
  numberOfPixels_ -= pixelsOf(previousObject);
  numberOfPixels_ += pixelsOf(object);
  return true;
}

void LMImageMemoryCache::didSetObject(const std::any& /*object*/, const std::string& /*name*/) {
  Lock lock(mutex_);
  if (maxNumberOfPixels_ != 0) evictDownTo(maxNumberOfPixels_);
}

void LMImageMemoryCache::willRemoveObject(const std::any& object, const std::string& /*name*/) {
  Lock lock(mutex_);
  numberOfPixels_ -= pixelsOf(object);
}

void LMImageMemoryCache::reduceMemoryUsage() {
  Lock lock(mutex_);
  // Expired entries go first, which may spare live ones from eviction.
  LMMemoryCache::reduceMemoryUsage();
  if (maxNumberOfPixelsUnderStress_ != 0) evictDownTo(maxNumberOfPixelsUnderStress_);
}

void LMImageMemoryCache::removeAllObjects() {
  Lock lock(mutex_);
  LMMemoryCache::removeAllObjects();
  // The base clears its containers without calling willRemoveObject, so the total is reset here.
  numberOfPixels_ = 0;
}

void LMImageMemoryCache::evictDownTo(std::uint64_t budget) {
  // Removal lowers the total through willRemoveObject: with images of 60 and then 50 pixels and a
  // budget of 100, dropping the 60 ends the loop. An image larger than the budget is itself
  // evicted.
  while (numberOfPixels_ > budget) {
    const auto least = leastRecentlyUsedEntryName();
    if (!least) break;
    removeCacheInfoForName(*least);
  }
}
