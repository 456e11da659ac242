/*
 * Runs the refresh operation and the content monitor against a fake receiver on the local machine,
 * and checks what reaches the receiver and what the delegates hear. The fixture points a device
 * record at the receiver's port; the tests then create the object under test and wait for the
 * exchange with waitFor(), as it is asynchronous. Tests about time outs and delays install a
 * manual clock before creating that object, so that its timers follow the steps of the test. The
 * log test calls a channel directly, without a receiver.
 */
#include <gtest/gtest.h>

#include "idle-screen/HalcrestContentMonitor.h"
#include "idle-screen/HalcrestPlixChannel.h"
#include "idle-screen/HalcrestRefreshOperation.h"
#include "idle-screen/tests/IdleScreenTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/net/UrlError.h"
#include "tests/fixtures/simdevice/FakeReceiver.h"
#include "toolbox/VXTLogger.h"

namespace {

using idletest::waitFor;
constexpr const char* kIdleNamespace = HalcrestPlixChannel::kNamespace;

class RecordingRefreshDelegate : public HalcrestRefreshOperationDelegate {
 public:
  void didSendSettingsUpdateRequest(HalcrestRefreshOperation&,
                                    const std::optional<platform::Error>& error) override {
    // An empty entry stands for success, an error for failure, so the list tells both the outcome
    // and how often it was reported.
    reports.push_back(error);
  }
  std::vector<std::optional<platform::Error>> reports;
};

// Plays both ends of the monitor's work: it is asked for content and also told of the result, so
// one object holds both records.
class FakeContentLoader : public HalcrestContentLoader, public HalcrestContentManagerDelegate {
 public:
  void loadHalcrestContentFromData(const std::string& data, ContentCompletion completion) override {
    requested.push_back(data);
    halcrest::GetSecondScreenExperienceResponse content;
    // The title carries the request's data, so an update can be traced to the request behind it:
    // "opaque-7" comes back as "content for opaque-7". The completion runs before this call
    // returns.
    content.set_title("content for " + data);
    completion(content, std::nullopt);
  }
  void halcrestPlixDeviceDidUpdateContent(
      const std::shared_ptr<HalcrestPlixDevice>&,
      const std::optional<halcrest::GetSecondScreenExperienceResponse>& content) override {
    updates.push_back(content ? content->title() : "none");
  }
  std::vector<std::string> requested;
  std::vector<std::string> updates;
};

class RecordingWriter : public VXTLogWriter {
 public:
  void logMessage(const std::string& message, VXTLoggerLevel) override { lines.push_back(message); }
  std::vector<std::string> lines;
};

class HalcrestChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running application has the id E8C28D3C, and T1 is the name under which the tests
    // address it. A test for another application replaces the namespaces before it connects.
    receiver.running = kbtest::FakeReceiver::App{"E8C28D3C", "S1", "T1"};
    receiver.appNamespaces = {kIdleNamespace};
    record->setIPAddress("127.0.0.1");
    record->setServicePort(receiver.port());
    record->setFriendlyName("Den");
  }
  bool receiverSaw(const std::string& text) {
    return std::any_of(receiver.received.begin(), receiver.received.end(),
                       [&](const auto& line) { return line.find(text) != std::string::npos; });
  }

  kbtest::FakeReceiver receiver;
  std::shared_ptr<HalcrestPlixDevice> record = std::make_shared<HalcrestPlixDevice>();
};

TEST_F(HalcrestChannelTest, RefreshSendsSettingsUpdatedOnTheIdleScreenNamespaceThenReports) {
  const auto delegate = std::make_shared<RecordingRefreshDelegate>();
  const auto operation = HalcrestRefreshOperation::create(record, delegate);
  ASSERT_TRUE(waitFor([&] { return !delegate->reports.empty(); }));
  EXPECT_FALSE(delegate->reports[0]);
  // A second wait is needed because the report can come before the receiver has read the message.
  ASSERT_TRUE(waitFor([&] { return receiverSaw("SETTINGS_UPDATED"); }));
  const auto line =
      *std::find_if(receiver.received.begin(), receiver.received.end(),
                    [](const auto& l) { return l.find("SETTINGS_UPDATED") != l.npos; });
  EXPECT_NE(line.find(std::string("T1 ") + kIdleNamespace + " "), std::string::npos) << line;
  EXPECT_NE(line.find(R"("requestId":")"), std::string::npos) << line;
  // Checked last, so that a second report made while the message was under way would show.
  EXPECT_EQ(delegate->reports.size(), 1u);
}

TEST_F(HalcrestChannelTest, RefreshOfAnotherApplicationSendsNothingAndEndsAtItsTimeOut) {
  platform::ScopedManualClock clock;
  receiver.appNamespaces = {kbtest::kAppNamespace};
  const auto delegate = std::make_shared<RecordingRefreshDelegate>();
  const auto operation = HalcrestRefreshOperation::create(record, delegate, 2.0);
  // The connection to the application does succeed, so the time out below comes from the missing
  // namespace and not from a failed connection.
  ASSERT_TRUE(waitFor([&] { return operation->deviceManager()->isConnectedToApp(); }));
  // The two steps stop at 1.9 and 2.1 seconds, on either side of the limit of 2.
  platform::RunLoop::main().runFor(1.9);
  EXPECT_TRUE(delegate->reports.empty());
  platform::RunLoop::main().runFor(0.2);
  ASSERT_EQ(delegate->reports.size(), 1u);
  ASSERT_TRUE(delegate->reports[0]);
  EXPECT_EQ(delegate->reports[0]->code(), platform::UrlError::kTimedOut);
  EXPECT_FALSE(receiverSaw("SETTINGS_UPDATED"));
}

TEST_F(HalcrestChannelTest, MonitorAsksForStatusAndTurnsBackendDataIntoContent) {
  const auto loader = std::make_shared<FakeContentLoader>();
  const auto monitor = HalcrestContentMonitor::create("agent", record, loader);
  monitor->setDelegate(loader);
  ASSERT_TRUE(waitFor([&] { return receiverSaw("GET_STATUS"); }));
  // The number goes first. Once the text after it has led to an update, the number has been
  // handled too, and the list of requests shows that it was passed over.
  receiver.sendText("T1", kIdleNamespace, R"({"backendData":42})");
  receiver.sendText("T1", kIdleNamespace, R"({"backendData":"opaque-7"})");
  ASSERT_TRUE(waitFor([&] { return !loader->updates.empty(); }));
  EXPECT_EQ(loader->requested, std::vector<std::string>{"opaque-7"});
  EXPECT_EQ(loader->updates, std::vector<std::string>{"content for opaque-7"});
}

TEST_F(HalcrestChannelTest, MonitorOfAnotherApplicationReportsNoContentAndKeepsItsMetadata) {
  receiver.appNamespaces = {kbtest::kAppNamespace};
  const auto loader = std::make_shared<FakeContentLoader>();
  const auto monitor = HalcrestContentMonitor::create("agent", record, loader);
  monitor->setDelegate(loader);
  ASSERT_TRUE(waitFor([&] { return !loader->updates.empty(); }));
  EXPECT_EQ(loader->updates[0], "none");
  ASSERT_TRUE(record->applicationMetadata());
  EXPECT_EQ(record->applicationMetadata()->applicationID(), "E8C28D3C");
  // No channel is left for an application without the idle namespace, though the record still
  // knows which application is running.
  EXPECT_EQ(monitor->plixChannel(), nullptr);
}

TEST_F(HalcrestChannelTest, MonitorReconnectsWithExponentialBackOffUpToACap) {
  platform::ScopedManualClock clock;
  // With this application id every attempt is expected to end with a reconnect pending, which
  // keeps the loop below going.
  receiver.running->appID = HalcrestContentMonitor::kV1ApplicationID;
  const auto loader = std::make_shared<FakeContentLoader>();
  const auto monitor = HalcrestContentMonitor::create("agent", record, loader);
  // The delay armed after each attempt, and so the wait before the next one.
  const std::vector<double> armed = {2, 4, 8, 16, 32, 60, 60, 60};
  // The wait after the first attempt is the initial delay; the values in the list apply from the
  // second attempt on.
  double wait = HalcrestContentMonitor::kFirstReconnectDelay;
  for (int attempt = 1; attempt <= static_cast<int>(armed.size()); ++attempt) {
    ASSERT_TRUE(waitFor([&] {
      return receiver.accepted == attempt && monitor->isReconnectPending();
    })) << "attempt "
        << attempt;
    // Stops just short of the wait to show that nothing happens early; the 0.1 below then crosses
    // it.
    platform::RunLoop::main().runFor(wait - 0.05);
    EXPECT_EQ(receiver.accepted, attempt) << "reconnected early after attempt " << attempt;
    // The monitor already holds the delay after the current one. It doubles from 2 to 32, and the
    // next value, 64, is cut to 60.
    EXPECT_EQ(monitor->reconnectDelay(), armed[attempt - 1]);
    platform::RunLoop::main().runFor(0.1);
    EXPECT_FALSE(monitor->isReconnectPending());
    wait = armed[attempt - 1];
  }
  // The first connection and eight reconnects make nine.
  ASSERT_TRUE(waitFor([&] { return receiver.accepted == 9; }));
}

TEST(HalcrestPlixChannelLogTest, InvalidMessagesAreLoggedWithoutTheirTokens) {
  const auto writer = std::make_shared<RecordingWriter>();
  const auto previous = VXTLogger::sharedLogger();
  VXTLogger::setSharedLogger(VXTLogger::loggerWithWriter(writer, nullptr, nullptr));
  // The channel gets an empty weak pointer, so it has to cope without a monitor.
  HalcrestPlixChannel channel{std::weak_ptr<HalcrestContentMonitor>()};
  channel.didReceiveTextMessage(R"({"type":"AUTH","oauthToken":"ya29.top-secret"})");
  // The shared logger is put back before the assertions, since a failed ASSERT leaves the test at
  // once and later tests would keep the recording one.
  VXTLogger::setSharedLogger(previous);
  ASSERT_EQ(writer->lines.size(), 1u);
  EXPECT_NE(writer->lines[0].find("Invalid message received:"), std::string::npos);
  EXPECT_EQ(writer->lines[0].find("top-secret"), std::string::npos) << writer->lines[0];
}

}  // namespace
