/*
 * Fetches, caches and announces the public profiles and pictures of identities. A lookup tries the
 * memory maps, then the files under the cache directory; a download runs once per user and kind,
 * and its callers wait in a list. Pictures start from the profile, which holds their URLs, and an
 * arriving picture is cached, attached to that profile and announced after the callbacks have run.
 * The maps are used without a lock, so fetches must be made on the main thread, and picture
 * decoding is handed to another queue. Objects come from create(), because start() needs a
 * shared_ptr that owns the source.
 */
#include "Shared/SSOAuth/SSOProfileSource.h"

#include <fstream>

#include "Shared/SSOAuth/SSOAuthorizationImpl.h"
#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/SSOUtilities.h"
#include "oauth2/VXTOAuth2SignInInternal.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Assert.h"
#include "platform/core/Base64.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/system/DeviceFacts.h"
#include "platform/system/PropertyList.h"

namespace fs = std::filesystem;

namespace {

using platform::Error;
using platform::Json;

// Put into the server's reply itself, so the fetch time is saved and read back with the profile
// file. isProfileStale depends on it.
constexpr const char* kDateKey = "_date";
constexpr const char* kProfileFileName = "Profile.plist";
constexpr const char* kProfileImageFileName = "Profile.png";
constexpr const char* kCoverImageFileName = "Cover.png";

// The program's start: profiles fetched before it are refreshed once in this run.
const double kProgramStart = platform::Clock::shared()->now();

float screenScale() {
  return platform::DeviceFacts::shared()->profile().scale;
}

// "Profile.png" with the tag "60" is "Profile-60.png".
std::string fileName(SSOProfileSource::ItemType itemType, const std::optional<std::string>& tag) {
  const std::string name = itemType == SSOProfileSource::kItemProfile        ? kProfileFileName
                           : itemType == SSOProfileSource::kItemProfileImage ? kProfileImageFileName
                                                                             : kCoverImageFileName;
  if (!tag) return name;
  // Relies on each of the three names having an extension. For a name "X" without a dot both
  // substr calls would return the whole name, and the tag "60" would give "X-60.X".
  const size_t dot = name.rfind('.');
  return platform::format("%@-%@.%@", name.substr(0, dot), *tag, name.substr(dot + 1));
}

// For the user "42" and the tag "60" the profile picture is at id-42/Profile-60.png in the cache
// directory.
fs::path itemPath(const std::string& userID, SSOProfileSource::ItemType itemType,
                  const std::optional<std::string>& tag) {
  return SSOProfileSource::cacheDirectory() / SSOProfileSource::directoryNameForUserID(userID) /
         fileName(itemType, tag);
}

// A file that can't be opened gives none, while an empty file gives an empty vector and is left to
// the decoder to judge.
std::optional<std::vector<uint8_t>> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The cache is private to the user. Failures leave the file missing, which the next read takes
// as not cached.
void writeFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  const fs::path directory = path.parent_path();
  fs::create_directories(directory, error);
  if (error) return;
  // Covers the user's folder and the cache folder above it. Replacing the rights on each write
  // also applies them to folders that existed before.
  for (const auto& folder : {directory, directory.parent_path()})
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  platform::writeFileAtomically(path.string(), bytes);
}

// The profile comes from a server or a file, so its shape is checked here: a missing key or a
// value that isn't text gives none instead of a failing get().
std::optional<std::string> profileEntryString(const Json& json, const char* key) {
  if (!json.is_object()) return std::nullopt;
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

// The URL asking the image server for a square picture of that many pixels.
std::optional<std::string> sizedPictureURL(const std::string& text, unsigned pixels) {
  const auto url = platform::Url::parse(text);
  if (!url || !url->isAbsolute()) return std::nullopt;
  const std::string& path = url->path();
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash);
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string rebuilt = url->scheme() + "://";
  // A host with a colon is an IPv6 address. It needs brackets in a URL, or its last group would
  // read as a port.
  rebuilt += url->host().find(':') != std::string::npos ? "[" + url->host() + "]" : url->host();
  if (url->port()) rebuilt += ":" + std::to_string(*url->port());
  rebuilt += platform::format("%@/s%u-c/%@", directory, pixels, last);
  if (url->query()) rebuilt += "?" + *url->query();
  return rebuilt;
}

}  // namespace

// Creation

std::shared_ptr<SSOProfileSource> SSOProfileSource::create(std::weak_ptr<SSOService> service) {
  // Creation takes two steps because start() uses weak_from_this(), which gives an empty pointer
  // until a shared_ptr owns the object. The constructor would be too early.
  auto source = std::make_shared<SSOProfileSource>(PassKey(), std::move(service));
  source->start();
  return source;
}

SSOProfileSource::SSOProfileSource(PassKey, std::weak_ptr<SSOService> service)
    : service_(std::move(service)) {}

void SSOProfileSource::start() {
  const auto defaults = platform::UserDefaults::standard();
  // Clears the files once. The flag is set after the removal, so a run that ends in between clears
  // them again next time.
  if (!defaults->boolForKey(kLegacyFileCleanupDefaultsKey)) {
    removeProfileFileCache();
    defaults->setBool(kLegacyFileCleanupDefaultsKey, true);
    defaults->synchronize();
  }
  const auto digest = SSOUtilities::hashedDataFromString(kFieldsParameter);
  const std::string fieldsHash = platform::base64Encode(digest);
  // Replies cached for other fields may lack what is now asked for, so a changed hash drops the
  // files; so does a hash that was never stored. This has to come before the refresh below, which
  // would otherwise load the old profiles.
  if (defaults->stringForKey(kFieldsParameterHashDefaultsKey) != fieldsHash) {
    removeProfileFileCache();
    defaults->setString(kFieldsParameterHashDefaultsKey, fieldsHash);
    defaults->synchronize();
  }
  refreshProfilesFromNetworkIfStale();

  // The observers hold the source weakly: the notification center doesn't keep it alive, and a
  // notification that comes after its end does nothing.
  std::weak_ptr<SSOProfileSource> weakSelf = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  foregroundToken_ = center.addObserver(platform::kApplicationWillEnterForegroundNotification,
                                        [weakSelf](const platform::Notification&) {
                                          if (const auto self = weakSelf.lock())
                                            self->refreshProfilesFromNetworkIfStale();
                                        });
  memoryWarningToken_ =
      center.addObserver(platform::kApplicationDidReceiveMemoryWarningNotification,
                         [weakSelf](const platform::Notification&) {
                           if (const auto self = weakSelf.lock()) self->handleMemoryWarning();
                         });
}

void SSOProfileSource::handleMemoryWarning() {
  // What is dropped here can be loaded again from its file at the next lookup.
  profileCache_.clear();
  profileImageCache_.clear();
}

fs::path SSOProfileSource::cacheDirectory() {
  fs::path base;
  const auto cache = platform::ProcessInfo::environmentValue("XDG_CACHE_HOME");
  // An empty or relative value is passed over, as a relative one would make the cache depend on
  // the working directory.
  if (cache && !cache->empty() && cache->front() == '/')
    base = *cache;
  else if (const auto home = platform::ProcessInfo::environmentValue("HOME");
           home && !home->empty())
    base = fs::path(*home) / ".cache";
  else
    base = fs::temp_directory_path();
  return base / "kestrelbox" / kCacheDirectoryName;
}

std::string SSOProfileSource::directoryNameForUserID(const std::string& userID) {
  // Escaped, a user id holds no "/" or NUL, and the prefix keeps "", "." and ".." from naming
  // the cache directory or its parent.
  return "id-" + platform::Url::percentEncode(userID);
}

// Fetching profiles

void SSOProfileSource::fetchProfileForIdentity(const std::shared_ptr<SSOIdentity>& identity,
                                               ProfileCallback callback) {
  fetchProfileForIdentity(identity, true, std::move(callback));
}

void SSOProfileSource::fetchProfileForIdentity(const std::shared_ptr<SSOIdentity>& identity,
                                               bool useCachedProfile, ProfileCallback callback) {
  PLATFORM_ASSERT_MAIN_THREAD("Should be executed in main thread");
  const auto userID = identity ? identity->userID() : std::nullopt;
  // The callback is queued, here and for a cached profile below, so it doesn't run before this
  // call has returned.
  if (!userID) {
    if (callback)
      platform::DispatchQueue::main()->async(
          [callback, identity] { callback(identity, nullptr, identityMissingError()); });
    return;
  }
  if (useCachedProfile) {
    const auto cached = cachedProfileForIdentity(identity);
    // This can lead back here: when the picture isn't cached, fetchImageForItemType asks for the
    // profile in turn. It makes its pending entry first, so the inner askForPicture finds that
    // entry and returns, which ends the recursion.
    askForPicture(kItemProfileImage, identity, false);
    if (shouldCacheCoverImages_) askForPicture(kItemCoverImage, identity, false);
    if (cached) {
      if (callback)
        platform::DispatchQueue::main()->async(
            [callback, identity, cached] { callback(identity, cached, std::nullopt); });
      return;
    }
  }
  // The key marks a request under way, even when its list is empty because nobody passed a
  // callback. The first caller starts the request and later ones join it. The picture requests
  // above may have made the entry already, and then this call joins theirs.
  const auto [it, isFirst] = profileFetchers_.try_emplace(*userID);
  if (callback) it->second.push_back(std::move(callback));
  if (!isFirst) return;
  std::weak_ptr<SSOProfileSource> weakSelf = weak_from_this();
  // The user id is captured by itself, so the end of the request finds the same entry whatever the
  // identity answers by then.
  requestProfileForIdentity(identity,
                            [weakSelf, identity, id = *userID](const Profile& profile,
                                                               const std::optional<Error>& error) {
                              if (const auto self = weakSelf.lock())
                                self->profileRequestEnded(identity, id, profile, error);
                            });
}

void SSOProfileSource::requestProfileForIdentity(const std::shared_ptr<SSOIdentity>& identity,
                                                 ProfileResult result) {
  // The service is held weakly and may be gone. The request is then made without a configuration.
  const auto service = service_.lock();
  const auto configuration = service ? service->configuration() : nullptr;
  const auto known = std::dynamic_pointer_cast<SSOIdentityPrivate>(identity);
  PLATFORM_ASSERT(known != nullptr, "identity should be SSOIdentityPrivate");
  const std::string api = "https://" + VXTOAuth2SignIn::defaultAPIHost();
  auto authorization = SSOAuthorizationImpl::libraryAuthorizationWithIdentity(
      known, {api + "/auth/wexa.me", api + "/auth/wexa.people"});
  if (configuration) authorization->setFetcherService(configuration->fetcherService());

  const auto url = platform::Url::parse(
      platform::format("https://%@/wexa/v2whitelisted/people/me?%@",
                       VXTOAuth2SignInInternal::userInfoHost(), kFieldsParameter));
  auto fetcher = SSOService::fetcherWithRequest(
      url ? std::optional(platform::UrlRequest(*url)) : std::nullopt, configuration);
  fetcher->setAuthorizer(authorization);
  fetcher->setComment(platform::format("SSO userinfo %@", identity->userEmail()));
  fetcher->beginFetchWithCompletionHandler([result = std::move(result)](
                                               const std::optional<std::vector<uint8_t>>& data,
                                               const std::optional<Error>& error) {
    if (error) {
      result(nullptr, error);
      return;
    }
    // A missing body is parsed as empty text, which isn't valid JSON. It ends as an unexpected
    // response, like a reply that is a list or a bare value.
    auto json = platform::parseJson(data ? std::string(data->begin(), data->end()) : "");
    if (!json || !json->is_object()) {
      result(nullptr,
             SSOError::errorWithCode(kSSOErrorUnexpectedResponse, kSSOAuthErrorUnexpectedResponse));
      return;
    }
    auto profile = std::make_shared<SSOProfile>();
    profile->data = std::move(*json);
    // Dated on arrival with the clock that isProfileStale reads later. A "_date" sent by the
    // server would be overwritten.
    profile->data[kDateKey] = platform::Clock::shared()->now();
    result(profile, std::nullopt);
  });
}

void SSOProfileSource::profileRequestEnded(const std::shared_ptr<SSOIdentity>& identity,
                                           const std::string& userID, Profile profile,
                                           std::optional<Error> error) {
  std::vector<ProfileCallback> waiting;
  // The list is taken out and its entry erased before the callbacks run. A callback that asks
  // again then starts a new request, instead of joining one that has ended or changing the list
  // being walked.
  if (const auto it = profileFetchers_.find(userID); it != profileFetchers_.end()) {
    waiting = std::move(it->second);
    profileFetchers_.erase(it);
  }
  if (profile) {
    // Has to be read before cacheProfile replaces it, or the new profile would be compared with
    // itself and no picture would count as changed.
    const auto previous = cachedProfileForIdentity(identity);
    // A fresh reply carries no pictures, so it gets the cached ones. Callers see the earlier
    // picture until a new one has arrived.
    updateProfileWithCachedImages(*profile, userID);
    // Comes before the picture requests, which take the profile from the cache. If it weren't
    // there, they would send another profile request.
    cacheProfile(profile, userID);
    // True when the new profile names a picture that the previous one didn't: going from "a.png"
    // to "b.png" is a change, going from "a.png" to none isn't. True makes askForPicture skip the
    // cache, while false still loads a picture that isn't cached.
    const auto pictureChanged = [&](auto urlOf) {
      const auto url = urlOf(*profile);
      return url && (!previous || urlOf(*previous) != url);
    };
    askForPicture(kItemProfileImage, identity,
                  pictureChanged(&SSOProfileSource::primaryProfileImageURLStringForProfile));
    if (shouldCacheCoverImages_)
      askForPicture(kItemCoverImage, identity,
                    pictureChanged(&SSOProfileSource::coverImageURLStringForProfile));
  } else if (!error) {
    error = Error(kSSOErrorDomain, kSSOErrorNoProfile);
  }
  // The cache already holds the new profile, so a callback that looks it up gets the same object.
  // The notification follows once the waiting callers have been served.
  for (const auto& callback : waiting) callback(identity, profile, error);
  if (profile) postProfileDidUpdate(identity, profile);
}

// Fetching pictures

void SSOProfileSource::askForPicture(ItemType itemType,
                                     const std::shared_ptr<SSOIdentity>& identity,
                                     bool ignoreCache) {
  // Expects an identity that isn't null; fetchProfileForIdentity calls it after its own check.
  const auto userID = identity->userID();
  if (!userID) return;
  // The check looks on disk as well, so a picture saved in an earlier run prevents a download.
  if (!ignoreCache && cachedImageObject(*userID, itemType, tagFor(itemType))) return;
  fetchImageForItemType(itemType, tagFor(itemType), identity, nullptr);
}

void SSOProfileSource::fetchProfileImageForIdentity(const std::shared_ptr<SSOIdentity>& identity,
                                                    ImageCallback callback) {
  fetchImageForItemType(kItemProfileImage, widthTag(), identity, std::move(callback));
}

void SSOProfileSource::fetchImageForItemType(ItemType itemType,
                                             const std::optional<std::string>& /*tag*/,
                                             const std::shared_ptr<SSOIdentity>& identity,
                                             ImageCallback callback) {
  PLATFORM_ASSERT_MAIN_THREAD("Should be run on the main thread.");
  const auto userID = identity ? identity->userID() : std::nullopt;
  if (!userID) {
    if (callback)
      platform::DispatchQueue::main()->async(
          [callback, identity] { callback(identity, nullptr, identityMissingError()); });
    return;
  }
  auto& lists = imageCallbacks(itemType);
  // Made before the profile is asked for, since that call can come back to this function. The
  // entry holds off a second download until finishImage erases it, so each way out has to go
  // through finishImage while the source lives; otherwise later callers would wait for nothing.
  const auto [it, isFirst] = lists.try_emplace(*userID);
  if (callback) it->second.push_back(std::move(callback));
  if (!isFirst) return;
  std::weak_ptr<SSOProfileSource> weakSelf = weak_from_this();
  fetchProfileForIdentity(identity, true,
                          [weakSelf, itemType, id = *userID](
                              const std::shared_ptr<SSOIdentity>& owner, const Profile& profile,
                              const std::optional<Error>& error) {
                            const auto self = weakSelf.lock();
                            if (!self) return;
                            if (error || !profile)
                              self->finishImage(itemType, owner, id, nullptr, error, false);
                            else
                              self->fetchImageFromProfile(itemType, owner, id, profile);
                          });
}

void SSOProfileSource::fetchImageFromProfile(ItemType itemType,
                                             const std::shared_ptr<SSOIdentity>& identity,
                                             const std::string& userID, const Profile& profile) {
  // One code serves a profile without the picture's URL, an empty reply that came without an
  // error, and bytes that don't decode.
  const long missingCode =
      itemType == kItemProfileImage ? kSSOErrorNoProfileImage : kSSOErrorNoCoverImage;
  auto urlText = itemType == kItemProfileImage ? primaryProfileImageURLStringForProfile(*profile)
                                               : coverImageURLStringForProfile(*profile);
  if (!urlText || urlText->empty()) {
    finishImage(
        itemType, identity, userID, nullptr,
        Error(kSSOErrorDomain, missingCode,
              {{kSSODebugDescriptionKey, platform::format("No picture property in profile: %@",
                                                          platform::writeJson(profile->data))}}),
        false);
    return;
  }
  // Read once and passed on to the decoder, so the size asked for and the image's scale agree. A
  // width of 60 at scale 2 asks for 120 pixels and decodes them at scale 2. The cast below drops a
  // fraction: 45 at 1.5 is 67.5 and asks for 67.
  const float scale = screenScale();
  if (itemType == kItemProfileImage)
    urlText = sizedPictureURL(*urlText, static_cast<unsigned>(scale * float(profileImageWidth_)));
  const auto url = urlText ? platform::Url::parse(*urlText) : std::nullopt;
  const auto service = service_.lock();
  auto fetcher =
      SSOService::fetcherWithRequest(url ? std::optional(platform::UrlRequest(*url)) : std::nullopt,
                                     service ? service->configuration() : nullptr);
  fetcher->setComment(platform::format("SSO image %@", primaryEmailForProfile(*profile)));
  std::weak_ptr<SSOProfileSource> weakSelf = weak_from_this();
  fetcher->beginFetchWithCompletionHandler(
      [weakSelf, itemType, identity, userID, profile, scale, missingCode](
          const std::optional<std::vector<uint8_t>>& data, const std::optional<Error>& error) {
        // The handler keeps the identity and the profile alive but not the source. If the source
        // has ended, the result is dropped.
        const auto self = weakSelf.lock();
        if (!self) return;
        if (error || !data || data->empty()) {
          self->finishImage(itemType, identity, userID, nullptr,
                            error.value_or(Error(kSSOErrorDomain, missingCode)), false);
          return;
        }
        // Decoding is slow: it runs off the main thread, and its result comes back to it.
        platform::DispatchQueue::global()->async(
            [weakSelf, itemType, identity, userID, profile, scale, missingCode, bytes = *data] {
              // Works on its own copy of the bytes, because the handler's data is a reference that
              // need not last until this block runs.
              Image image = platform::Image::withData(bytes, scale);
              platform::DispatchQueue::main()->async(
                  [weakSelf, itemType, identity, userID, profile, missingCode, image] {
                    // Looked up again, as the source may have ended during decoding. The steps
                    // from here on change the maps, which is why they wait for the main thread.
                    const auto self = weakSelf.lock();
                    if (!self) return;
                    if (!image)
                      self->finishImage(itemType, identity, userID, nullptr,
                                        Error(kSSOErrorDomain, missingCode), false);
                    else
                      self->imageArrived(itemType, identity, userID, profile, image);
                  });
            });
      });
}

void SSOProfileSource::imageArrived(ItemType itemType, const std::shared_ptr<SSOIdentity>& identity,
                                    const std::string& userID, const Profile& startProfile,
                                    Image image) {
  // Has to come first: updateProfileWithCachedImages below takes the picture from this cache.
  cacheImage(image, itemType, tagFor(itemType), userID);
  bool storedAgain = false;
  // Compares pointers, not contents. The picture is attached if the cache still holds the very
  // profile whose URL was used. If a newer reply has replaced that profile, or a memory warning
  // has dropped it, the picture stays cached and the older profile isn't stored over the newer
  // state.
  if (const auto it = profileCache_.find(userID);
      it != profileCache_.end() && it->second == startProfile) {
    // Changes the shared object, so whoever already holds this profile sees the picture too.
    updateProfileWithCachedImages(*startProfile, userID);
    cacheProfile(startProfile, userID);
    storedAgain = true;
  }
  finishImage(itemType, identity, userID, image, std::nullopt, storedAgain);
}

void SSOProfileSource::finishImage(ItemType itemType, const std::shared_ptr<SSOIdentity>& identity,
                                   const std::string& userID, const Image& image,
                                   const std::optional<Error>& error, bool profileStoredAgain) {
  std::vector<ImageCallback> waiting;
  auto& lists = imageCallbacks(itemType);
  // Taken out and erased first, as in profileRequestEnded, so a callback may ask for the picture
  // again and start a new download.
  if (const auto it = lists.find(userID); it != lists.end()) {
    waiting = std::move(it->second);
    lists.erase(it);
  }
  for (const auto& callback : waiting) callback(identity, image, error);
  // The waiting callers come first, then the profile's notification, then the picture's.
  // imageArrived passes true here when it has stored the profile with its new picture.
  if (profileStoredAgain) postProfileDidUpdate(identity, profileCache_[userID]);
  // A failure reaches the callers through their callbacks and posts no picture notification.
  if (!image) return;
  const bool isCover = itemType == kItemCoverImage;
  platform::NotificationCenter::defaultCenter().post(
      isCover ? kSSOProfileSourceCoverImageDidUpdateNotification
              : kSSOProfileSourceProfileImageDidUpdateNotification,
      this,
      {{kSSOProfileSourceIdentityKey, identity},
       {isCover ? kSSOProfileSourceNewCoverImageKey : kSSOProfileSourceNewProfileImageKey, image}});
}

void SSOProfileSource::postProfileDidUpdate(const std::shared_ptr<SSOIdentity>& identity,
                                            const Profile& profile) {
  platform::NotificationCenter::defaultCenter().post(
      kSSOProfileSourceProfileDidUpdateNotification, this,
      {{kSSOProfileSourceIdentityKey, identity}, {kSSOProfileSourceNewProfileKey, profile}});
}

// The caches

std::optional<std::string> SSOProfileSource::widthTag() const {
  return std::to_string(profileImageWidth_);
}

// The width is part of the profile picture's file name, so a file saved for another width isn't
// read. Covers are loaded in the size their URL gives and have no tag.
std::optional<std::string> SSOProfileSource::tagFor(ItemType itemType) const {
  return itemType == kItemProfileImage ? widthTag() : std::nullopt;
}

std::map<std::string, SSOProfileSource::Image>& SSOProfileSource::imageCache(ItemType itemType) {
  return itemType == kItemProfileImage ? profileImageCache_ : coverImageCache_;
}

std::map<std::string, std::vector<SSOProfileSource::ImageCallback>>&
SSOProfileSource::imageCallbacks(ItemType itemType) {
  return itemType == kItemProfileImage ? profileImageCallbacks_ : profileCoverCallbacks_;
}

SSOProfileSource::Profile SSOProfileSource::cachedProfileObject(const std::string& userID) {
  // Memory goes before the file. A profile read from disk isn't put into memory here;
  // cachedProfileForIdentity does that and adds the pictures.
  if (const auto it = profileCache_.find(userID); it != profileCache_.end()) return it->second;
  const auto bytes = readFile(itemPath(userID, kItemProfile, std::nullopt));
  auto data = bytes ? platform::PropertyList::read(*bytes) : std::nullopt;
  // A file that is missing, doesn't parse or holds something other than an object counts as not
  // cached, so callers go on to fetch.
  if (!data || !data->is_object()) return nullptr;
  auto profile = std::make_shared<SSOProfile>();
  profile->data = std::move(*data);
  return profile;
}

SSOProfileSource::Image SSOProfileSource::cachedImageObject(const std::string& userID,
                                                            ItemType itemType,
                                                            const std::optional<std::string>& tag) {
  auto& cache = imageCache(itemType);
  if (const auto it = cache.find(userID); it != cache.end()) return it->second;
  const auto bytes = readFile(itemPath(userID, itemType, tag));
  Image image = bytes ? platform::Image::withData(*bytes, screenScale()) : nullptr;
  // The test for a tag matters: without one, the path removed below would be that of the file just
  // asked for.
  if (!image && tag) {
    // A picture cached before sizes were tagged is of no use any more.
    std::error_code ignored;
    fs::remove(itemPath(userID, itemType, std::nullopt), ignored);
  }
  return image;
}

SSOProfileSource::Profile SSOProfileSource::cachedProfileForIdentity(
    const std::shared_ptr<SSOIdentity>& identity) {
  const auto userID = identity ? identity->userID() : std::nullopt;
  if (!userID) return nullptr;
  // Tells a profile loaded from disk from one already in memory. The first is stored and given its
  // pictures once; later calls return that same object.
  const bool inMemory = profileCache_.count(*userID) > 0;
  auto profile = cachedProfileObject(*userID);
  if (profile && !inMemory) {
    profileCache_[*userID] = profile;
    updateProfileWithCachedImages(*profile, *userID);
  }
  return profile;
}

SSOProfileSource::Image SSOProfileSource::cachedProfileImageForIdentity(
    const std::shared_ptr<SSOIdentity>& identity) {
  const auto userID = identity ? identity->userID() : std::nullopt;
  if (!userID) return nullptr;
  auto image = cachedImageObject(*userID, kItemProfileImage, widthTag());
  // Keeps a picture that came from disk, so the next lookup doesn't read and decode the file
  // again.
  if (image) profileImageCache_[*userID] = image;
  return image;
}

SSOProfileSource::Image SSOProfileSource::cachedCoverImageForIdentity(
    const std::shared_ptr<SSOIdentity>& identity) {
  const auto userID = identity ? identity->userID() : std::nullopt;
  if (!userID) return nullptr;
  auto image = cachedImageObject(*userID, kItemCoverImage, std::nullopt);
  if (image) coverImageCache_[*userID] = image;
  return image;
}

void SSOProfileSource::updateProfileWithCachedImages(SSOProfile& profile,
                                                     const std::string& userID) {
  // A picture that isn't cached leaves the profile's field as it was instead of clearing it.
  if (auto image = cachedImageObject(userID, kItemProfileImage, widthTag())) profile.image = image;
  if (shouldCacheCoverImages_)
    if (auto cover = cachedImageObject(userID, kItemCoverImage, std::nullopt))
      profile.coverImage = cover;
}

void SSOProfileSource::cacheProfile(const Profile& profile, const std::string& userID) {
  if (!profile) return;
  // Set before the file is written, so a failed write still leaves the profile available from
  // memory.
  profileCache_[userID] = profile;
  // The pictures are separate files; the list keeps the reply and its date.
  if (const auto bytes = platform::PropertyList::writeBinary(profile->data))
    writeFileAtomically(itemPath(userID, kItemProfile, std::nullopt), *bytes);
}

void SSOProfileSource::cacheImage(const Image& image, ItemType itemType,
                                  const std::optional<std::string>& tag,
                                  const std::string& userID) {
  if (!image) return;
  imageCache(itemType)[userID] = image;
  // Encoded as PNG whatever format arrived, to match the file's name. An image that yields no
  // bytes is kept in memory without a file.
  const auto png = image->pngData();
  if (!png.empty()) writeFileAtomically(itemPath(userID, itemType, tag), png);
}

void SSOProfileSource::removeCachedDataForIdentity(const std::shared_ptr<SSOIdentity>& identity) {
  const auto userID = identity ? identity->userID() : std::nullopt;
  if (!userID) return;
  // Memory and files are cleared together, since data left in either would be found by the next
  // lookup.
  profileCache_.erase(*userID);
  profileImageCache_.erase(*userID);
  coverImageCache_.erase(*userID);
  std::error_code ignored;
  fs::remove_all(cacheDirectory() / directoryNameForUserID(*userID), ignored);
}

void SSOProfileSource::removeProfileFileCache() {
  std::error_code ignored;
  // Takes the folders of all users at once and leaves the memory maps alone. start() calls it
  // before anything has been loaded into them.
  fs::remove_all(cacheDirectory(), ignored);
}

void SSOProfileSource::setProfileUpdateDate(std::optional<double> date,
                                            const std::shared_ptr<SSOIdentity>& identity) {
  const auto profile = cachedProfileForIdentity(identity);
  if (!profile) return;
  // Changes the cached object in memory; the file keeps its date until the profile is cached
  // again. Passing no date erases the key, which isProfileStale takes as stale.
  if (date)
    profile->data[kDateKey] = *date;
  else
    profile->data.erase(kDateKey);
}

bool SSOProfileSource::isProfileStale(const SSOProfile& profile) const {
  const auto it = profile.data.find(kDateKey);
  // A profile without a usable date can't be aged, so it counts as stale.
  if (it == profile.data.end() || !it->is_number()) return true;
  const double date = it->get<double>();
  // Holds whatever the interval is, which is what brings a profile from an earlier run up to date.
  if (date < kProgramStart) return true;
  // An interval of 0 or less turns the age limit off. With 3600, a profile fetched 3601 seconds
  // ago is stale and one fetched exactly 3600 seconds ago isn't.
  return profileRefreshInterval_ > 0 &&
         platform::Clock::shared()->now() - date > profileRefreshInterval_;
}

void SSOProfileSource::refreshProfilesFromNetworkIfStale() {
  const auto service = service_.lock();
  if (!service) return;
  for (const auto& [userID, identity] : service->identities()) {
    if (!service->hasSignedInIdentity(identity, nullptr)) continue;
    const auto cached = cachedProfileForIdentity(identity);
    // Passing false goes past the cache, which would answer with the stale profile. If a request
    // for this user is already under way, the call joins it.
    if (!cached || isProfileStale(*cached)) fetchProfileForIdentity(identity, false, nullptr);
  }
}

// Reading a profile

std::optional<Json> SSOProfileSource::primarySSODictionaryForKey(const std::string& key,
                                                                 const SSOProfile& profile) {
  const auto list = profile.data.find(key);
  if (list == profile.data.end() || !list->is_array()) return std::nullopt;
  // Finds the first entry shaped like {"metadata": {"primary": true}}. Entries of another shape
  // are skipped, and the flag has to be a real boolean, so the text "true" doesn't count. If none
  // is marked, the answer is none rather than the first entry.
  for (const auto& entry : *list) {
    if (!entry.is_object()) continue;
    const auto metadata = entry.find("metadata");
    if (metadata == entry.end() || !metadata->is_object()) continue;
    const auto primary = metadata->find("primary");
    if (primary != metadata->end() && primary->is_boolean() && primary->get<bool>()) return entry;
  }
  return std::nullopt;
}

namespace {

// A text of the primary entry of one of the profile's lists ("names", "emails", "images").
std::optional<std::string> primaryField(const std::string& list, const char* key,
                                        const SSOProfile& profile) {
  // Gives none when no entry is primary, and also when the primary entry lacks the key or holds
  // something other than text there.
  const auto entry = SSOProfileSource::primarySSODictionaryForKey(list, profile);
  return entry ? profileEntryString(*entry, key) : std::nullopt;
}

}  // namespace

std::optional<std::string> SSOProfileSource::primaryDisplayNameForProfile(
    const SSOProfile& profile) {
  return primaryField("names", "displayName", profile);
}

std::optional<std::string> SSOProfileSource::primaryGivenNameForProfile(const SSOProfile& profile) {
  return primaryField("names", "givenName", profile);
}

std::optional<std::string> SSOProfileSource::primaryFamilyNameForProfile(
    const SSOProfile& profile) {
  return primaryField("names", "familyName", profile);
}

std::optional<std::string> SSOProfileSource::primaryEmailForProfile(const SSOProfile& profile) {
  return primaryField("emails", "value", profile);
}

std::optional<std::string> SSOProfileSource::primaryProfileImageURLStringForProfile(
    const SSOProfile& profile) {
  // The URL as the server gave it. profileRequestEnded compares it in this form, and
  // fetchImageFromProfile adds the size when it downloads.
  return primaryField("images", "url", profile);
}

std::optional<std::string> SSOProfileSource::coverImageURLStringForProfile(
    const SSOProfile& profile) {
  // Covers go by position, not by a primary flag. If the first entry has no URL the answer is
  // none, even when a later entry has one.
  const auto covers = profile.data.find("coverPhotos");
  if (covers == profile.data.end() || !covers->is_array() || covers->empty()) return std::nullopt;
  return profileEntryString(covers->front(), "url");
}

SSOProfileSource::Image SSOProfileSource::imageForProfile(const SSOProfile& profile) {
  // Null until a picture has been attached to this profile. Asking here reads no file and starts
  // no download.
  return profile.image;
}

SSOProfileSource::Image SSOProfileSource::coverImageForProfile(const SSOProfile& profile) {
  return profile.coverImage;
}

std::optional<Json> SSOProfileSource::ownerUserTypesForProfile(const SSOProfile& profile) {
  const auto metadata = profile.data.find("metadata");
  if (metadata == profile.data.end() || !metadata->is_object()) return std::nullopt;
  // Handed out as it stands in the reply, with no check of its type, so callers have to test what
  // they get.
  const auto types = metadata->find("ownerUserTypes");
  return types == metadata->end() ? std::nullopt : std::optional(*types);
}

Error SSOProfileSource::identityMissingError() {
  return Error(kSSOErrorDomain, kSSOErrorIdentityMissing);
}
