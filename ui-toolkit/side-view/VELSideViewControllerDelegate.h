#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"

class VELSideViewController;
class VELSideViewProfile;

// The app's side of the side view. Every notice is optional and answers whether it was handled.
class VELSideViewControllerDelegate {
 public:
  virtual ~VELSideViewControllerDelegate() = default;
  virtual bool didSelectItemAtIndexPath(VELSideViewController& /*controller*/,
                                        const platform::IndexPath& /*path*/) {
    return false;
  }
  virtual bool didTapItemAtIndexPath(VELSideViewController& /*controller*/,
                                     const platform::IndexPath& /*path*/) {
    return false;
  }
  // A handler keeps the completion and calls it with the outcome once the switch is done.
  virtual bool requestedSwitchToProfile(VELSideViewController& /*controller*/,
                                        const std::shared_ptr<VELSideViewProfile>& /*profile*/,
                                        std::int32_t /*index*/,
                                        std::function<void(bool success)> /*completion*/) {
    return false;
  }
  virtual bool didFinishSwitchingProfile(VELSideViewController& /*controller*/) { return false; }
  // Only a delegate that implements it gets the manage-profiles row.
  virtual bool implementsShowManageProfilesView() const { return false; }
  virtual bool showManageProfilesView(VELSideViewController& /*controller*/) { return false; }
  virtual bool showSignInView(VELSideViewController& /*controller*/) { return false; }
  virtual std::optional<std::string> signInButtonTitle(VELSideViewController& /*controller*/) {
    return std::nullopt;
  }
};
