#pragma once

#include <cstdint>
#include <memory>

#include "loom/LMMemoryCache.h"
#include "platform/gfx/Image.h"

// A memory cache of images (std::shared_ptr<const platform::Image>; anything else is refused)
// that counts their pixels and evicts the least recently used above a budget: after each store
// (maxNumberOfPixels) and on a memory warning (maxNumberOfPixelsUnderStress). A budget of 0 is
// none.
class LMImageMemoryCache : public LMMemoryCache {
 public:
  static std::shared_ptr<LMImageMemoryCache> create(std::size_t capacity = 0,
                                                    platform::NotificationCenter* center = nullptr);
  LMImageMemoryCache(PassKey key, std::size_t capacity) : LMMemoryCache(key, capacity) {}

  static std::uint64_t numberOfPixelsUsedByImage(
      const std::shared_ptr<const platform::Image>& image);

  std::uint64_t numberOfPixels() const;
  std::uint64_t maxNumberOfPixels() const;
  void setMaxNumberOfPixels(std::uint64_t pixels);
  std::uint64_t maxNumberOfPixelsUnderStress() const;
  void setMaxNumberOfPixelsUnderStress(std::uint64_t pixels);

  void removeAllObjects() override;
  void reduceMemoryUsage() override;

 protected:
  bool shouldSetObject(const std::any& object, const std::string& name,
                       const std::any& previousObject) override;
  void didSetObject(const std::any& object, const std::string& name) override;
  void willRemoveObject(const std::any& object, const std::string& name) override;

 private:
  void evictDownTo(std::uint64_t budget);

  std::uint64_t numberOfPixels_ = 0;
  std::uint64_t maxNumberOfPixels_ = 0;
  std::uint64_t maxNumberOfPixelsUnderStress_ = 0;
};
