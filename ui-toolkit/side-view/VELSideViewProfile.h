/*
 * Holds the identity, texts and pictures of one profile, with a notification count that may be
 * absent. Callers read through virtual getters, which lets a subclass supply values from
 * elsewhere. The count has a setter; the other fields are filled by the constructor and have none.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"

// One signed-in account as the side view shows it.
class VELSideViewProfile {
 public:
  // Leaves the strings empty, both images null and the count unset, which suits subclasses that
  // override the getters.
  VELSideViewProfile() = default;
  VELSideViewProfile(std::string profileID, std::string displayName, std::string email,
                     std::shared_ptr<const platform::Image> image,
                     std::shared_ptr<const platform::Image> backgroundImage);
  virtual ~VELSideViewProfile() = default;
  static std::shared_ptr<VELSideViewProfile> sideViewProfileWithID(
      std::string profileID, std::string displayName, std::string email,
      std::shared_ptr<const platform::Image> image,
      std::shared_ptr<const platform::Image> backgroundImage);

  virtual const std::string& sideViewProfileID() const { return profileID_; }
  virtual const std::string& sideViewProfileDisplayName() const { return displayName_; }
  virtual const std::string& sideViewProfileEmail() const { return email_; }
  // Null when the profile was made without a picture.
  virtual std::shared_ptr<const platform::Image> sideViewProfileImage() const { return image_; }
  virtual std::shared_ptr<const platform::Image> sideViewProfileBackgroundImage() const {
    return backgroundImage_;
  }
  // An empty result means that no count is known or given, which is distinct from a count of 0.
  virtual std::optional<std::int32_t> sideViewProfileNotificationCount() const {
    return notificationCount_;
  }
  // Passing an empty optional removes an earlier count. Nobody is notified from here, so views
  // showing the count must be updated separately.
  void setSideViewProfileNotificationCount(std::optional<std::int32_t> count) {
    notificationCount_ = count;
  }

  std::string description() const;

 private:
  std::string profileID_;
  std::string displayName_;
  std::string email_;
  std::shared_ptr<const platform::Image> image_;
  std::shared_ptr<const platform::Image> backgroundImage_;
  std::optional<std::int32_t> notificationCount_;
};
