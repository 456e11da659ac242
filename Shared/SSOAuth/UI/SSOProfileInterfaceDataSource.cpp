/*
 * Keeps a list of side view profiles in step with the sign-in service. Creation hooks up the
 * notifications and fills the list. From then on a broad change rebuilds everything through
 * reloadCachedProfileData, while an update for one account goes through profileDidUpdate and
 * replaces a single entry. Both paths build entries with profileWithIdentity, write the ordered
 * list and the user ID map together, and tell the delegate last.
 */
#include "Shared/SSOAuth/UI/SSOProfileInterfaceDataSource.h"

#include <algorithm>

#include "Shared/SSOAuth/SSOResources.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "toolbox/VXTLogger.h"

// Starting is a separate step because start() calls weak_from_this(), which yields an empty
// pointer until a shared_ptr owns the object. From inside the constructor, the observers would
// hold weak pointers that never lock.
std::shared_ptr<SSOProfileInterfaceDataSource> SSOProfileInterfaceDataSource::create(
    std::shared_ptr<SSOService> service) {
  auto dataSource = std::make_shared<SSOProfileInterfaceDataSource>(PassKey(), std::move(service));
  dataSource->start();
  return dataSource;
}

SSOProfileInterfaceDataSource::SSOProfileInterfaceDataSource(PassKey,
                                                             std::shared_ptr<SSOService> service)
    : ssoService_(std::move(service)) {
  PLATFORM_ASSERT(ssoService_ != nullptr, "An SSOService is required.");
}

void SSOProfileInterfaceDataSource::start() {
  const auto& profileSource = ssoService_->profileSource();
  // Set before the first reload below, which already reads cached covers and requests a fetch
  // where one is absent.
  profileSource->setShouldCacheCoverImages(true);
  // The callbacks hold the object weakly, so being registered does not keep it alive. One that
  // runs after its destruction fails to lock and does nothing.
  std::weak_ptr<SSOProfileInterfaceDataSource> weakSelf = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto reload = [weakSelf](const platform::Notification&) {
    if (const auto self = weakSelf.lock()) self->reloadCachedProfileData();
  };
  observers_.push_back(
      center.addObserver(platform::kApplicationWillEnterForegroundNotification, reload));
  // Passing the profile source as sender limits this to updates from this service's own source.
  observers_.push_back(center.addObserver(kSSOProfileSourceProfileDidUpdateNotification,
                                          profileSource.get(),
                                          [weakSelf](const platform::Notification& notification) {
                                            if (const auto self = weakSelf.lock())
                                              self->profileDidUpdate(notification);
                                          }));
  observers_.push_back(
      center.addObserver(kSSOAuthIdentityListDidChangeNotification, ssoService_.get(), reload));
  reloadCachedProfileData();
}

std::int32_t SSOProfileInterfaceDataSource::numberOfProfilesInSideViewContainer(
    platform::Responder& /*container*/) {
  return static_cast<std::int32_t>(sortedProfiles_.size());
}

// The index counts from zero in the order of sortedProfiles_. With three profiles, 0 to 2 are
// valid and 3 makes at() throw std::out_of_range.
std::shared_ptr<VELSideViewProfile> SSOProfileInterfaceDataSource::sideViewContainerProfileAtIndex(
    platform::Responder& /*container*/, std::int32_t index) {
  PLATFORM_ASSERT(index >= 0, "Unexpected negative profileIndex.");
  return sortedProfiles_.at(static_cast<std::size_t>(index));
}

// Answers from the last built map, so an identity the service added since then gives null until
// the next reload. An identity without a user ID gives null too.
std::shared_ptr<VELSideViewProfile> SSOProfileInterfaceDataSource::profileForIdentity(
    const SSOIdentity& identity) const {
  const auto userID = identity.userID();
  if (!userID) return nullptr;
  const auto it = profilesByUserID_.find(*userID);
  return it == profilesByUserID_.end() ? nullptr : it->second;
}

// Unlike profileForIdentity, this asks the service at the time of the call. A profile object the
// caller still holds gives null once the service no longer has its ID.
SSOProfileInterfaceDataSource::Identity SSOProfileInterfaceDataSource::identityForProfile(
    const VELSideViewProfile& profile) const {
  const auto identities = ssoService_->identities();
  const auto it = identities.find(profile.sideViewProfileID());
  return it == identities.end() ? nullptr : it->second;
}

std::vector<SSOProfileInterfaceDataSource::Identity> SSOProfileInterfaceDataSource::identities()
    const {
  return ssoService_->identitiesSortedForDisplay();
}

std::shared_ptr<VELSideViewProfile> SSOProfileInterfaceDataSource::profileWithIdentity(
    const SSOIdentity& identity, std::shared_ptr<const platform::Image> image,
    std::shared_ptr<const platform::Image> coverImage) const {
  if (!image) image = SSOResources::resources().defaultAvatar();
  return VELSideViewProfile::sideViewProfileWithID(
      identity.userID().value_or(""), identity.userFullName().value_or(""),
      identity.userEmail().value_or(""), std::move(image), std::move(coverImage));
}

void SSOProfileInterfaceDataSource::reloadCachedProfileData() {
  std::vector<std::shared_ptr<VELSideViewProfile>> profiles;
  auto identities = this->identities();
  // The stable sort keeps the service's order among equal display indexes: A with 2, B with 0 and
  // C with 0 come out as B, C, A.
  std::stable_sort(identities.begin(), identities.end(), [](const auto& a, const auto& b) {
    return a->displayIndex() < b->displayIndex();
  });
  const auto& profileSource = ssoService_->profileSource();
  for (const auto& identity : identities) {
    auto image = profileSource->cachedProfileImageForIdentity(identity);
    auto cover = profileSource->cachedCoverImageForIdentity(identity);
    // One missing picture is enough to ask for a fetch. The entry is still built now from what is
    // cached, and a later update notification replaces it through profileDidUpdate.
    if (!image || !cover) profileSource->fetchProfileForIdentity(identity, false, nullptr);
    profiles.push_back(profileWithIdentity(*identity, std::move(image), std::move(cover)));
  }
  // The new list is complete before it replaces the old one, and the map is cleared so that
  // accounts no longer listed drop out. Both are finished before the delegate is called, since it
  // may read back from this object.
  sortedProfiles_ = std::move(profiles);
  profilesByUserID_.clear();
  for (const auto& profile : sortedProfiles_)
    profilesByUserID_[profile->sideViewProfileID()] = profile;
  if (const auto delegate = delegate_.lock())
    delegate->numberOfProfilesChangedForProfileDataSource(*this);
}

void SSOProfileInterfaceDataSource::profileDidUpdate(const platform::Notification& notification) {
  const auto* identity =
      notification.userInfoValue<std::shared_ptr<SSOIdentity>>(kSSOProfileSourceIdentityKey);
  PLATFORM_ASSERT(identity && *identity, "Profile update notification with no profile");
  const auto userID = (*identity)->userID();
  const auto listed = identities();
  // The notification may carry another object for the same account, so a matching user ID counts
  // as well as the same pointer. Two absent IDs do not count as a match.
  const bool isListed = std::any_of(listed.begin(), listed.end(), [&](const auto& known) {
    return known.get() == identity->get() || (userID && known->userID() == userID);
  });
  if (!isListed) return;

  const auto& profileSource = ssoService_->profileSource();
  using Image = SSOProfileSource::Image;
  const auto* newImage = notification.userInfoValue<Image>(kSSOProfileSourceNewProfileImageKey);
  const auto* newCover = notification.userInfoValue<Image>(kSSOProfileSourceNewCoverImageKey);
  // A picture sent with the notification wins; an absent key or a null picture falls back to the
  // cache.
  auto image =
      newImage && *newImage ? *newImage : profileSource->cachedProfileImageForIdentity(*identity);
  auto cover =
      newCover && *newCover ? *newCover : profileSource->cachedCoverImageForIdentity(*identity);

  const auto it = std::find_if(sortedProfiles_.begin(), sortedProfiles_.end(), [&](const auto& p) {
    return userID && p->sideViewProfileID() == *userID;
  });
  // Reached when the service lists the account but the last reload did not include it, or when it
  // has no user ID to match on.
  if (it == sortedProfiles_.end()) {
    VXTLogger::sharedLogger()->logFuncError(__func__, "Unable to find profile for identity: %@",
                                            (*identity)->description());
    return;
  }
  *it = profileWithIdentity(**identity, std::move(image), std::move(cover));
  // The entry was replaced by a new object, so the map must be pointed at it too, or lookups by
  // identity would still return the old pictures.
  profilesByUserID_[(*it)->sideViewProfileID()] = *it;
  if (const auto delegate = delegate_.lock())
    delegate->profileDataSourceDidChangeProfile(
        *this, *it, static_cast<std::int32_t>(it - sortedProfiles_.begin()));
}
