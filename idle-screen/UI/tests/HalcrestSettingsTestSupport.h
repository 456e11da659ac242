#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "idle-screen/HalcrestManager.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "idle-screen/UserSettingsLookup.h"
#include "idle-screen/tests/IdleScreenTestSupport.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeDialDevice.h"
#include "tests/fixtures/TestHttpServer.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace settingstest {

inline constexpr const char* kSettingsPath = "/plix/kestrelbox/home/settings/new";
inline constexpr const char* kMetadataPath = "/plix/kestrelbox/home/settings/metadata";
inline constexpr const char* kDevicesPath = "/plix/kestrelbox/home/devices";
inline constexpr const char* kAlbumsPath = "/plix/kestrelbox/home/albums";

// Whether the settings hold the setting with that id, switched on.
inline bool storedEnabled(const halcrest::UserSettings& settings, int32_t id) {
  const auto* setting = halcrest::settingWithSettingId(settings, id);
  return setting && setting->enabled();
}

// The manager's own save dialog; the screens' tests never expect it.
class NoAlerts : public HalcrestAlertPresenter {
 public:
  void showSettingsSavingError(std::function<void()>, std::function<void()>) override {
    ADD_FAILURE() << "settings saving failed";
  }
};

// The signed-in user's fetchers, for a user with an id.
class SignedInUser : public idletest::FakeUserFetchers {
 public:
  std::optional<std::string> userID() const override { return "user-7"; }
};

// A screen test: a window on the fake text engine and manual clock, the shared manager against
// a fake backend on loopback (no discovery of its own), and a driver.
class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    backend.route("POST", kSettingsPath, idletest::protobufReply(halcrest::UserSettingsResponse()));
    backend.route("POST", kDevicesPath,
                  idletest::protobufReply(halcrest::UserDeviceAssociationResponse()));
    backend.route("GET", kDevicesPath,
                  idletest::protobufReply(halcrest::PlixDeviceUserInfoResponse()));
    backend.route("GET", kAlbumsPath, idletest::protobufReply(halcrest::PersonalAlbumsResponse()));
    HalcrestManager::Dependencies dependencies;
    dependencies.userFetchers = user;
    dependencies.alertPresenter = std::make_shared<NoAlerts>();
    auto origin = backend.url("/");
    origin.pop_back();
    dependencies.backend.origins.fill(origin);
    dependencies.scannerFactory = [] { return nullptr; };
    manager = HalcrestManager::create(std::move(dependencies));
    HalcrestManager::setSharedInstance(manager);
  }
  ~ScreenTest() override {
    auto& modals = VELModalWindowController::sharedController();
    for (const auto& modalView : modals.modalViewStack()) modalView->dismissWithCancelAction(true);
    env.run(1);
    env.window->setRootViewController(nullptr);
    HalcrestManager::setSharedInstance(nullptr);
  }

  // Puts the screen on screen as the root of a toolkit navigation controller.
  std::shared_ptr<VELUINavigationController> show(
      const std::shared_ptr<platform::ViewController>& screen) {
    auto navigation = VELUINavigationController::create(screen);
    env.window->setRootViewController(navigation);
    env.run(1);
    return navigation;
  }
  // Presents the screen modally in a toolkit navigation controller over a plain root.
  std::shared_ptr<VELUINavigationController> present(
      const std::shared_ptr<platform::ViewController>& screen) {
    root = std::make_shared<platform::ViewController>();
    env.window->setRootViewController(root);
    auto navigation = VELUINavigationController::create(screen);
    root->presentViewController(navigation, false);
    env.run(1);
    return navigation;
  }

  // Runs the loop until the condition holds, waiting for the backend in real time and moving
  // the manual clock on for animations in between; false after 10 s of real time.
  bool waitFor(const std::function<bool()>& condition) {
    for (int slice = 0; slice < 200; ++slice) {
      if (platform::RunLoop::main().runUntil(condition, 0.05, 0.01)) return true;
      env.run(0.05);
    }
    return condition();
  }
  // Lets what was started reach the backend and come back: a moment for work about to start
  // and for answers handed back, and as long as a fetch or device request is under way.
  void settle() {
    const auto busy = [&] { return user->anyFetching() || manager->pendingRequestCount() > 0; };
    for (int round = 0; round < 10; ++round) {
      platform::RunLoop::main().runUntil([] { return false; }, 0.3, 0.01);
      if (!busy()) return;
      EXPECT_TRUE(idletest::waitFor([&] { return !busy(); }));
    }
  }

  std::vector<kbtest::TestHttpServer::Request> requestsTo(const std::string& method,
                                                          const std::string& path) const {
    std::vector<kbtest::TestHttpServer::Request> found;
    for (const auto& request : backend.requests())
      if (request.method == method && request.path == path) found.push_back(request);
    return found;
  }
  // The settings of the last save that reached the backend.
  halcrest::UserSettings lastSavedSettings() {
    settle();
    env.run(HalcrestManager::kSaveDelay + 0.1);
    EXPECT_TRUE(waitFor([&] { return !manager->saveSettingsInProgress(); }));
    const auto posts = requestsTo("POST", kSettingsPath);
    halcrest::UpdateUserSettingsRequest sent;
    if (posts.empty()) {
      ADD_FAILURE() << "nothing saved";
      return {};
    }
    EXPECT_TRUE(sent.ParseFromString(posts.back().body));
    return sent.usersettings();
  }
  size_t saveCount() const { return requestsTo("POST", kSettingsPath).size(); }

  void tapText(const std::string& text) {
    env.run(1);
    const auto view = driver.findByText(text);
    ASSERT_NE(view, nullptr) << text;
    driver.tap(*view);
    env.run(1);
  }
  void tapRow(platform::TableView& table, platform::IndexPath indexPath) {
    env.run(0.5);
    table.scrollToRowAtIndexPath(indexPath, platform::TableViewScrollPosition::Middle, false);
    const auto cell = table.cellForRowAtIndexPath(indexPath);
    ASSERT_NE(cell, nullptr) << indexPath.section << "/" << indexPath.row;
    driver.tap(*cell);
    env.run(1);
  }

  // Has the manager find the device on the network, under that app device id and name.
  std::shared_ptr<HalcrestPlixDevice> bringOnline(kbtest::FakeDialDevice& device,
                                                  const std::string& appDeviceID,
                                                  const std::string& name) {
    device.server().route(
        "POST", "/setup/get_app_device_id",
        kbtest::TestHttpServer::Reply::text(200, R"({"app_device_id":")" + appDeviceID + R"("})",
                                            "application/json"));
    auto scanned = std::make_shared<PLXDevice>(device.address(), 1);  // nothing listens there
    scanned->setDeviceID(device.deviceID());
    scanned->setFriendlyName(name);
    const auto before = manager->devices().size();
    manager->deviceDidComeOnline(scanned);
    EXPECT_TRUE(waitFor([&] { return manager->devices().size() > before; }));
    for (const auto& record : manager->devices())
      if (record->appDeviceID() == appDeviceID) return record;
    return nullptr;
  }

  static std::shared_ptr<HalcrestPlixDevice> device(const std::string& appDeviceID,
                                                    const std::string& name) {
    auto record = std::make_shared<HalcrestPlixDevice>();
    record->setAppDeviceID(appDeviceID);
    record->setFriendlyName(name);
    record->setDeviceID("id-" + appDeviceID);
    return record;
  }

  kbtest::UiWindowTestEnvironment env;
  platform::UiDriver driver;
  kbtest::TestHttpServer backend;
  std::shared_ptr<SignedInUser> user = std::make_shared<SignedInUser>();
  std::shared_ptr<HalcrestManager> manager;
  std::shared_ptr<platform::ViewController> root;
};

}  // namespace settingstest
