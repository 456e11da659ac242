#pragma once

#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

#include "App/Classes/UI/tests/AppScreensTestSupport.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"

namespace appscreenstest {

// The app screens' fixture with a simulated device in a network namespace of the test's own
// (only "lo"), so the device can take the set-up port. `record` is the app's record of it.
class SimulatedDeviceScreensTest : public AppScreensTest {
 protected:
  explicit SimulatedDeviceScreensTest(
      platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : AppScreensTest(std::move(profile)) {}

  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ns_ = std::make_unique<kbtest::ScopedNetworkNamespace>(
        platform::format("kb-appscr-%d", ::getpid()));
    ASSERT_TRUE(ns_->entered());
    ASSERT_TRUE(ns_->run("ip -n %@ link set lo up"));
    simulated = kbtest::SimulatedDevice::create(config());
    std::optional<platform::Error> error;
    ASSERT_TRUE(simulated->start(&error)) << (error ? error->description() : "");
    record = device("Living Room", "kb-simulated-device", simulated->config().address);
    record->setBuildVersion(simulated->config().buildVersion);
  }

  void TearDown() override {
    simulated.reset();
    ns_.reset();
  }

  virtual kbtest::SimulatedDevice::Config config() const { return {}; }

  // Runs the main loop in steps of the manual clock until the condition holds (the device
  // answers on threads of its own, in real time).
  bool runUntil(const std::function<bool()>& condition, double step = 0.1) {
    return platform::RunLoop::main().runUntil(
        [&] {
          if (!condition()) platform::RunLoop::main().runFor(step);
          return condition();
        },
        20);
  }

  std::shared_ptr<kbtest::SimulatedDevice> simulated;
  std::shared_ptr<SetupPlixDevice> record;

 private:
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns_;
};

}  // namespace appscreenstest
