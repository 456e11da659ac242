/*
 * Runs a device filter against a simulated receiver and checks the report it gives its delegate. A
 * test sets up what the receiver runs or answers, and check() applies the criteria, starts the
 * filter and turns the run loop until a report arrives. The delegate flattens reports into short
 * strings, so one comparison covers the verdict, the application list and whether the device
 * changed. Failure tests wait until a check has reached a certain stage and then move the manual
 * clock past the limit for that stage. The filter and device are reused within a test, so status
 * text set by one check carries over to the next.
 */
#include "SDK/Framework/Classes/PLXDeviceFilter.h"

#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/RecordingLogger.h"
#include "tests/fixtures/TcpTestPeer.h"
#include "tests/fixtures/simdevice/FakeReceiver.h"

namespace {

using namespace kbtest;

class RecordingFilterDelegate : public PLXDeviceFilterDelegate {
 public:
  void filteringFinishedForDevice(const std::shared_ptr<PLXDevice>& device, bool accepted,
                                  const std::optional<std::vector<std::string>>& apps,
                                  bool deviceChanged) override {
    // A missing list is written as nil, which keeps it apart from an empty one: "accepted nil"
    // against "accepted " with nothing after it. Two ids give "accepted A1,B2".
    std::string list = apps ? "" : "nil";
    for (const auto& app : apps.value_or(Strings{})) list += (list.empty() ? "" : ",") + app;
    events.push_back(std::string(accepted ? "accepted " : "rejected ") + list +
                     (deviceChanged ? " changed" : ""));
    last = device;
  }
  void filteringFailedForDevice(const std::shared_ptr<PLXDevice>& device,
                                const platform::Error& error) override {
    events.push_back("failed " + std::to_string(error.code()));
    last = device;
  }
  Strings events;
  std::shared_ptr<PLXDevice> last;
};

class PLXDeviceFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PLXLogger::sharedInstance().setDelegate(log);
    device->setModelName("Stick");
  }
  // The logger is shared by the whole process, so its delegate is taken away before the next test
  // installs its own.
  void TearDown() override { PLXLogger::sharedInstance().setDelegate(nullptr); }

  bool waitFor(const std::function<bool()>& condition) {
    return platform::RunLoop::main().runUntil(condition, 10);
  }
  // Runs one check to its report.
  std::string check(std::optional<PLXFilterCriteria> criteria) {
    filter->setFilterCriteria(std::move(criteria));
    // Cleared before the check starts, so the report returned below cannot be one left over from
    // an earlier check.
    delegate->events.clear();
    filter->filterDevice(device);
    // The filter must be active right after the call and inactive once the report is in; a filter
    // that stayed active could not take the next device.
    EXPECT_TRUE(filter->active());
    if (!waitFor([&] { return !delegate->events.empty(); })) return "no report";
    EXPECT_FALSE(filter->active());
    EXPECT_EQ(delegate->last, device);
    return delegate->events.front();
  }
  bool peerSawPrefix(const std::string& prefix) const {
    return std::any_of(peer.received.begin(), peer.received.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
  }

  // The order of these members matters: the clock comes before what uses it, the receiver before
  // the device that needs its port, and the delegate before the filter that is created with it.
  platform::ScopedManualClock clock;
  FakeReceiver peer;
  std::shared_ptr<PLXDevice> device = std::make_shared<PLXDevice>("127.0.0.1", peer.port());
  std::shared_ptr<RecordingFilterDelegate> delegate = std::make_shared<RecordingFilterDelegate>();
  std::shared_ptr<PLXDeviceFilter> filter = PLXDeviceFilter::create(delegate);
  std::shared_ptr<kbtest::RecordingLogger> log = std::make_shared<kbtest::RecordingLogger>();
};

TEST_F(PLXDeviceFilterTest, DecidesOnTheRunningApplication) {
  const auto app = [](std::string id, Strings namespaces) {
    return std::optional<std::pair<std::string, Strings>>({std::move(id), std::move(namespaces)});
  };
  // The first criteria ask for an application id and a namespace together, the second for the
  // namespace under any application.
  const auto forA1WithN = PLXFilterCriteria::criteriaForRunningApplicationWithID("A1", {"N"});
  const auto withN = PLXFilterCriteria::criteriaForRunningApplicationWithSupportedNamespaces({"N"});
  struct Case {
    std::optional<PLXFilterCriteria> criteria;
    std::optional<std::pair<std::string, Strings>> running;
    bool accepted;
  };
  // No criteria accept a device even when nothing runs. With criteria, something must be running,
  // and extra namespaces do no harm: A1 with M and N passes where N is wanted, while A1 with M
  // alone does not.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, true},    {std::nullopt, app("B2", {}), true},
      {forA1WithN, app("B2", {"N"}), false}, {forA1WithN, app("A1", {"M"}), false},
      {forA1WithN, app("A1", {}), false},    {forA1WithN, app("A1", {"M", "N"}), true},
      {forA1WithN, std::nullopt, false},     {withN, app("B2", {"N", "M"}), true},
      {withN, app("B2", {"M"}), false},      {withN, std::nullopt, false},
  };
  // One filter runs every check in turn.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // Reset first, so a case without an application does not inherit the one from the case before.
    peer.running.reset();
    if (c.running) {
      peer.running = FakeReceiver::App{c.running->first, "S1", "T1"};
      peer.appNamespaces = c.running->second;
    }
    const auto result = check(c.criteria);
    // Only the beginning is compared, because whether the report ends in "changed" depends on the
    // status text the previous case left on the device.
    EXPECT_TRUE(result.starts_with(c.accepted ? "accepted nil" : "rejected nil"))
        << "case " << i << ": " << result;
  }
}

TEST_F(PLXDeviceFilterTest, SetsTheStatusTextAndReportsTheChangeOnce) {
  peer.running = FakeReceiver::App{};
  EXPECT_EQ(check(std::nullopt), "accepted nil changed");
  EXPECT_EQ(device->statusText(), "Ready");
  // The same application with the same text is no change, so the suffix disappears on the second
  // check.
  EXPECT_EQ(check(std::nullopt), "accepted nil");

  // Without a status text the application's name takes its place.
  peer.appStatusText.reset();
  peer.appName = "Films";
  peer.running = FakeReceiver::App{"B2", "S2", "T2"};
  EXPECT_EQ(check(std::nullopt), "accepted nil changed");
  EXPECT_EQ(device->statusText(), "Films");

  peer.running = FakeReceiver::App{"E8C28D3C", "S3", "T3"};
  EXPECT_EQ(check(std::nullopt), "accepted nil changed");
  // For this application id the device shows its model name, although an application name was
  // available.
  EXPECT_EQ(device->statusText(), "Stick");
}

TEST(PLXDeviceFilterStatusTextTest, UsesTheApplicationUnlessOnlyTheIdleScreenRuns) {
  PLXDevice device("192.0.2.1", 8009);
  device.setModelName("Stick");
  const auto app = [](const char* id) {
    return PLXApplicationMetadata(id, "Films", std::nullopt, std::nullopt, std::nullopt);
  };
  using Text = std::optional<std::string>;
  EXPECT_EQ(PLXDeviceFilter::buildStatusTextForDevice(device, app("A1"), "Playing"), "Playing");
  // An empty status text counts like a missing one, and both fall back to the application's name.
  EXPECT_EQ(PLXDeviceFilter::buildStatusTextForDevice(device, app("A1"), ""), "Films");
  EXPECT_EQ(PLXDeviceFilter::buildStatusTextForDevice(device, app("A1"), Text()), "Films");
  // For these two ids, and with no application at all, the model name wins even though a status
  // text is given.
  EXPECT_EQ(PLXDeviceFilter::buildStatusTextForDevice(device, app("E8C28D3C"), "Idle"), "Stick");
  EXPECT_EQ(PLXDeviceFilter::buildStatusTextForDevice(
                device, app("00000000-0000-0000-0000-000000000000"), "Idle"),
            "Stick");
  EXPECT_EQ(PLXDeviceFilter::buildStatusTextForDevice(device, std::nullopt, "Idle"), "Stick");
}

TEST_F(PLXDeviceFilterTest, AvailableApplicationsDecideByTheAnswer) {
  const auto criteria = PLXFilterCriteria::criteriaForAvailableApplicationsWithIDs({"A1", "B2"});
  // Nothing needs to run; only the ids asked for count.
  peer.availability = {{"A1", "APP_UNAVAILABLE"}, {"B2", "APP_AVAILABLE"}, {"C3", "APP_AVAILABLE"}};
  // B2 is reported since it was both asked for and available. C3 is available too but was not
  // requested, so it stays out of the list.
  EXPECT_EQ(check(criteria), "accepted B2 changed");
  EXPECT_TRUE(peerSawPrefix("GET_APP_AVAILABILITY"));

  peer.availability = {{"A1", "APP_UNAVAILABLE"}, {"B2", "APP_UNAVAILABLE"}};
  // A rejection carries no list at all rather than an empty one. The status text was already set
  // by the first check, so nothing is reported as changed.
  EXPECT_EQ(check(criteria), "rejected nil");

  // A device that answers for an application it was not asked about does not pass.
  peer.availability = {{"A1", "APP_UNAVAILABLE"}, {"Z9", "APP_AVAILABLE"}};
  EXPECT_EQ(check(criteria), "rejected nil");
}

TEST_F(PLXDeviceFilterTest, UnansweredAvailabilityRequestFailsTheCheck) {
  peer.answersAvailability = false;
  filter->setFilterCriteria(PLXFilterCriteria::criteriaForAvailableApplicationWithID("A1"));
  filter->filterDevice(device);
  // Waits for the request to reach the receiver before moving the clock, so that the time measured
  // is the wait for the answer and not the connection setup.
  ASSERT_TRUE(waitFor([&] { return peerSawPrefix("GET_APP_AVAILABILITY"); }));
  // The limit lies between the two steps: at 2.5 seconds the check is still open, at 3.5 it has
  // failed.
  platform::RunLoop::main().runFor(2.5);
  EXPECT_TRUE(delegate->events.empty());
  EXPECT_TRUE(filter->active());
  platform::RunLoop::main().runFor(1);
  EXPECT_EQ(delegate->events, Strings{"failed " + std::to_string(PLXError::kTimeout)});
  EXPECT_FALSE(filter->active());
}

TEST_F(PLXDeviceFilterTest, RefusedConnectionFailsTheCheck) {
  peer.refuseConnections = true;
  // Compares the first six letters, leaving the error code open.
  EXPECT_EQ(check(std::nullopt).substr(0, 6), "failed");
}

// A host that stalls before the device proved itself still ends the check, so the scanner gets
// its filter back.
TEST_F(PLXDeviceFilterTest, StalledDevicesFailTheCheck) {
  kbtest::TcpTestPeer silent;
  const auto silentDevice = std::make_shared<PLXDevice>("127.0.0.1", silent.listen());
  filter->filterDevice(silentDevice);
  // The clock may move only after the socket has connected, when the handshake limit is the one
  // being waited for.
  ASSERT_TRUE(waitFor([&] { return log->containsLineStartingWith("socketDidConnect;"); }));
  platform::RunLoop::main().runFor(PLXPlixSocket::kHandshakeTimeout + 0.1);
  ASSERT_TRUE(waitFor([&] { return !delegate->events.empty(); }));
  EXPECT_EQ(delegate->events, Strings{"failed " + std::to_string(PLXError::kNetwork)});
  EXPECT_FALSE(filter->active());

  delegate->events.clear();
  peer.answersChallenge = false;
  filter->filterDevice(device);
  // The challenge has arrived, so the handshake is over and the time skipped next runs into the
  // authentication limit. That is why the error code differs from the one above.
  ASSERT_TRUE(waitFor([&] { return peer.challenges == 1; }));
  platform::RunLoop::main().runFor(PLXDeviceManager::kDeviceAuthenticationTimeout + 0.1);
  ASSERT_TRUE(waitFor([&] { return !delegate->events.empty(); }));
  EXPECT_EQ(delegate->events, Strings{"failed " + std::to_string(PLXError::kDeviceAuthentication)});
  EXPECT_FALSE(filter->active());
}

TEST_F(PLXDeviceFilterTest, StopEndsTheCheckWithoutAReport) {
  filter->filterDevice(device);
  ASSERT_TRUE(waitFor([&] { return peer.connection != nullptr; }));
  filter->stop();
  // A second stop on an idle filter must do nothing.
  filter->stop();
  // The condition is never true, so this simply turns the run loop for a while and lets any late
  // event from the stopped check come in.
  platform::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_FALSE(filter->active());
  EXPECT_TRUE(delegate->events.empty());

  // The filter can run the next check at once.
  EXPECT_EQ(check(std::nullopt), "accepted nil changed");
}

TEST_F(PLXDeviceFilterTest, DestroyingTheFilterDuringACheckIsSilent) {
  filter->filterDevice(device);
  // Drops the test's reference with the connection still being set up. The silence checked below
  // means that pending events must not reach the delegate, and the log must hold a dealloc line.
  filter.reset();
  platform::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_TRUE(delegate->events.empty());
  EXPECT_TRUE(log->contains("dealloc"));
}

}  // namespace
