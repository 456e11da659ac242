/*
 * Checks the side view's profile data source against a real service, whose accounts come from a
 * test keychain and whose profiles and pictures come from a loopback server. A test stores its
 * accounts first, then builds the service and data source through the fixture, and reads rows back
 * while a recording delegate notes the callbacks. Pictures arrive asynchronously, so tests that
 * depend on them run the main loop until they show up. The rest covers row order, reuse of cached
 * pictures, updates about unknown accounts, removal of an account and the check on negative
 * indexes.
 */
#include "Shared/SSOAuth/UI/SSOProfileInterfaceDataSource.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOResources.h"
#include "Shared/SSOAuth/UI/tests/SSOUITestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace {

// Compares the encoded PNG bytes, not the pointers, so an equal picture held in another Image
// object still counts as the default. Null on either side gives false.
bool isDefaultAvatar(const std::shared_ptr<const platform::Image>& image) {
  const auto avatar = SSOResources::resources().defaultAvatar();
  return image && avatar && image->pngData() == avatar->pngData();
}

class RecordingContainer final : public VELSideViewProfileContainerDelegate {
 public:
  void numberOfProfilesChangedForProfileDataSource(VELSideViewProfileDataSource&) override {
    ++countChanges;
  }
  void profileDataSourceDidChangeProfile(VELSideViewProfileDataSource&,
                                         const std::shared_ptr<VELSideViewProfile>& profile,
                                         std::int32_t index) override {
    changed.emplace_back(profile, index);
  }
  int countChanges = 0;
  std::vector<std::pair<std::shared_ptr<VELSideViewProfile>, std::int32_t>> changed;
};

class SSOProfileInterfaceDataSourceTest : public ::testing::Test {
 protected:
  // Accounts must be in the keychain before this call, because the service is created and its
  // identities are read here. The delegate is attached after create(), so the first load leaves
  // countChanges at 0.
  std::shared_ptr<SSOProfileInterfaceDataSource> makeDataSource() {
    service = support.makeService();
    for (const auto& [userID, identity] : service->identities()) identity->setSignedIn(true);
    auto made = SSOProfileInterfaceDataSource::create(service);
    made->setDelegate(container);
    return made;
  }
  std::int32_t count(SSOProfileInterfaceDataSource& dataSource) {
    return dataSource.numberOfProfilesInSideViewContainer(*container_);
  }
  std::shared_ptr<VELSideViewProfile> at(SSOProfileInterfaceDataSource& dataSource,
                                         std::int32_t index) {
    return dataSource.sideViewContainerProfileAtIndex(*container_, index);
  }

  // Declared first and so destroyed last: the servers, clock and window outlive the service and
  // the containers below.
  SSOUITestSupport support;
  std::shared_ptr<SSOService> service;
  std::shared_ptr<RecordingContainer> container = std::make_shared<RecordingContainer>();
  // Serves just as the view argument of the row queries. The callbacks go to container, which is a
  // different object.
  std::shared_ptr<platform::View> container_ = platform::View::make<platform::View>();
};

TEST_F(SSOProfileInterfaceDataSourceTest, WithoutAccountsThereAreNoProfilesAndNoFetches) {
  const auto dataSource = makeDataSource();
  EXPECT_EQ(count(*dataSource), 0);
  // Running the loop gives a fetch begun by the load time to reach the server, so a count of zero
  // afterwards means something.
  support.ui.run(1);
  EXPECT_EQ(support.profileRequests(), 0u);
}

TEST_F(SSOProfileInterfaceDataSourceTest, ListsAccountsInDisplayOrderAndTakesArrivingPictures) {
  support.storeIdentity("1", "a@example.com", "Ada");
  support.storeIdentity("2", "b@example.com");
  const auto dataSource = makeDataSource();
  // The indexes run against the user IDs on purpose. Sorted ascending, 3 precedes 5, so account
  // "2" lands in row 0 and account "1" in row 1; the values order the rows and are not row numbers
  // themselves.
  service->identities().at("1")->setDisplayIndex(5);
  service->identities().at("2")->setDisplayIndex(3);
  dataSource->setNeedsProfilesUpdate();
  EXPECT_EQ(container->countChanges, 1) << "the delegate was set after the first load";

  ASSERT_EQ(count(*dataSource), 2);
  const auto first = at(*dataSource, 0);
  EXPECT_EQ(first->sideViewProfileID(), "2");
  EXPECT_EQ(first->sideViewProfileEmail(), "b@example.com");
  EXPECT_EQ(at(*dataSource, 1)->sideViewProfileDisplayName(), "Ada");
  EXPECT_TRUE(isDefaultAvatar(first->sideViewProfileImage())) << "no picture is cached yet";
  // Pointer equality: both lookups must lead to the very objects that the rows and the service
  // hold, not to equal copies.
  EXPECT_EQ(dataSource->profileForIdentity(*service->identities().at("1")), at(*dataSource, 1));
  EXPECT_EQ(dataSource->identityForProfile(*first), service->identities().at("2"));

  // Each load without cached pictures asks for the profile; one fetch serves both loads.
  const auto pictured = [&](std::int32_t index) {
    // Reads the row anew on each poll, so the check also holds if the data source has put another
    // profile object there.
    const auto profile = at(*dataSource, index);
    return !isDefaultAvatar(profile->sideViewProfileImage()) &&
           profile->sideViewProfileBackgroundImage() != nullptr;
  };
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return pictured(0) && pictured(1); }));
  // A lower bound, since avatar and cover have separate URLs and may be reported separately.
  EXPECT_GE(container->changed.size(), 2u);
  // Two accounts loaded twice would make four requests if nothing were shared; two means one per
  // account.
  EXPECT_EQ(support.profileRequests(), 2u);

  const auto requests = support.profileRequests();
  dataSource->setNeedsProfilesUpdate();
  support.ui.run(1);
  EXPECT_EQ(support.profileRequests(), requests) << "cached pictures need no fetch";
  EXPECT_FALSE(isDefaultAvatar(at(*dataSource, 1)->sideViewProfileImage()));
}

TEST_F(SSOProfileInterfaceDataSourceTest, FollowsTheAccountListAndIgnoresUpdatesOfOthers) {
  support.storeIdentity("1", "a@example.com");
  const auto dataSource = makeDataSource();
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return !container->changed.empty(); }));
  container->changed.clear();

  // User "9" is not among the service's identities. The notification still names the service's own
  // profile source as sender, so the identity alone marks it as foreign.
  auto stranger = SSOIdentityPrivate::create(support.configuration);
  stranger->auth()->setUserID("9");
  platform::NotificationCenter::defaultCenter().post(
      kSSOProfileSourceProfileDidUpdateNotification, service->profileSource().get(),
      {{kSSOProfileSourceIdentityKey, std::shared_ptr<SSOIdentity>(stranger)}});
  EXPECT_TRUE(container->changed.empty());

  // Compared with "greater than" below, so the test doesn't fix how many change callbacks one
  // removal causes.
  const int changes = container->countChanges;
  bool forgotten = false;
  service->forgetIdentity(service->identities().at("1"), [&](const auto&) { forgotten = true; });
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return forgotten; }));
  EXPECT_GT(container->countChanges, changes);
  EXPECT_EQ(count(*dataSource), 0);
}

using SSOProfileInterfaceDataSourceDeathTest = SSOProfileInterfaceDataSourceTest;

// Googletest runs suites whose names end in DeathTest before the others, which is why the fixture
// has an alias for this test.
TEST_F(SSOProfileInterfaceDataSourceDeathTest, ANegativeIndexIsAProgrammingError) {
  // Forked rather than started again: a new start would make the fixture's temporary files
  // anew, and die before it could remove them.
  GTEST_FLAG_SET(death_test_style, "fast");
  const auto dataSource = makeDataSource();
  // The call runs in the forked child, and the text is matched as a pattern against what the child
  // writes to stderr. The fixture in the parent goes on unharmed.
  EXPECT_DEATH(at(*dataSource, -1), "Unexpected negative profileIndex.");
}

}  // namespace
