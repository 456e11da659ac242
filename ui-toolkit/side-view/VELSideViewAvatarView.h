#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ShapeLayer.h"

// --- Profiles as the side view sees them (shared with the side view controller) ---
class VELSideViewProfile {
 public:
  virtual ~VELSideViewProfile() = default;
  virtual std::string sideViewProfileID() const = 0;
  virtual std::optional<std::string> sideViewProfileDisplayName() const = 0;
  virtual std::optional<std::string> sideViewProfileEmail() const = 0;
  virtual std::shared_ptr<const platform::Image> sideViewProfileImage() const = 0;
  virtual std::shared_ptr<const platform::Image> sideViewProfileBackgroundImage() const = 0;
  virtual std::int32_t sideViewProfileNotificationCount() const = 0;
};

class VELSideViewProfileDataSource {
 public:
  virtual ~VELSideViewProfileDataSource() = default;
  virtual std::int32_t numberOfProfilesInSideViewContainer(platform::View& container) = 0;
  virtual std::shared_ptr<VELSideViewProfile> sideViewContainerProfileAtIndex(
      platform::View& container, std::int32_t index) = 0;
};
// --- end of shared profile interfaces ---

// A profile's round avatar. Its layer's anchor is its top-left corner, so `center` places that
// corner. Made with View::make<VELSideViewAvatarView>(frame, profile).
class VELSideViewAvatarView : public platform::Control {
 public:
  explicit VELSideViewAvatarView(std::shared_ptr<VELSideViewProfile> profile = nullptr)
      : profile_(std::move(profile)) {}
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<VELSideViewProfile>& profile() const { return profile_; }
  const std::shared_ptr<const platform::Image>& avatarImage() const { return avatarImage_; }
  void setAvatarImage(std::shared_ptr<const platform::Image> image) {
    setAvatarImage(std::move(image), true);
  }
  void setAvatarImage(std::shared_ptr<const platform::Image> image, bool animated);

 private:
  std::shared_ptr<VELSideViewProfile> profile_;
  std::shared_ptr<const platform::Image> avatarImage_;
  platform::Size lastSize_;
  std::shared_ptr<platform::ShapeLayer> maskLayer_;
  std::shared_ptr<platform::ShapeLayer> strokeLayer_;
};
