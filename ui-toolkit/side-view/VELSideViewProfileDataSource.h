#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Responder.h"

class VELSideViewProfile;

// Supplies the profiles of the side view and its carousel; the container is the one asking.
class VELSideViewProfileDataSource {
 public:
  virtual ~VELSideViewProfileDataSource() = default;
  virtual std::int32_t numberOfProfilesInSideViewContainer(platform::Responder& container) = 0;
  virtual std::shared_ptr<VELSideViewProfile> sideViewContainerProfileAtIndex(
      platform::Responder& container, std::int32_t index) = 0;
};
