#pragma once

#include <cstdint>
#include <memory>

class VELSideViewCarouselView;
class VELSideViewProfile;

// All optional: each answers whether it was handled (false = not implemented).
class VELSideViewCarouselViewDelegate {
 public:
  virtual ~VELSideViewCarouselViewDelegate() = default;
  virtual bool carouselViewWillChangeViewMode(VELSideViewCarouselView& /*carouselView*/,
                                              std::int32_t /*viewMode*/) {
    return false;
  }
  virtual bool carouselViewDidSelectProfile(VELSideViewCarouselView& /*carouselView*/,
                                            const std::shared_ptr<VELSideViewProfile>& /*profile*/,
                                            std::int32_t /*index*/) {
    return false;
  }
  virtual bool carouselViewDidFinishSelectingProfile(VELSideViewCarouselView& /*carouselView*/) {
    return false;
  }
};
