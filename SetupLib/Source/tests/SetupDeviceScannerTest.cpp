#include "SetupLib/Source/SetupDeviceScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/tests/SSDPAnswer.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeDialDevice.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

using kbtest::FakeDialDevice;
using Reply = kbtest::TestHttpServer::Reply;

class RecordingSetupListener : public SetupDeviceScannerListener {
 public:
  void scanStarted() override { events.push_back("start"); }
  void scanStopped() override { events.push_back("stop"); }
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>& device) override {
    events.push_back("online " + device->friendlyName().value_or("?"));
    devices.push_back(device);
  }
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>& device) override {
    events.push_back("offline " + device->friendlyName().value_or("?"));
    devices.push_back(device);
  }
  void setupDeviceWasUpdated(const std::shared_ptr<SetupPlixDevice>& device) override {
    events.push_back("updated " + device->friendlyName().value_or("?"));
  }
  void setupDeviceDidAnswerSearch(const std::string& deviceID) override {
    answered.push_back(deviceID);
  }
  bool has(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  std::vector<std::string> events;
  std::vector<std::shared_ptr<SetupPlixDevice>> devices;
  std::vector<std::string> answered;
};

// Counts the HTTP exchanges the set-up library starts and ends, both on the main thread, so
// that a test can let every exchange end before it moves the clock on.
class ExchangeLog : public PlixLoggerDelegate {
 public:
  void logFromFunction(const char*, const std::string& message) override {
    if (message.starts_with("started ")) ++started;
    if (message.starts_with("httpRequest:")) ++ended;
  }
  int started = 0;
  int ended = 0;
};

class SetupDeviceScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlixLogger::sharedInstance().setDelegate(exchanges);
    scanner->addSetupListener(listener);
    scanner->startScan();
  }
  void TearDown() override { PlixLogger::sharedInstance().setDelegate(nullptr); }

  void answer() {
    scanner->didReceiveScanResponse(
        acceptedSSDPAnswer("uuid:" + device.deviceID(), device.location(), device.address()));
  }
  bool runUntil(const std::function<bool()>& predicate) {
    return platform::RunLoop::main().runUntil(predicate, 10);
  }
  void settle() {
    ASSERT_TRUE(runUntil([&] { return exchanges->started == exchanges->ended; }));
  }
  // One second of a device that answers every search: the answer, then the clock moves on
  // once every exchange has ended.
  void tick() {
    answer();
    settle();
    platform::RunLoop::main().runFor(1.0);
    settle();
  }
  // Ticks until the first read of the device's info, with its retries, has failed.
  void failTheFirstRead() {
    device.server().route("GET", FakeDialDevice::kDeviceInfoPath, Reply::text(500, "busy"));
    for (int second = 0; second < 60 && infoRequests() < kFirstReadTries; ++second) tick();
    ASSERT_EQ(infoRequests(), kFirstReadTries);
    EXPECT_TRUE(scanner->setupDevices().empty());
  }
  void answerSoundly() {
    device.server().route(
        "GET", FakeDialDevice::kDeviceInfoPath,
        Reply::text(200, FakeDialDevice::deviceInfoJson(device.deviceID(), "Living Room"),
                    "application/json"));
  }
  // Ticks until an answer gets the device listed, for at most the given simulated seconds;
  // the seconds from the first answer to that one.
  double ticksUntilListed(double seconds) {
    const double from = clock->uptime();
    for (;;) {
      answer();
      settle();
      if (!scanner->setupDevices().empty() || clock->uptime() - from >= seconds)
        return clock->uptime() - from;
      platform::RunLoop::main().runFor(1.0);
      settle();
    }
  }
  size_t infoRequests() {
    size_t count = 0;
    for (const auto& request : device.server().requests())
      count += request.path == FakeDialDevice::kDeviceInfoPath;
    return count;
  }

  static constexpr size_t kFirstReadTries = NetworkRequestAsyncOperation::kDefaultMaxRetryCount;

  platform::ScopedManualClock clock;
  std::shared_ptr<ExchangeLog> exchanges = std::make_shared<ExchangeLog>();
  FakeDialDevice device;
  std::shared_ptr<SetupDeviceScanner> scanner =
      SetupDeviceScanner::create("Kestrelbox/1.0", {"239.255.255.77", 9, "127.0.0.1"});
  std::shared_ptr<RecordingSetupListener> listener = std::make_shared<RecordingSetupListener>();
};

TEST_F(SetupDeviceScannerTest, ADeviceIsOnlineOnceItsInfoWasRead) {
  const double started = clock->now();
  answer();
  ASSERT_TRUE(runUntil([&] { return listener->has("online Living Room"); }));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "online Living Room"}));
  ASSERT_EQ(scanner->setupDevices().size(), 1u);
  const auto ready = scanner->setupDevices().front();
  EXPECT_EQ(ready->buildVersion(), "1.0");  // from the device info
  EXPECT_EQ(ready->setupState(), 60);
  EXPECT_EQ(ready->ipAddress(), device.address());
  EXPECT_EQ(scanner->ssdpScanStartTime(), started);
  EXPECT_EQ(device.server().requests().back().target, "/setup/sorvik_info?options=detail");

  platform::RunLoop::main().runFor(15.0);  // no more answers: the sweep at 15 s drops it
  EXPECT_EQ(listener->events.back(), "offline Living Room");
  EXPECT_EQ(listener->devices.back(), ready);
  EXPECT_TRUE(scanner->setupDevices().empty());
}

TEST_F(SetupDeviceScannerTest, ADeviceWhoseInfoCannotBeReadIsNeverReported) {
  device.server().route("GET", FakeDialDevice::kDeviceInfoPath, Reply::text(500, "no"));
  answer();
  ASSERT_TRUE(runUntil([&] { return !scanner->devices().empty(); }));  // the description was read
  for (size_t tries = 1; tries < 5; ++tries) {
    ASSERT_TRUE(runUntil([&] { return infoRequests() == tries; }));
    answer();
    // The pause between tries starts when the failure reaches the scanner, which the server
    // cannot show: step the clock through it until the next try arrives.
    ASSERT_TRUE(runUntil([&] {
      platform::RunLoop::main().runFor(0.25);
      return infoRequests() > tries;
    }));
  }
  ASSERT_EQ(infoRequests(), 5u);
  platform::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(scanner->setupDevices().empty());
  EXPECT_EQ(listener->events, std::vector<std::string>{"start"});
  EXPECT_EQ(scanner->devices().size(), 1u);
  // Its answers are heard all the same.
  EXPECT_EQ(listener->answered, std::vector<std::string>(5, device.deviceID()));
}

TEST_F(SetupDeviceScannerTest, ADeviceWhoseInfoFailedIsListedOnceItReadsWhileItAnswers) {
  failTheFirstRead();
  answerSoundly();
  EXPECT_LT(ticksUntilListed(30), 30);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "online Living Room"}));
  EXPECT_EQ(infoRequests(), kFirstReadTries + 1);
}

TEST_F(SetupDeviceScannerTest, ADeviceThatKeepsFailingIsAskedAgainOnlyAsTheBackOffAllows) {
  failTheFirstRead();
  std::vector<double> asked;  // the times of the reads again
  for (int second = 0; second < 130; ++second) {
    const auto before = infoRequests();
    answer();
    settle();
    if (infoRequests() > before) asked.push_back(clock->uptime());
    EXPECT_LE(infoRequests(), before + 1);
    platform::RunLoop::main().runFor(1.0);
    settle();
  }
  ASSERT_EQ(asked.size(), 6u);  // about 4, 12, 28, 58, 88 and 118 s after the first read
  double backOff = SetupDeviceScanner::kFirstRereadDelay;
  for (size_t i = 1; i < asked.size(); ++i) {
    backOff = std::min(backOff * 2, SetupDeviceScanner::kMaxRereadDelay);
    EXPECT_GE(asked[i] - asked[i - 1], backOff) << i;
    EXPECT_LT(asked[i] - asked[i - 1], backOff + 1) << i;  // the first answer once it is due
  }
  EXPECT_EQ(listener->events, std::vector<std::string>{"start"});

  answerSoundly();
  EXPECT_LE(ticksUntilListed(60), SetupDeviceScanner::kMaxRereadDelay + 1);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "online Living Room"}));
}

TEST_F(SetupDeviceScannerTest, ARemovedDeviceIsListedAgainOnlyWhileItStillAnswers) {
  answer();
  ASSERT_TRUE(runUntil([&] { return listener->has("online Living Room"); }));
  settle();
  const auto reads = infoRequests();
  // Removed and silent: it is not asked again, and its expiry is not reported.
  scanner->removeSetupDevice(scanner->setupDevices().front());
  platform::RunLoop::main().runFor(20.0);
  EXPECT_EQ(infoRequests(), reads);
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"start", "online Living Room", "offline Living Room"}));
  tick();  // found anew
  ASSERT_TRUE(runUntil([&] { return scanner->setupDevices().size() == 1; }));

  // Removed while it goes on answering: read again once the back-off has passed.
  scanner->removeSetupDevice(scanner->setupDevices().front());
  const double waited = ticksUntilListed(30);
  EXPECT_GE(waited, SetupDeviceScanner::kFirstRereadDelay);
  EXPECT_LE(waited, SetupDeviceScanner::kFirstRereadDelay + 1);
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"start", "online Living Room", "offline Living Room",
                                      "online Living Room", "offline Living Room",
                                      "online Living Room"}));
  EXPECT_EQ(infoRequests(), reads + 2);
}

TEST_F(SetupDeviceScannerTest, ADeviceThatExpiresWhileItsInfoIsReadIsDroppedSilently) {
  Reply silent;
  silent.silent = true;
  device.server().route("GET", FakeDialDevice::kDeviceInfoPath, silent);
  answer();
  ASSERT_TRUE(runUntil([&] { return infoRequests() == 1; }));
  platform::RunLoop::main().runFor(15.0);
  EXPECT_TRUE(scanner->devices().empty());
  platform::RunLoop::main().runFor(30.0);  // a cancelled read neither retries nor reports
  EXPECT_EQ(listener->events, std::vector<std::string>{"start"});
  EXPECT_LE(infoRequests(), 2u);  // at most the one retry right after the first time-out
}

TEST_F(SetupDeviceScannerTest, StopClearsTheListWithoutOfflineReports) {
  answer();
  ASSERT_TRUE(runUntil([&] { return listener->has("online Living Room"); }));
  scanner->startScan();  // already scanning
  scanner->stopScan();
  scanner->stopScan();
  EXPECT_TRUE(scanner->setupDevices().empty());
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "online Living Room", "stop"}));
}

// A later scan finds the device again, renamed and at another address, while a screen still
// holds the record it showed: that record is read anew and listed, so a change made through it
// reaches the list. A record nobody holds any more is let go.
TEST_F(SetupDeviceScannerTest, ADeviceFoundByALaterScanIsReadIntoTheRecordStillHeld) {
  answer();
  ASSERT_TRUE(runUntil([&] { return !scanner->setupDevices().empty(); }));
  auto held = scanner->setupDevices().front();
  scanner->stopScan();
  scanner->startScan();

  FakeDialDevice moved(device.deviceID(), "Attic Six");
  scanner->didReceiveScanResponse(
      acceptedSSDPAnswer("uuid:" + moved.deviceID(), moved.location(), moved.address()));
  ASSERT_TRUE(runUntil([&] { return !scanner->setupDevices().empty(); }));
  EXPECT_EQ(scanner->setupDevices().front(), held);
  EXPECT_EQ(listener->devices.back(), held);
  EXPECT_EQ(held->friendlyName(), "Attic Six");
  EXPECT_EQ(held->ipAddress(), moved.address());

  const std::weak_ptr<SetupPlixDevice> letGo = held;
  held.reset();
  listener->devices.clear();
  scanner->stopScan();
  EXPECT_TRUE(letGo.expired());
}

TEST_F(SetupDeviceScannerTest, AppRemovalsAndUpdatesAreReportedForReadyDevicesOnly) {
  answer();
  ASSERT_TRUE(runUntil([&] { return listener->has("online Living Room"); }));
  const auto stranger = std::make_shared<SetupPlixDevice>("10.9.9.9");
  scanner->removeSetupDevice(stranger);
  const auto ready = scanner->setupDevices().front();
  const auto copy = std::static_pointer_cast<SetupPlixDevice>(ready->copy());
  scanner->notifySetupDeviceWasUpdated(ready);
  scanner->removeSetupDevice(copy);
  EXPECT_EQ(listener->devices.back(), copy);  // the object passed in
  scanner->addSetupDevice(copy);
  scanner->addSetupDevice(copy);
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"start", "online Living Room", "updated Living Room",
                                      "offline Living Room", "online Living Room"}));
  EXPECT_EQ(scanner->setupDevices().size(), 1u);
}

TEST_F(SetupDeviceScannerTest, ListenersAreHeldWeaklyAndTheScannerDoesNotOwnItself) {
  auto other = std::make_shared<RecordingSetupListener>();
  scanner->addSetupListener(other);
  other.reset();
  scanner->removeSetupListener(listener);
  scanner->stopScan();
  EXPECT_EQ(listener->events, std::vector<std::string>{"start"});
  std::weak_ptr<SetupDeviceScanner> weak = scanner;
  scanner.reset();
  EXPECT_TRUE(weak.expired());
}

// A device inside a network namespace of the test's own, found end to end: its SSDP answer,
// its description and its device info.
TEST(SetupDeviceScannerNamespaceTest, FindsADeviceAndLosesItWhenItStopsAnswering) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-setupscan-%d", ::getpid()));
  ASSERT_TRUE(ns.entered());
  ASSERT_TRUE(ns.run("ip -n %@ link set lo up"));
  platform::ScopedManualClock clock;
  FakeDialDevice device("ns-device", "Namespace Box");
  device.startAnswering("239.255.255.250", 1900, "127.0.0.1");

  const auto scanner =
      SetupDeviceScanner::create("Kestrelbox/1.0", {"239.255.255.250", 1900, "127.0.0.1"});
  const auto listener = std::make_shared<RecordingSetupListener>();
  scanner->addSetupListener(listener);
  scanner->startScan();
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return listener->has("online Namespace Box"); }, 10));
  const auto found = listener->devices.front();
  EXPECT_EQ(found->ipAddress(), device.address());
  EXPECT_EQ(found->deviceID(), "ns-device");
  EXPECT_EQ(found->buildVersion(), "1.0");
  EXPECT_GE(device.answered(), 1);

  device.stopAnswering();
  platform::RunLoop::main().runFor(16.0);
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"start", "online Namespace Box", "offline Namespace Box"}));
  scanner->stopScan();
}

}  // namespace
