/*
 * Runs the profile source against the test environment's server, clock, keychain and user
 * defaults, with the cache written to real files on disk. The fixture's constructor sets the
 * clock, the routes and one stored account; a test then calls makeService(), which builds the
 * service and takes its source and the signed-in identity. From there a fetch goes to the profile
 * route, and the picture addresses in the reply lead to the photo and cover routes. Answers come
 * through the run loop, so the tests wait on conditions before they check counts, caches or files.
 */
#include "Shared/SSOAuth/SSOProfileSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/SSOUtilities.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"
#include "platform/core/Base64.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/system/PropertyList.h"

namespace {

namespace fs = std::filesystem;
using platform::Error;
using platform::Json;
using Reply = SSOTestEnvironment::Reply;

// Encodes an image context that nothing was drawn into, which gives the routes a real PNG to
// serve. The image is taken before endImageContext(), because it comes from the current context.
std::string pngBytes() {
  platform::GraphicsContextStack::beginImageContext(platform::Size{2, 2}, true, 1);
  const auto image = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  const auto png = image->pngData();
  return std::string(png.begin(), png.end());
}

struct ProfileOutcome {
  int calls = 0;
  SSOProfileSource::Profile profile;
  std::optional<Error> error;
};

class SSOProfileSourceTest : public ::testing::Test {
 protected:
  SSOProfileSourceTest() {
    // Profiles fetched in this test must not look older than the program.
    const double realNow = platform::SystemClock().now();
    // The clock only moves forward, and ends one second past real time: at 400 with a real time of
    // 1000 it advances by 601, to 1001.
    if (realNow > environment.clock->now())
      environment.clock->advance(realNow - environment.clock->now() + 1);
    auto& server = environment.server;
    server.route("POST", "/o/oauth2/token",
                 SSOTestEnvironment::json(200, R"({"access_token":"l"})"));
    server.route("POST", "/oauth2/v2/IssueToken",
                 SSOTestEnvironment::json(200, R"({"token":"p"})"));
    // Reads profileReply when the request arrives, so a test can change the reply between two
    // fetches without a new route. The counter is atomic because the handler may raise it while a
    // test is polling it.
    server.route("GET", "/wexa/v2whitelisted/people/me", [this](const auto&) {
      ++profileRequests;
      return SSOTestEnvironment::json(200, profileReply);
    });
    const std::string png = pngBytes();
    server.route("GET", "/photos/s120-c/me.png", Reply::text(200, png, "image/png"));
    server.route("GET", "/photos/s120-c/new.png", Reply::text(200, png, "image/png"));
    server.route("GET", "/covers/c.png", Reply::text(200, png, "image/png"));
    setProfile("me.png");

    // The account goes into the keychain before any service exists, so the table of each service
    // made later holds user ID 1, which makeService() looks up with at().
    auto identity = SSOIdentityPrivate::create(SSOTestEnvironment::configuration());
    identity->auth()->setUserID("1");
    identity->auth()->setUserEmail("a@example.com");
    identity->auth()->setRefreshToken("r");
    EXPECT_TRUE(SSOKeychain::writeIdentity(*identity, nullptr));
  }

  // The primary name is second in its list, so taking the first entry would give "Other" and fail.
  // The picture address has no size in it: the source asks for /photos/s120-c/me.png when the
  // reply says /photos/me.png.
  void setProfile(const std::string& picture) {
    profileReply = R"({"names":[{"displayName":"Other","metadata":{}},)"
                   R"({"displayName":"Ada Lovelace","metadata":{"primary":true}}],)"
                   R"("emails":[{"value":"a@example.com","metadata":{"primary":true}}],)"
                   R"("images":[{"url":")" +
                   environment.server.url("/photos/" + picture) +
                   R"(","metadata":{"primary":true}}],)"
                   R"("coverPhotos":[{"url":")" +
                   environment.server.url("/covers/c.png") + R"("}]})";
  }
  // May be called again in one test to act as another start of the app: the new service sees the
  // same keychain, defaults and cache directory.
  void makeService() {
    service = SSOService::create(SSOTestEnvironment::configuration());
    source = service->profileSource();
    identity = service->identities().at("1");
    identity->setSignedIn(true);
  }
  // Returns only after the callback has run, because the callback writes to a local by reference.
  // The first check runs before the run loop turns, so a callback made inside the call would
  // already show as 1.
  ProfileOutcome fetch(bool useCached) {
    ProfileOutcome outcome;
    source->fetchProfileForIdentity(identity, useCached,
                                    [&](const auto&, const auto& profile, const auto& error) {
                                      ++outcome.calls;
                                      outcome.profile = profile;
                                      outcome.error = error;
                                    });
    EXPECT_EQ(outcome.calls, 0) << "never answered from inside the call";
    EXPECT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; }));
    return outcome;
  }
  // Counts requests and not distinct pictures, so a repeated download of the same address raises
  // the result.
  size_t picturesFetched() const {
    size_t count = 0;
    for (const auto& request : environment.server.requests())
      count += request.path.starts_with("/photos/") || request.path.starts_with("/covers/");
    return count;
  }
  fs::path accountDirectory() const {
    return SSOProfileSource::cacheDirectory() / SSOProfileSource::directoryNameForUserID("1");
  }
  // The server sees a request before the source has the picture, so the count alone would end the
  // wait too early. The count must match exactly; one request too many makes the wait fail.
  void waitForPictures(size_t count) {
    EXPECT_TRUE(SSOTestEnvironment::waitFor([&] {
      return picturesFetched() == count && source->cachedProfileImageForIdentity(identity) &&
             source->cachedCoverImageForIdentity(identity);
    }));
  }

  // Declared first and so destroyed last, after the fixture has let go of its service, source and
  // identity.
  SSOTestEnvironment environment;
  std::atomic<int> profileRequests = 0;
  std::string profileReply;
  std::shared_ptr<SSOService> service;
  std::shared_ptr<SSOProfileSource> source;
  std::shared_ptr<SSOIdentityPrivate> identity;
};

TEST_F(SSOProfileSourceTest, OneFetchAnswersEveryWaiterAndFillsTheCaches) {
  makeService();
  std::vector<int> order;
  // Both fetches start before the run loop turns, so the second one finds the first still under
  // way and joins its request.
  for (int i = 0; i < 2; ++i)
    source->fetchProfileForIdentity(
        identity, false, [&order, i](const auto&, const auto& profile, const auto& error) {
          EXPECT_TRUE(profile);
          EXPECT_EQ(error, std::nullopt);
          order.push_back(i);
        });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  EXPECT_EQ(profileRequests, 1);
  const auto request = environment.requestsFor("/wexa/v2whitelisted/people/me").at(0);
  EXPECT_EQ(request.target,
            "/wexa/v2whitelisted/people/me?" + std::string(SSOProfileSource::kFieldsParameter));
  // The token "p" comes from the IssueToken route; "l" is only the login token that the first
  // route gives for the refresh token.
  EXPECT_EQ(request.header("Authorization"), "Bearer p");

  // One photo and one cover. They are awaited separately because the profile callbacks do not wait
  // for the pictures.
  waitForPictures(2);
  EXPECT_EQ(environment.requestsFor("/photos/s120-c/me.png").size(), 1u) << "60 pt at scale 2";
  const auto profile = source->cachedProfileForIdentity(identity);
  ASSERT_TRUE(profile);
  EXPECT_EQ(SSOProfileSource::primaryDisplayNameForProfile(*profile), "Ada Lovelace");
  EXPECT_EQ(SSOProfileSource::primaryEmailForProfile(*profile), "a@example.com");
  EXPECT_TRUE(SSOProfileSource::imageForProfile(*profile));
  EXPECT_TRUE(SSOProfileSource::coverImageForProfile(*profile));

  // On disk: the reply with its date, no pictures in it; the pictures beside it.
  std::ifstream file(accountDirectory() / "Profile.plist", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  const auto saved = platform::PropertyList::read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(saved);
  // An exact comparison works because this test does not advance the clock after the fetch.
  EXPECT_EQ((*saved)["_date"], environment.clock->now());
  EXPECT_FALSE(saved->contains("_image"));
  EXPECT_TRUE(fs::exists(accountDirectory() / "Profile-60.png"));
  EXPECT_TRUE(fs::exists(accountDirectory() / "Cover.png"));
  // The mask leaves the nine permission bits, which must equal 0700: group and others get no
  // access to the account's data.
  EXPECT_EQ(fs::status(accountDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(SSOProfileSourceTest, FetchesAPictureAgainOnlyWhenItsAddressChanged) {
  makeService();
  fetch(false);
  waitForPictures(2);
  // Asks the server for the profile again, since the cache is not allowed, but gets the same
  // picture addresses.
  fetch(false);
  // The condition is never true, so the run loop turns for the full 0.2 seconds and an unwanted
  // request has time to show up.
  platform::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(picturesFetched(), 2u) << "same addresses, pictures cached";

  setProfile("new.png");
  fetch(false);
  // Waits for the new address itself, as the old picture may still be in the cache and would
  // satisfy a check for any cached image.
  ASSERT_TRUE(SSOTestEnvironment::waitFor(
      [&] { return environment.requestsFor("/photos/s120-c/new.png").size() == 1; }));
  EXPECT_EQ(environment.requestsFor("/covers/c.png").size(), 1u);
}

TEST_F(SSOProfileSourceTest, RefreshesStaleProfilesButAnswersFromTheCacheWhenAllowed) {
  makeService();
  fetch(false);
  waitForPictures(2);
  ASSERT_EQ(profileRequests, 1);

  const auto cached = fetch(true);
  EXPECT_TRUE(cached.profile);
  // The fixture moved the clock to the present or later, so a date of 1000 is far older than any
  // refresh interval used here.
  source->setProfileUpdateDate(1000, identity);  // fetched in an earlier run
  EXPECT_TRUE(source->isProfileStale(*source->cachedProfileForIdentity(identity)));
  EXPECT_TRUE(fetch(true).profile) << "the cache answers, stale or not";
  EXPECT_EQ(profileRequests, 1);

  source->refreshProfilesFromNetworkIfStale();
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return profileRequests == 2; }));
  // A separate wait is needed: the request count rises before the reply is built, while the
  // profile stops being stale only when the source has stored that reply.
  ASSERT_TRUE(SSOTestEnvironment::waitFor(
      [&] { return !source->isProfileStale(*source->cachedProfileForIdentity(identity)); }));

  source->setProfileRefreshInterval(0);
  // The profile is now 7200 seconds old, twice the 3600 set below. The two refresh calls together
  // may add only one request, from 2 to 3.
  environment.clock->advance(7200);
  source->refreshProfilesFromNetworkIfStale();
  source->setProfileRefreshInterval(3600);
  source->refreshProfilesFromNetworkIfStale();
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return profileRequests == 3; }));
  platform::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(profileRequests, 3);
}

TEST_F(SSOProfileSourceTest, ClearsTheDiskCacheOnceAndWhenTheFieldsChange) {
  // No stored account uses this directory, so the file can vanish only through a clearing of the
  // whole cache.
  const fs::path marker = SSOProfileSource::cacheDirectory() / "id-9" / "Profile.plist";
  const auto plant = [&] {
    fs::create_directories(marker.parent_path());
    std::ofstream(marker) << "old";
  };
  plant();
  makeService();
  EXPECT_FALSE(fs::exists(marker)) << "the one-time clean-up";
  EXPECT_TRUE(environment.defaults->boolForKey(SSOProfileSource::kLegacyFileCleanupDefaultsKey));

  plant();
  makeService();
  EXPECT_TRUE(fs::exists(marker)) << "the same fields keep the cache";

  // A stored value that differs from the current fields' hash clears the cache even though the
  // one-time clean-up is already marked as done. The new hash is then saved, so the next start
  // keeps its files.
  environment.defaults->setString(SSOProfileSource::kFieldsParameterHashDefaultsKey, "other");
  makeService();
  EXPECT_FALSE(fs::exists(marker));
  const auto digest = SSOUtilities::hashedDataFromString(SSOProfileSource::kFieldsParameter);
  EXPECT_EQ(environment.defaults->stringForKey(SSOProfileSource::kFieldsParameterHashDefaultsKey),
            platform::base64Encode(digest));
}

TEST_F(SSOProfileSourceTest, NoUserIDCanNameAPathOutsideTheCache) {
  // The last ID passes its length of 3, because a plain literal would end at the zero byte and
  // test only "x".
  const std::vector<std::string> userIDs = {
      "", ".", "..", "/", "../..", "a/b", std::string("x\0y", 3)};
  for (const auto& userID : userIDs) {
    const std::string name = SSOProfileSource::directoryNameForUserID(userID);
    // The name must be exactly one path component. An empty name or "." would mean the cache
    // directory itself, ".." its parent, and a slash would reach further levels.
    EXPECT_FALSE(name.empty() || name == "." || name == "..") << name;
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_EQ(name.find('\0'), std::string::npos) << name;
  }
  makeService();
  // Lies beside the cache directory, so a removal that followed ".." would take it away as well.
  const fs::path outside = SSOProfileSource::cacheDirectory().parent_path() / "keep";
  fs::create_directories(outside);
  auto intruder = SSOIdentityPrivate::create(SSOTestEnvironment::configuration());
  for (const char* userID : {"..", ".", ""}) {
    intruder->auth()->setUserID(userID);
    source->removeCachedDataForIdentity(intruder);
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(SSOProfileSource::cacheDirectory().parent_path()));
}

TEST_F(SSOProfileSourceTest, ReportsMissingAccountsAndPictures) {
  makeService();
  const auto anonymous = SSOIdentityPrivate::create(SSOTestEnvironment::configuration());
  std::optional<Error> missing;
  source->fetchProfileImageForIdentity(
      anonymous, [&](const auto&, const auto&, const auto& error) { missing = error; });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return missing.has_value(); }));
  EXPECT_EQ(missing->code(), kSSOErrorIdentityMissing);

  // Valid JSON without an "images" list. The fetch below puts it in place before the picture is
  // asked for.
  profileReply = R"({"names":[]})";
  source->setShouldCacheCoverImages(false);
  fetch(false);
  std::optional<Error> noPicture;
  source->fetchProfileImageForIdentity(identity,
                                       [&](const auto&, const auto& image, const auto& error) {
                                         EXPECT_FALSE(image);
                                         noPicture = error;
                                       });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return noPicture.has_value(); }));
  EXPECT_EQ(noPicture->code(), kSSOErrorNoProfileImage);
  EXPECT_TRUE(noPicture->userInfoString(kSSODebugDescriptionKey)
                  ->starts_with("No picture property in profile: "));
  EXPECT_EQ(environment.requestsFor("/covers/c.png").size(), 0u) << "cover pictures are off";

  // Status 200 and valid JSON, but an array where an object is needed, so the failure comes from
  // the shape of the reply and not from the transport or the parser.
  environment.server.route("GET", "/wexa/v2whitelisted/people/me",
                           SSOTestEnvironment::json(200, "[]"));
  const auto unusable = fetch(false);
  EXPECT_EQ(unusable.error->code(), kSSOErrorUnexpectedResponse);
}

}  // namespace
