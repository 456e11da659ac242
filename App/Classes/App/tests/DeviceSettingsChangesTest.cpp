/*
 * Tests what the app does when a change to a device's settings ends: it announces an update or
 * takes the device off the scanner's list, and then tells the screen that asked. A test builds a
 * Scene, runs an operation whose end it triggers itself, and compares the log and the list with
 * what the outcome calls for. The update listener and the screen write to one log, so its order
 * shows who heard first.
 */
#include "App/Classes/App/DeviceSettingsChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "App/Classes/App/SetupDeviceUpdateListener.h"

namespace {

using Outcome = DeviceSettingsChanges::Outcome;

// An operation whose end the test decides.
class EndedByTheTest : public AsyncOperation {
 public:
  // Finishes the operation within the call, as a success when the error is empty.
  void end(const std::optional<platform::Error>& error) { didFinishWithError(error); }
};

// The screen that asked for a change; it writes what it hears to the shared log.
struct AskingScreen {
  explicit AskingScreen(std::vector<std::string>& log) : log(log) {}
  void didEnd(SequentialAsyncOperationQueue&, const std::optional<platform::Error>& error,
              const std::any&) {
    log.push_back(error ? "the screen hears a failure" : "the screen hears a success");
  }
  // Belongs to the Scene, which therefore has to outlive the screen's last callback.
  std::vector<std::string>& log;
};

struct Scene {
  // The device is listed from the start, so listed() shows whether an outcome removed it. The
  // listener is already there by now, but adding a device is no update and leaves the log empty.
  Scene() {
    device->setDeviceID("kb-device-1");
    scanner->addSetupDevice(device);
  }
  bool listed() const {
    const auto devices = scanner->setupDevices();
    return std::find(devices.begin(), devices.end(), device) != devices.end();
  }

  // Members are built in this order: the log comes before the listener that writes to it, and the
  // scanner before the listener and the changes that use it.
  std::vector<std::string> log;
  std::shared_ptr<SetupDeviceScanner> scanner =
      SetupDeviceScanner::create("Kestrelbox/1.0", {"239.255.255.77", 9, "127.0.0.1"});
  std::shared_ptr<SetupDeviceUpdateListener> updates = SetupDeviceUpdateListener::listen(
      *scanner, [this](const auto&) { log.push_back("updated"); });
  DeviceSettingsChanges changes{scanner, nullptr};
  std::shared_ptr<SetupPlixDevice> device = std::make_shared<SetupPlixDevice>("127.0.0.1");
  std::shared_ptr<EndedByTheTest> operation = std::make_shared<EndedByTheTest>();
  std::shared_ptr<AskingScreen> screen = std::make_shared<AskingScreen>(log);
};

// What the device's answer means reaches the app whether or not the screen that asked is still
// there; the screen hears the end after the app, and only while it lives.
TEST(DeviceSettingsChangesTest, TheAppTakesTheEndInWhetherOrNotTheScreenIsThere) {
  const platform::Error failure("test", 1);
  struct Case {
    const char* name;
    Outcome outcome;
    bool fails;
    bool screenStays;
    std::vector<std::string> log;
    bool listedAfter;
  };
  // kSettingsChanged announces an update on success only and keeps the device listed.
  // kLeavesOnSuccess removes it on success only, while kLeaves removes it even when the operation
  // fails.
  const Case cases[] = {
      {"a change, the screen gone", Outcome::kSettingsChanged, false, false, {"updated"}, true},
      {"a change, the screen there",
       Outcome::kSettingsChanged,
       false,
       true,
       {"updated", "the screen hears a success"},
       true},
      {"a failed change",
       Outcome::kSettingsChanged,
       true,
       true,
       {"the screen hears a failure"},
       true},
      {"a forgotten network, the screen gone", Outcome::kLeavesOnSuccess, false, false, {}, false},
      {"a network not forgotten", Outcome::kLeavesOnSuccess, true, false, {}, true},
      {"a reboot unanswered, the screen gone", Outcome::kLeaves, true, false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    const auto queue =
        s.changes.run(s.device, s.operation, c.outcome, s.screen, &AskingScreen::didEnd);
    EXPECT_EQ(s.changes.runningCount(), 1u);
    // Drops the test's reference to the screen while the operation still runs. The log then must
    // hold no word from the screen, so running a change must not keep it alive.
    if (!c.screenStays) s.screen.reset();
    // The run loop does not turn between this call and the checks, so the end is worked through
    // completely before it returns.
    s.operation->end(c.fails ? std::optional(failure) : std::nullopt);
    EXPECT_EQ(s.log, c.log);
    EXPECT_EQ(s.listed(), c.listedAfter);
    EXPECT_EQ(s.changes.runningCount(), 0u);
  }
}

// The app going takes what still runs with it: its end never comes.
TEST(DeviceSettingsChangesTest, WhatStillRunsWhenTheAppGoesEndsUnanswered) {
  Scene s;
  // Held by a pointer so that the test can destroy it while the operation still runs.
  auto changes = std::make_unique<DeviceSettingsChanges>(s.scanner, nullptr);
  const auto queue =
      changes->run(s.device, s.operation, Outcome::kLeaves, s.screen, &AskingScreen::didEnd);
  changes.reset();
  // Destroying the changes cancels the operation, and a cancelled one has no outcome: even with
  // kLeaves the device stays listed and the screen hears nothing.
  EXPECT_TRUE(s.operation->isCancelled());
  EXPECT_TRUE(s.log.empty());
  EXPECT_TRUE(s.listed());
}

}  // namespace
