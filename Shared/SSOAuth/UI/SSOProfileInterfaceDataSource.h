/*
 * Declares the side view's data source, which serves profiles by position from a vector and by
 * account from a map over the same objects. Instances come from create(), which returns them
 * already observing and loaded. The delegate is told of later changes.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shared/SSOAuth/SSOService.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"
#include "ui-toolkit/side-view/VELSideViewProfile.h"
#include "ui-toolkit/side-view/VELSideViewProfileContainerDelegate.h"
#include "ui-toolkit/side-view/VELSideViewProfileDataSource.h"

// The accounts the sign-in service knows, as the side view's profiles: one per identity in
// display order, with the cached profile and cover pictures, rebuilt when the account list
// changes or the app returns to the foreground and updated one by one as profiles arrive.
// Main thread only.
class SSOProfileInterfaceDataSource
    : public VELSideViewProfileDataSource,
      public std::enable_shared_from_this<SSOProfileInterfaceDataSource> {
  // Private, with an explicit constructor, so outside code cannot make one even with empty braces.
  // That reserves the public constructor, which std::make_shared needs, for create().
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Identity = std::shared_ptr<SSOIdentityPrivate>;

  // The first load runs before a delegate can be set, and setDelegate does not repeat the call, so
  // a new delegate has to read the current count itself.
  static std::shared_ptr<SSOProfileInterfaceDataSource> create(std::shared_ptr<SSOService> service);
  SSOProfileInterfaceDataSource(PassKey, std::shared_ptr<SSOService> service);
  SSOProfileInterfaceDataSource(const SSOProfileInterfaceDataSource&) = delete;
  SSOProfileInterfaceDataSource& operator=(const SSOProfileInterfaceDataSource&) = delete;

  // VELSideViewProfileDataSource.
  std::int32_t numberOfProfilesInSideViewContainer(platform::Responder& container) override;
  std::shared_ptr<VELSideViewProfile> sideViewContainerProfileAtIndex(
      platform::Responder& container, std::int32_t index) override;

  std::shared_ptr<VELSideViewProfile> profileForIdentity(const SSOIdentity& identity) const;
  Identity identityForProfile(const VELSideViewProfile& profile) const;
  std::vector<Identity> identities() const;
  // Rebuilds at once, not later: the delegate is called before this returns.
  void setNeedsProfilesUpdate() { reloadCachedProfileData(); }

  std::shared_ptr<VELSideViewProfileContainerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELSideViewProfileContainerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<SSOService>& ssoService() const { return ssoService_; }

 private:
  void start();
  void reloadCachedProfileData();
  void profileDidUpdate(const platform::Notification& notification);
  std::shared_ptr<VELSideViewProfile> profileWithIdentity(
      const SSOIdentity& identity, std::shared_ptr<const platform::Image> image,
      std::shared_ptr<const platform::Image> coverImage) const;

  // Asserted non-null in the constructor and never reassigned, so the methods use it unchecked.
  const std::shared_ptr<SSOService> ssoService_;
  // Display order; a position here is the index the container asks for and the delegate receives.
  std::vector<std::shared_ptr<VELSideViewProfile>> sortedProfiles_;
  // Holds the same objects as sortedProfiles_, keyed by user ID. Whatever changes one must change
  // the other.
  std::map<std::string, std::shared_ptr<VELSideViewProfile>> profilesByUserID_;
  // Weak, so the delegate's lifetime stays with its owner; no call is made once it is gone.
  std::weak_ptr<VELSideViewProfileContainerDelegate> delegate_;
  std::vector<platform::NotificationToken> observers_;
};
