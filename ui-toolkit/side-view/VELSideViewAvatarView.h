/*
 * Declares a round avatar control that holds a profile, the picture now shown and the two shape
 * layers that give it its outline.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ShapeLayer.h"
#include "ui-toolkit/side-view/VELSideViewProfile.h"
#include "ui-toolkit/side-view/VELSideViewProfileDataSource.h"

// A profile's round avatar. Its layer's anchor is its top-left corner, so `center` places that
// corner. Made with View::make<VELSideViewAvatarView>(frame, profile).
class VELSideViewAvatarView : public platform::Control {
 public:
  // The profile can be null; setUp() then sets no picture.
  explicit VELSideViewAvatarView(std::shared_ptr<VELSideViewProfile> profile = nullptr)
      : profile_(std::move(profile)) {}
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<VELSideViewProfile>& profile() const { return profile_; }
  const std::shared_ptr<const platform::Image>& avatarImage() const { return avatarImage_; }
  // Fades by default; pass false as the second argument to change the picture at once.
  void setAvatarImage(std::shared_ptr<const platform::Image> image) {
    setAvatarImage(std::move(image), true);
  }
  void setAvatarImage(std::shared_ptr<const platform::Image> image, bool animated);

 private:
  std::shared_ptr<VELSideViewProfile> profile_;
  // Kept so that setting the same pointer again can be ignored.
  std::shared_ptr<const platform::Image> avatarImage_;
  // The size the oval was last built for; layoutSubviews() compares against it.
  platform::Size lastSize_;
  std::shared_ptr<platform::ShapeLayer> maskLayer_;
  std::shared_ptr<platform::ShapeLayer> strokeLayer_;
};
