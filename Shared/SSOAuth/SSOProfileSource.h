#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "Shared/SSOAuth/SSOProfile.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationToken.h"
#include "platform/gfx/Image.h"

class SSOService;

inline constexpr const char* kSSOProfileSourceProfileDidUpdateNotification =
    "kSSOProfileSourceProfileDidUpdate";
inline constexpr const char* kSSOProfileSourceProfileImageDidUpdateNotification =
    "kSSOProfileSourceProfileImageDidUpdate";
inline constexpr const char* kSSOProfileSourceCoverImageDidUpdateNotification =
    "kSSOProfileSourceCoverImageDidUpdate";
inline constexpr const char* kSSOProfileSourceIdentityKey = "kSSOProfileSourceIdentityKey";
inline constexpr const char* kSSOProfileSourceNewProfileKey = "kSSOProfileSourceNewProfile";
inline constexpr const char* kSSOProfileSourceNewProfileImageKey =
    "kSSOProfileSourceNewProfileImage";
inline constexpr const char* kSSOProfileSourceNewCoverImageKey = "kSSOProfileSourceNewCoverImage";

// The public profiles of the signed-in accounts, with their profile and cover pictures: fetched
// with each account's own authorization, kept in memory and on disk under the user's cache
// directory, refreshed once stale, and announced by notification. Concurrent requests for one
// account share one fetch. Main thread only; callbacks come on the main queue, later than the
// call.
class SSOProfileSource : public std::enable_shared_from_this<SSOProfileSource> {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Profile = std::shared_ptr<SSOProfile>;
  using Image = std::shared_ptr<const platform::Image>;
  using ProfileCallback =
      std::function<void(const std::shared_ptr<SSOIdentity>& identity, const Profile& profile,
                         const std::optional<platform::Error>& error)>;
  using ImageCallback =
      std::function<void(const std::shared_ptr<SSOIdentity>& identity, const Image& image,
                         const std::optional<platform::Error>& error)>;
  enum ItemType : int { kItemProfile = 0, kItemProfileImage = 1, kItemCoverImage = 2 };

  static constexpr const char* kCacheDirectoryName = "com.veltra.commmon.SSO";
  static constexpr const char* kLegacyFileCleanupDefaultsKey =
      "SSOProfileSourceUserDefaultLegacyFileCleanupKey";
  static constexpr const char* kFieldsParameterHashDefaultsKey =
      "SSOProfileSourceUserDefaultFieldsParameterHashDataKey";
  static constexpr const char* kFieldsParameter =
      "fields=coverPhotos/url,images(metadata/primary,url),names(displayName,givenName,"
      "familyName,metadata/primary),metadata/ownerUserTypes,emails(metadata/primary,value)";

  // Cleans the disk cache when it is of an older kind, then refreshes stale profiles.
  static std::shared_ptr<SSOProfileSource> create(std::weak_ptr<SSOService> service);
  SSOProfileSource(PassKey, std::weak_ptr<SSOService> service);
  SSOProfileSource(const SSOProfileSource&) = delete;
  SSOProfileSource& operator=(const SSOProfileSource&) = delete;

  // "$XDG_CACHE_HOME/kestrelbox/com.veltra.commmon.SSO" (~/.cache without the variable).
  static std::filesystem::path cacheDirectory();
  // The account's directory name: "id-" and the percent-escaped user id, so that no user id
  // can name a path outside the cache directory.
  static std::string directoryNameForUserID(const std::string& userID);

  void fetchProfileForIdentity(const std::shared_ptr<SSOIdentity>& identity, bool useCachedProfile,
                               ProfileCallback callback);
  void fetchProfileForIdentity(const std::shared_ptr<SSOIdentity>& identity,
                               ProfileCallback callback);
  // The profile picture at profileImageWidth.
  void fetchProfileImageForIdentity(const std::shared_ptr<SSOIdentity>& identity,
                                    ImageCallback callback);
  void fetchImageForItemType(ItemType itemType, const std::optional<std::string>& tag,
                             const std::shared_ptr<SSOIdentity>& identity, ImageCallback callback);

  // From memory or disk, at once, without fetching.
  Profile cachedProfileForIdentity(const std::shared_ptr<SSOIdentity>& identity);
  Image cachedProfileImageForIdentity(const std::shared_ptr<SSOIdentity>& identity);
  Image cachedCoverImageForIdentity(const std::shared_ptr<SSOIdentity>& identity);
  void removeCachedDataForIdentity(const std::shared_ptr<SSOIdentity>& identity);
  void removeProfileFileCache();
  // Sets, or with none removes, "_date" of the cached profile.
  void setProfileUpdateDate(std::optional<double> date,
                            const std::shared_ptr<SSOIdentity>& identity);
  // Fetches the profile of every signed-in identity whose cached one is missing or stale.
  void refreshProfilesFromNetworkIfStale();
  // Fetched before this run, without a date, or older than profileRefreshInterval (when above 0).
  bool isProfileStale(const SSOProfile& profile) const;

  double profileRefreshInterval() const { return profileRefreshInterval_; }
  void setProfileRefreshInterval(double seconds) { profileRefreshInterval_ = seconds; }
  unsigned profileImageWidth() const { return profileImageWidth_; }
  void setProfileImageWidth(unsigned points) { profileImageWidth_ = points; }
  bool shouldCacheCoverImages() const { return shouldCacheCoverImages_; }
  void setShouldCacheCoverImages(bool value) { shouldCacheCoverImages_ = value; }

  // Reading a profile.
  static std::optional<std::string> primaryDisplayNameForProfile(const SSOProfile& profile);
  static std::optional<std::string> primaryGivenNameForProfile(const SSOProfile& profile);
  static std::optional<std::string> primaryFamilyNameForProfile(const SSOProfile& profile);
  static std::optional<std::string> primaryEmailForProfile(const SSOProfile& profile);
  static std::optional<std::string> primaryProfileImageURLStringForProfile(
      const SSOProfile& profile);
  // The first cover photo, primary or not.
  static std::optional<std::string> coverImageURLStringForProfile(const SSOProfile& profile);
  static Image imageForProfile(const SSOProfile& profile);
  static Image coverImageForProfile(const SSOProfile& profile);
  static std::optional<platform::Json> ownerUserTypesForProfile(const SSOProfile& profile);
  // The first entry of the list under key whose "metadata" -> "primary" is true.
  static std::optional<platform::Json> primarySSODictionaryForKey(const std::string& key,
                                                                  const SSOProfile& profile);
  // "com.veltra.sso" -209.
  static platform::Error identityMissingError();

 private:
  using ProfileResult =
      std::function<void(const Profile& profile, const std::optional<platform::Error>& error)>;

  void start();
  void requestProfileForIdentity(const std::shared_ptr<SSOIdentity>& identity,
                                 ProfileResult result);
  void profileRequestEnded(const std::shared_ptr<SSOIdentity>& identity, const std::string& userID,
                           Profile profile, std::optional<platform::Error> error);
  void fetchImageFromProfile(ItemType itemType, const std::shared_ptr<SSOIdentity>& identity,
                             const std::string& userID, const Profile& profile);
  void imageArrived(ItemType itemType, const std::shared_ptr<SSOIdentity>& identity,
                    const std::string& userID, const Profile& startProfile, Image image);
  void finishImage(ItemType itemType, const std::shared_ptr<SSOIdentity>& identity,
                   const std::string& userID, const Image& image,
                   const std::optional<platform::Error>& error, bool profileStoredAgain);
  void askForPicture(ItemType itemType, const std::shared_ptr<SSOIdentity>& identity,
                     bool ignoreCache);

  Profile cachedProfileObject(const std::string& userID);
  Image cachedImageObject(const std::string& userID, ItemType itemType,
                          const std::optional<std::string>& tag);
  void cacheProfile(const Profile& profile, const std::string& userID);
  void cacheImage(const Image& image, ItemType itemType, const std::optional<std::string>& tag,
                  const std::string& userID);
  void updateProfileWithCachedImages(SSOProfile& profile, const std::string& userID);
  std::optional<std::string> widthTag() const;
  std::optional<std::string> tagFor(ItemType itemType) const;
  std::map<std::string, Image>& imageCache(ItemType itemType);
  std::map<std::string, std::vector<ImageCallback>>& imageCallbacks(ItemType itemType);
  void postProfileDidUpdate(const std::shared_ptr<SSOIdentity>& identity, const Profile& profile);
  void handleMemoryWarning();

  std::weak_ptr<SSOService> service_;
  std::map<std::string, Profile> profileCache_;
  std::map<std::string, Image> profileImageCache_;
  std::map<std::string, Image> coverImageCache_;
  std::map<std::string, std::vector<ProfileCallback>> profileFetchers_;
  std::map<std::string, std::vector<ImageCallback>> profileImageCallbacks_;
  std::map<std::string, std::vector<ImageCallback>> profileCoverCallbacks_;
  double profileRefreshInterval_ = 3600.0;
  unsigned profileImageWidth_ = 60;
  bool shouldCacheCoverImages_ = true;
  platform::NotificationToken foregroundToken_;
  platform::NotificationToken memoryWarningToken_;
};
