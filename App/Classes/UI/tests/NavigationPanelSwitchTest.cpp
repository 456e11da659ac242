/*
 * Tests a switch to a stored account whose sign-in fails. SetUp writes an identity into an
 * in-memory keychain, creates the sign-on service over it and gives that service to the panel. The
 * test then asks for the switch with the profile the panel lists, and waits for the answer, which
 * comes later than the call.
 */
#include <gmock/gmock.h>

#include "App/Classes/UI/NavigationPanelController.h"
#include "App/Classes/UI/tests/SimulatedDeviceScreensTest.h"
#include "Shared/SSOAuth/SSOIdentityPrivate.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "platform/security/Keychain.h"
#include "platform/security/MemoryKeychain.h"

namespace {

using ::testing::ElementsAre;

// A known account whose sign-in cannot reach the provider: the namespace has no network.
class NavigationPanelSwitchTest : public appscreenstest::SimulatedDeviceScreensTest {
 protected:
  void SetUp() override {
    SimulatedDeviceScreensTest::SetUp();
    // Returning from the base SetUp after a skip or fatal failure does not end this function, so
    // it has to stop by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    platform::Keychain::setShared(keychain);
    const auto configuration = AppUser::makeConfiguration(nullptr);
    auto stored = SSOIdentityPrivate::create(configuration);
    stored->auth()->setUserID("1");
    stored->auth()->setUserEmail("ada@example.com");
    stored->auth()->setRefreshToken("refresh-1");
    // The identity must be written after the memory keychain is made the shared one and before the
    // service is created, since the service finds its accounts there.
    ASSERT_TRUE(SSOKeychain::writeIdentity(*stored, nullptr));
    service = SSOService::create(configuration);
    for (const auto& [userID, identity] : service->identities()) identity->setSignedIn(true);
    panel = NavigationPanelController::create(std::make_shared<platform::ViewController>(),
                                              defaults, service);
  }
  // Releases the panel before the service it was given, and both before the keychain goes. It also
  // runs after a SetUp that stopped early, when the pointers are still null and reset does
  // nothing.
  void TearDown() override {
    panel.reset();
    service.reset();
    platform::Keychain::setShared(nullptr);
    SimulatedDeviceScreensTest::TearDown();
  }

  std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
  std::shared_ptr<SSOService> service;
  std::shared_ptr<NavigationPanelController> panel;
};

TEST_F(NavigationPanelSwitchTest, AFailedSwitchIsNotReportedAsSuccess) {
  auto& side = *panel->sideViewController();
  ASSERT_EQ(panel->profileDataSource()->numberOfProfilesInSideViewContainer(side), 1);
  const auto profile = panel->profileDataSource()->sideViewContainerProfileAtIndex(side, 0);
  std::vector<bool> answers;
  panel->requestedSwitchToProfile(side, profile, 0,
                                  [&](bool success) { answers.push_back(success); });
  // The failure is reported asynchronously, so the test waits for an answer; the exact match below
  // also catches a success reported before the failure.
  ASSERT_TRUE(runUntil([&] { return !answers.empty(); }, 1));
  EXPECT_THAT(answers, ElementsAre(false));
  EXPECT_EQ(panel->appUser()->signInState(), AppUser::kSignedOut);
  EXPECT_EQ(side.selectedProfile(), nullptr);
}

}  // namespace
