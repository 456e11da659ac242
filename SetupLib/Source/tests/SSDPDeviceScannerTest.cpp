/*
 * Tests the reading of a device description over HTTP, and the scanner that turns accepted search
 * answers into a list of online devices. The scanner tests bypass the network search: the fixture
 * hands answers straight to the scanner, which fetches the description from a fake device on this
 * machine, and a listener records what gets reported. Fetches go on only while the main run loop
 * turns, so a test that hands in several answers in a row has them all pending together. Records
 * age by the fixture's manual clock, so tests step through the seconds with runFor.
 */
#include "SetupLib/Source/SSDPDeviceScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupLib/Source/GetDeviceDescriptorRequest.h"
#include "SetupLib/Source/SSDPDeviceRecord.h"
#include "SetupLib/Source/tests/SSDPAnswer.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeDialDevice.h"

namespace {

using kbtest::FakeDialDevice;
using Reply = kbtest::TestHttpServer::Reply;

TEST(GetDeviceDescriptorRequestTest, OnlyAnXmlBodyThatParsesIsADescription) {
  kbtest::TestHttpServer server;
  const std::string good = FakeDialDevice::descriptionXml("id-1", "Den");
  // The 17000 spaces push an otherwise well-formed body over the size cap, so this case can fail
  // only because of its length.
  const std::string oversized = "<root><device><friendlyName>Big</friendlyName></device>" +
                                std::string(17000, ' ') + "</root>";
  const struct {
    const char* name;
    Reply reply;
    const char* outcome;
  } cases[] = {
      {"xml", Reply::text(200, good, "application/xml"), "complete"},
      {"xml with charset", Reply::text(200, good, "application/xml; charset=utf-8"), "complete"},
      {"status is not looked at", Reply::text(404, good, "application/xml"), "complete"},
      {"text/xml", Reply::text(200, good, "text/xml"), "fail 4"},
      {"not xml", Reply::text(200, "<root><device>", "application/xml"), "fail 4"},
      {"empty", Reply::text(200, "", "application/xml"), "fail 4"},
      {"document type",
       Reply::text(200,
                   "<!DOCTYPE r [<!ENTITY e \"x\">]><root><device><friendlyName>&e;"
                   "</friendlyName></device></root>",
                   "application/xml"),
       "fail 4"},
      // The exchange itself stops at the cap.
      {"over the cap", Reply::text(200, oversized, "application/xml"), "fail 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the reply for the same path on one server, so the requests pile up there
    // and the first can still be examined after the loop.
    server.route("GET", "/desc.xml", c.reply);
    // A new device for each case, so that a name or id filled in by an earlier case can't satisfy
    // the checks below.
    const auto device = std::make_shared<SSDPDevice>("127.0.0.1", 8009);
    const auto request = std::make_shared<GetDeviceDescriptorRequest>(
        "Kestrelbox/1.0", *platform::Url::parse(server.url("/desc.xml")), device);
    const auto recorder = std::make_shared<RequestRecorder>();
    request->setDelegate(recorder);
    request->execute();
    // Asserted rather than expected, because front() on an empty list would be undefined if no
    // outcome arrived within the time limit.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !recorder->events.empty(); }, 10));
    EXPECT_EQ(recorder->events.front(), c.outcome);
    if (std::string(c.outcome) == "complete") {
      EXPECT_EQ(device->friendlyName(), "Den");
      EXPECT_EQ(device->deviceID(), "id-1");
      EXPECT_EQ(request->serviceTypes(),
                std::vector<std::string>{"urn:dial-multiscreen-org:service:dial:1"});
    }
  }
  const auto sent = server.requests().front();
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.header("User-Agent"), "Kestrelbox/1.0");
}

TEST(GetDeviceDescriptorRequestTest, ADescriptionIsReadOnlyFromTheHostItWasAskedOf) {
  FakeDialDevice device;
  FakeDialDevice elsewhere("evil-id", "Evil");
  // The device answers its own description path with a redirect to a second server. The request
  // has to fail, leave the device without a name and send nothing to that second server, whose
  // request count stays 0.
  device.server().route("GET", FakeDialDevice::kDescriptionPath,
                        Reply::redirect(302, elsewhere.location()));
  const auto found = std::make_shared<SSDPDevice>(device.address(), 8009);
  const auto request = std::make_shared<GetDeviceDescriptorRequest>(
      "Kestrelbox/1.0", *platform::Url::parse(device.location()), found);
  const auto recorder = std::make_shared<RequestRecorder>();
  request->setDelegate(recorder);
  request->execute();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !recorder->events.empty(); }, 10));
  EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 2"});
  EXPECT_EQ(found->friendlyName(), std::nullopt);
  EXPECT_EQ(elsewhere.server().requestCount(), 0u);
}

TEST(SSDPDeviceRecordTest, ExpiresStrictlyAfterTenSeconds) {
  SSDPDeviceRecord record("id", std::make_shared<SSDPDevice>("10.0.0.1", 8009), 100.0);
  // The record was seen at 100.0, so at 110.0 it is exactly ten seconds old and still live; at
  // 110.001 it has expired. The comparison has to be a strict one.
  EXPECT_FALSE(record.isExpiredAt(110.0));
  EXPECT_TRUE(record.isExpiredAt(110.001));
  auto other = std::make_shared<SSDPDevice>("10.0.0.2", 8009);
  other->setFriendlyName("bedroom");
  record.device()->setFriendlyName("Attic");
  EXPECT_TRUE(record.isLessThan(SSDPDeviceRecord("o", other, 0)));
}

// Keeps the scanner's reports in order as short strings, so that a test can compare a whole
// sequence at once. The name is read at the moment of the call, with "?" for a device that has
// none. Repeated answers and search answers are kept apart, so they don't disturb the sequence of
// starts, stops and devices.
class RecordingListener : public SSDPDeviceScannerListener {
 public:
  void scanStarted() override { events.push_back("start"); }
  void scanStopped() override { events.push_back("stop"); }
  void deviceDidComeOnline(const std::shared_ptr<SSDPDevice>& device) override {
    events.push_back("online " + device->friendlyName().value_or("?"));
  }
  void deviceDidGoOffline(const std::shared_ptr<SSDPDevice>& device) override {
    events.push_back("offline " + device->friendlyName().value_or("?"));
  }
  void deviceDidAnswerAgain(const std::shared_ptr<SSDPDevice>& device) override {
    // Only a device reported online, as it is listed.
    const auto devices = scanner.lock()->devices();
    EXPECT_TRUE(std::find(devices.begin(), devices.end(), device) != devices.end());
    ++answeredAgain;
  }
  void deviceDidAnswerSearch(const std::string& deviceID) override {
    answeredSearch.push_back(deviceID);
  }
  // Weak, so that the listener never keeps the scanner alive. deviceDidAnswerAgain locks it
  // without a check and so relies on the fixture holding the scanner throughout the test.
  std::weak_ptr<SSDPDeviceScanner> scanner;
  std::vector<std::string> events;
  int answeredAgain = 0;
  std::vector<std::string> answeredSearch;
};

class SSDPDeviceScannerTest : public ::testing::Test {
 protected:
  // The listener gets its scanner before it is registered, since one of its callbacks uses it. It
  // is registered before the scan starts, so "start" is the first event of each test.
  void SetUp() override {
    listener->scanner = scanner;
    scanner->addListener(listener);
    scanner->startScan();
  }
  void TearDown() override { scanner->stopScan(); }

  // An accepted SSDP answer, as the search hands it over.
  void answer(std::string location, std::optional<std::string> from,
              std::string usn = "uuid:kb-test-device") {
    scanner->didReceiveScanResponse(
        acceptedSSDPAnswer(std::move(usn), std::move(location), std::move(from)));
  }
  // The ordinary answer of the fake device: its own description address, sent from its own host.
  // The default USN gives the id kb-test-device, which is what the listener sees.
  void answer() { answer(device.location(), device.address()); }
  // Turns the run loop until the event has been recorded, and returns false if that takes too
  // long. The whole list is searched, so an event recorded earlier satisfies it at once; a second
  // one with the same text has to be awaited in another way.
  bool runUntilEvent(const std::string& event) {
    return platform::RunLoop::main().runUntil(
        [&] {
          return std::find(listener->events.begin(), listener->events.end(), event) !=
                 listener->events.end();
        },
        10);
  }

  // Declared before the scanner, so it is built first and destroyed after it: the scanner lives
  // under the manual clock from beginning to end.
  platform::ScopedManualClock clock;
  FakeDialDevice device;
  // Searches stay on loopback, in a group nobody answers.
  std::shared_ptr<SSDPDeviceScanner> scanner =
      SSDPDeviceScanner::create("Kestrelbox/1.0", {"239.255.255.77", 9, "127.0.0.1"});
  std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(SSDPDeviceScannerTest, FetchesOnlyFromTheAnsweringHostWithAnExplicitPort) {
  const std::string path = FakeDialDevice::kDescriptionPath;
  const std::string host = device.address();
  answer("http://" + host + ":8008" + path, "192.0.2.1");  // another host's answer
  answer("http://" + host + path, host);                   // no explicit port
  answer("ftp://" + host + ":8008" + path, host);
  // Without a sender address there is nothing to compare the location's host with, so the answer
  // is dropped.
  answer("http://" + host + ":8008" + path, std::nullopt);
  answer("not a url at all", host);
  answer("", host);
  // The id is the USN without its prefix, which is recognised in upper case too: "UUID:the-one"
  // becomes "the-one".
  answer("http://" + host + ":8008" + path, host, "UUID:the-one");
  // Only the answer taken in counts as one.
  EXPECT_EQ(listener->answeredSearch, std::vector<std::string>{"the-one"});
  ASSERT_TRUE(runUntilEvent("online Living Room"));
  // One request in all shows that none of the refused answers led to a fetch.
  EXPECT_EQ(device.server().requestCount(), 1u);
  ASSERT_EQ(scanner->devices().size(), 1u);
  const auto found = scanner->devices().front();
  EXPECT_EQ(found->ipAddress(), host);
  // The description came from port 8008; 8009 is the service port the scanner gives to the device
  // it found.
  EXPECT_EQ(found->servicePort(), 8009u);
  EXPECT_EQ(found->deviceID(), "kb-test-device");  // from the description
  ASSERT_TRUE(found->icons());
  EXPECT_EQ(found->icons()->front().url(), "http://" + host + ":8008/setup/icon.png");
  EXPECT_EQ(device.server().requests().front().header("User-Agent"), "Kestrelbox/1.0");
  EXPECT_TRUE(scanner->hasDiscoveredDevices());
}

TEST_F(SSDPDeviceScannerTest, AnHttpsLocationOfTheAnsweringHostIsFetched) {
  kbtest::TestHttpServer secure(kbtest::TestHttpServer::Transport::kTls, 8443);
  // Waiting for a connection is enough here. It shows that the https scheme and the host were
  // accepted, whatever becomes of the exchange afterwards.
  answer("https://" + secure.address() + ":8443" + FakeDialDevice::kDescriptionPath,
         secure.address());
  EXPECT_TRUE(
      platform::RunLoop::main().runUntil([&] { return secure.connectionCount() == 1; }, 10));
}

TEST_F(SSDPDeviceScannerTest, DescriptionFetchesAreBoundedPerSenderAndOverall) {
  // Every answer comes in before any fetch can end, so all of them would be in flight at once.
  std::vector<std::unique_ptr<FakeDialDevice>> others;
  const auto flood = [&](FakeDialDevice& sender, int count) {
    for (int i = 0; i < count; ++i)
      answer(sender.location(), sender.address(),
             "uuid:" + sender.address() + "-" + std::to_string(i));
  };
  // Each answer has an id of its own, so each would need its own record and fetch. Without a limit
  // per sender, one host could use up the overall limit and shut out the other devices.
  flood(device, 2000);
  // Counts the share each sender can take and adds senders until the shares exceed the overall
  // limit by at least 4, so that both limits come into play. This holds only while a share is no
  // larger than the ten answers each further sender gives.
  size_t total = SSDPDeviceScanner::kMaxPendingRecordsPerSender;
  while (total < SSDPDeviceScanner::kMaxPendingRecords + 4) {
    others.push_back(std::make_unique<FakeDialDevice>());
    flood(*others.back(), 10);
    total += SSDPDeviceScanner::kMaxPendingRecordsPerSender;
  }
  const auto fetches = [&] {
    size_t count = device.server().requestCount();
    for (const auto& other : others) count += other->server().requestCount();
    return count;
  };
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return scanner->devices().size() == SSDPDeviceScanner::kMaxPendingRecords; }, 10));
  // The condition never holds, so this simply turns the loop for 0.2 seconds and lets a fetch
  // beyond the limits show up in the counts.
  platform::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(fetches(), SSDPDeviceScanner::kMaxPendingRecords);
  EXPECT_EQ(device.server().requestCount(), SSDPDeviceScanner::kMaxPendingRecordsPerSender);

  // Once the fetches have ended, new answers are taken again.
  answer(device.location(), device.address(), "uuid:later");
  // The limits apply to fetches in flight and not to listed devices, so the list can grow past
  // kMaxPendingRecords.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return scanner->devices().size() == SSDPDeviceScanner::kMaxPendingRecords + 1; }, 10));
}

TEST_F(SSDPDeviceScannerTest,
       StaysOnlineWhileAnsweringAndGoesOfflineAtTheFirstSweepAfterTenSeconds) {
  answer();
  ASSERT_TRUE(runUntilEvent("online Living Room"));
  // Answers for 20 s, the last one 19 s after the start.
  for (int second = 0; second < 20; ++second) {
    // This location names another host and would be refused for an unknown device. For one already
    // online the answer still counts as a sign of life.
    answer("http://elsewhere:1/", device.address());  // a refresh keeps the first address
    platform::RunLoop::main().runFor(1.0);
  }
  EXPECT_EQ(scanner->devices().front()->ipAddress(), device.address());
  // Sweeps at 20 and 25 s find the device 1 and 6 s old; the one at 30 s, 11 s old.
  platform::RunLoop::main().runFor(9.9);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "online Living Room"}));
  // The loop ended at 20 s, so the events above were checked at 29.9 s, just before the sweep at
  // 30 s; this step to 30.1 s takes it in.
  platform::RunLoop::main().runFor(0.2);
  EXPECT_EQ(listener->events.back(), "offline Living Room");
  EXPECT_FALSE(scanner->hasDiscoveredDevices());
  EXPECT_EQ(device.server().requestCount(), 1u);
  EXPECT_EQ(listener->answeredAgain, 20);
}

TEST_F(SSDPDeviceScannerTest, AFailedDescriptionIsRetriedOnlyOnceItsRecordExpired) {
  device.server().route("GET", FakeDialDevice::kDescriptionPath,
                        Reply::text(200, FakeDialDevice::descriptionXml("x", "Den"), "text/xml"));
  answer();
  // The count rises when the server gets the request, before the scanner has dealt with the reply.
  // The further 0.2 seconds let the failure arrive before the route is changed to a good reply.
  ASSERT_TRUE(
      platform::RunLoop::main().runUntil([&] { return device.server().requestCount() == 1; }, 10));
  platform::RunLoop::main().runUntil([] { return false; }, 0.2);
  device.server().route(
      "GET", FakeDialDevice::kDescriptionPath,
      Reply::text(200, FakeDialDevice::descriptionXml("x", "Den"), "application/xml"));
  // Answers while the failed record lives neither refresh it nor fetch again.
  for (int second = 0; second < 15; ++second) {
    // The record dates from 0 s. The sweep at 10 s finds it exactly ten seconds old, which is not
    // yet expired, and the one at 15 s drops it. The last answer of the loop comes at 14 s, so all
    // fifteen meet the failed record.
    answer();
    platform::RunLoop::main().runFor(1.0);
  }
  EXPECT_EQ(device.server().requestCount(), 1u);
  EXPECT_EQ(listener->events, std::vector<std::string>{"start"});
  // Yet each of them is an answer of the device.
  EXPECT_EQ(listener->answeredSearch, std::vector<std::string>(16, "kb-test-device"));
  answer();  // after the sweep at 15 s dropped it
  ASSERT_TRUE(runUntilEvent("online Den"));
  EXPECT_EQ(device.server().requestCount(), 2u);
  EXPECT_EQ(listener->answeredAgain, 0);  // answers of a record still being read
  answer();
  EXPECT_EQ(listener->answeredAgain, 1);
  // Sixteen up to the end of the loop, one that began the second fetch and one after the device
  // came online make 18.
  EXPECT_EQ(listener->answeredSearch.size(), 18u);
}

TEST_F(SSDPDeviceScannerTest, StopAndRestartReportNoDeviceOffline) {
  answer();
  ASSERT_TRUE(runUntilEvent("online Living Room"));
  scanner->stopScan();
  // Repeating a stop or a start must do nothing: the events below hold a single "stop" and a
  // single second "start".
  scanner->stopScan();
  EXPECT_TRUE(scanner->devices().empty());
  scanner->startScan();
  scanner->startScan();
  answer();
  // Waits for the number of events, because runUntilEvent would be satisfied at once by the
  // "online" from before the stop.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return listener->events.size() == 5; }, 10));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "online Living Room", "stop",
                                                        "start", "online Living Room"}));
}

TEST_F(SSDPDeviceScannerTest, RemovingARecordReportsOnlyCompleteDevices) {
  answer();
  answer(device.location(), device.address(), "uuid:second");
  // Both fetches are still in flight, as the run loop hasn't turned yet. The removed record must
  // stay silent when its description arrives, which is why just one "online" appears below.
  EXPECT_FALSE(scanner->removeRecordForDeviceID("second"));  // still fetching: silent
  ASSERT_TRUE(runUntilEvent("online Living Room"));
  // True comes back only when a listed device was removed and reported offline; a repeated call
  // finds nothing and adds no event.
  EXPECT_TRUE(scanner->removeRecordForDeviceID("kb-test-device"));
  EXPECT_FALSE(scanner->removeRecordForDeviceID("kb-test-device"));
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"start", "online Living Room", "offline Living Room"}));
}

}  // namespace
