#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Layer.h"

// A spinner drawn from two images: a still background image seen through a mask image that
// turns once a second. Type 0 is the large spinner, type 1 the small one.
class SpinnerLayer : public platform::Layer {
 public:
  enum Type : std::int64_t { kTypeLarge = 0, kTypeSmall = 1 };

  static std::shared_ptr<SpinnerLayer> create(std::int64_t type = kTypeLarge);
  explicit SpinnerLayer(std::int64_t type);

  // The background image's size.
  platform::Size preferredFrameSize() const { return preferredSize_; }
  bool isAnimating() const { return animating_; }
  void startAnimating();
  void stopAnimating();
  // Fits the background to the bounds and the mask to the background.
  void layoutSublayers();

  const std::shared_ptr<platform::Layer>& maskLayer() const { return maskLayer_; }

 private:
  void setUpImages(std::int64_t type);

  platform::Size preferredSize_;
  std::shared_ptr<platform::Layer> backgroundLayer_;
  std::shared_ptr<platform::Layer> maskLayer_;
  bool animating_ = false;
};
