#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/side-view/VELSideViewAvatarBackgroundView.h"
#include "ui-toolkit/side-view/VELSideViewAvatarView.h"

// One profile on the carousel: its avatar, name and e-mail labels and background, made on first
// use and taken off screen when the item goes. Locations run 0 to 4 (1 is the selected one).
class VELSideViewCarouselItem : public platform::AccessibilityElement {
 public:
  VELSideViewCarouselItem(std::shared_ptr<VELSideViewProfile> profile,
                          std::weak_ptr<platform::View> accessibilityContainer);
  ~VELSideViewCarouselItem() override;
  VELSideViewCarouselItem(const VELSideViewCarouselItem&) = delete;
  VELSideViewCarouselItem& operator=(const VELSideViewCarouselItem&) = delete;

  const std::shared_ptr<platform::Label>& profileLabel();
  const std::shared_ptr<platform::Label>& nameLabel();
  const std::shared_ptr<VELSideViewAvatarView>& avatarView();
  const std::shared_ptr<VELSideViewAvatarBackgroundView>& backgroundView();

  const std::shared_ptr<VELSideViewProfile>& profile() const { return profile_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  std::int32_t location() const { return location_; }
  void setLocation(std::int32_t location) { location_ = location; }
  std::int32_t carouselProfileCount() const { return carouselProfileCount_; }
  void setCarouselProfileCount(std::int32_t count) { carouselProfileCount_ = count; }
  std::shared_ptr<platform::View> accessibilityContainer() const {
    return accessibilityContainer_.lock();
  }
  // The union of the two labels' frames in window coordinates; empty when not in a window.
  platform::Rect accessibilityFrame() const;
  std::string description() const;

 private:
  std::shared_ptr<platform::Label> makeLabel(const platform::Font& font) const;

  std::shared_ptr<VELSideViewProfile> profile_;
  std::weak_ptr<platform::View> accessibilityContainer_;
  std::shared_ptr<platform::Label> profileLabel_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<VELSideViewAvatarView> avatarView_;
  std::shared_ptr<VELSideViewAvatarBackgroundView> backgroundView_;
  bool enabled_ = true;
  std::int32_t location_ = 0;
  std::int32_t carouselProfileCount_ = 0;
};
