#pragma once

#include <cstdint>
#include <memory>

class VELSideViewCarouselView;
class VELSideViewProfile;

// Told of the carousel's mode changes and profile choices; each answers whether it was handled.
class VELSideViewCarouselViewDelegate {
 public:
  virtual ~VELSideViewCarouselViewDelegate() = default;
  virtual bool willChangeViewMode(VELSideViewCarouselView& /*carousel*/, std::int32_t /*mode*/) {
    return false;
  }
  virtual bool didSelectProfile(VELSideViewCarouselView& /*carousel*/,
                                const std::shared_ptr<VELSideViewProfile>& /*profile*/,
                                std::int32_t /*index*/) {
    return false;
  }
  virtual bool didFinishSelectingProfile(VELSideViewCarouselView& /*carousel*/) { return false; }
};
