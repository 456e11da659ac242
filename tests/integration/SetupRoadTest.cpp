/*
 * Drives the set-up library's requests and operations against a simulated device that answers over
 * real sockets on its own threads. The fixture's helpers start an operation and pump the main run
 * loop until its delegate hears the end, so the tests read as straight sequences. Verification has
 * to come before a password is sent, because it leaves in the shared record the public key under
 * which the password is encrypted. That record carries the library's view of the device from one
 * operation to the next, and the device object shows what really arrived. Time-outs and the
 * device's stages run on a manual clock that the tests step themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FinishRecorder.h"
#include "IntegrationTestSupport.h"
#include "SetupLib/Source/ConnectToNetworkRequestAsyncOperation.h"
#include "SetupLib/Source/ForgetNetworkRequest.h"
#include "SetupLib/Source/GetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/GetLogReportRequest.h"
#include "SetupLib/Source/GetScannedNetworksRequestAsyncOperation.h"
#include "SetupLib/Source/GetSupportedLocalesRequest.h"
#include "SetupLib/Source/MonitorDeviceStateAsyncOperation.h"
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/NetworkRequestError.h"
#include "SetupLib/Source/PlixSecurityUtils.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/RebootRequestAsyncOperation.h"
#include "SetupLib/Source/SaveWiFiRequestAsyncOperation.h"
#include "SetupLib/Source/ScanForNetworksRequest.h"
#include "SetupLib/Source/SendLogReportRequest.h"
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/SetupDeviceScanner.h"
#include "SetupLib/Source/SimpleHTTPRequest.h"
#include "SetupLib/Source/VerifyDeviceAsyncOperation.h"
#include "platform/core/Base64.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/security/PublicKey.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/TestDeviceChain.h"
#include "tests/fixtures/simdevice/Gzip.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"

namespace {

using kbtest::SimulatedDevice;
using Fault = SimulatedDevice::Fault;
using platform::RunLoop;

using integrationtest::kUserAgent;

// The tests count on one visible and one hidden network: a scan of the two must list 1, and
// joining "Cellar" must fail until probing is asked for. Another visible network here would break
// the scan's expected count.
SimulatedDevice::Config homeWithNetworks() {
  SimulatedDevice::Config config;
  config.networks = {
      {.ssid = "Home", .bssid = "AA:BB:CC:00:00:01", .password = "correct horse"},
      {.ssid = "Cellar", .bssid = "AA:BB:CC:00:00:02", .password = "down", .hidden = true},
  };
  return config;
}

// The device and the computer share a network namespace of the test's own, with only "lo",
// so the device can take the set-up port and SSDP can multicast without reaching the machine.
class SimulatedDeviceRoadTest : public ::testing::Test {
 protected:
  // The order matters: sockets belong to the namespace of the thread that opens them, so the
  // namespace is entered before the device starts. A failed ASSERT leaves only this method, and
  // TearDown still runs.
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    // The process id keeps test processes that run side by side from asking for the same namespace
    // name. Within one process the name is free again once TearDown has dropped the namespace.
    ns_ =
        std::make_unique<kbtest::ScopedNetworkNamespace>(platform::format("kb-e2e-%d", ::getpid()));
    ASSERT_TRUE(ns_->entered());
    // A new network namespace starts with its loopback interface down, and nothing could reach the
    // device until it is up.
    ASSERT_TRUE(ns_->run("ip -n %@ link set lo up"));
    // Verification has to find the test chain as its anchors, so this is set before any operation
    // runs. The final 1 replaces a value inherited from the environment.
    setenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey,
           kbtest::TestDeviceChain::path("").c_str(), 1);
    platform::CaptiveNetwork::setShared(wifi_);
    // In place before the device is created, so that nothing the device schedules is timed on the
    // real clock.
    clock_ = std::make_unique<platform::ScopedManualClock>();
    device_ = SimulatedDevice::create(homeWithNetworks());
    std::optional<platform::Error> error;
    ASSERT_TRUE(device_->start(&error)) << (error ? error->description() : "");
    record_ = std::make_shared<SetupPlixDevice>(device_->config().address);
  }

  // Undoes SetUp backwards: the device goes while its clock and its network namespace still exist.
  // After a SetUp that stopped halfway some of these pointers are still null, and resetting them
  // does nothing.
  void TearDown() override {
    record_.reset();
    device_.reset();
    clock_.reset();
    platform::CaptiveNetwork::setShared(previousWifi_);
    unsetenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey);
    ns_.reset();
  }

  // Runs the operation to its end, stepping the manual clock while the device answers in
  // real time on its own threads.
  std::optional<platform::Error> run(const std::shared_ptr<AsyncOperation>& operation,
                                     double step = 0.25) {
    // A fresh recorder for each run, so a finish counted here cannot come from an earlier
    // operation.
    const auto recorder = std::make_shared<FinishRecorder>();
    operation->setDelegate(recorder);
    operation->start();
    // The clock is stepped inside the predicate: each check that sees no finish runs the loop for
    // one step and looks again. A larger step passes long pauses in fewer rounds, and a step of 0
    // leaves the clock where it is. EXPECT is used because gtest's ASSERT macros need a function
    // that returns void.
    EXPECT_TRUE(RunLoop::main().runUntil(
        [&] {
          if (recorder->calls == 0) RunLoop::main().runFor(step);
          return recorder->calls > 0;
        },
        30));
    // The count is checked apart from the result, because a result of nullopt reads as success. It
    // tells an operation that ended once from one that never ended or reported its end twice.
    EXPECT_EQ(recorder->calls, 1);
    return recorder->result;
  }

  // Returns nullopt on success, and the record then holds the verified public key that
  // networkWithPassword needs.
  std::optional<platform::Error> verify(double step = 0.25) {
    return run(VerifyDeviceAsyncOperation::create(kUserAgent, record_), step);
  }

  // The password encrypted under the key the device proved it holds.
  WiFiNetwork networkWithPassword(const std::string& ssid, const std::string& password,
                                  bool hidden = false) {
    // Needs a successful verify() first. The key is kept as base64 text around the DER form of an
    // RSA public key. When a step fails, the EXPECT marks the test as failed and the fallback
    // value lets the helper go on without dereferencing a missing key.
    const auto der = platform::base64Decode(record_->verifiedPublicKey().value_or(""));
    EXPECT_TRUE(der.has_value());
    const auto key = platform::PublicKey::fromRsaPublicKey(der.value_or(std::vector<uint8_t>{}));
    EXPECT_NE(key, nullptr);
    const std::vector<uint8_t> plain(password.begin(), password.end());
    // PKCS #1 encryption padding is random, so the same password gives a different ciphertext on
    // each call and cannot be compared between calls.
    const auto cipher = key ? key->encryptPkcs1(plain) : std::nullopt;
    WiFiNetwork network;
    network.setSsid(ssid);
    network.setAuthType(7);
    network.setScanSSID(hidden);
    // The ciphertext is binary, so it travels as base64, and the flag set next marks the field as
    // such.
    network.setPassword(platform::base64Encode(cipher.value_or(std::vector<uint8_t>{})));
    network.setPasswordIsBase64(true);
    return network;
  }

  // Connecting without an error does not yet mean that the device has joined; the monitor's result
  // tells that. If the connect operation fails, its error is returned and the monitor is not
  // started.
  std::optional<platform::Error> connectAndMonitor(const WiFiNetwork& network) {
    if (auto error =
            run(ConnectToNetworkRequestAsyncOperation::create(kUserAgent, record_, network)))
      return error;
    return run(MonitorDeviceStateAsyncOperation::create(kUserAgent, record_));
  }

  // One execution of the request, without the operation's retries.
  std::optional<platform::Error> runOnce(const std::shared_ptr<NetworkRequest>& request,
                                         double step = 0.25) {
    // The count includes the first execution, so 1 means a single try. A failure is then reported
    // as it happened, not after further attempts.
    const auto operation = NetworkRequestAsyncOperation::operationWithNetworkRequest(request);
    operation->setMaxRetryCount(1);
    return run(operation, step);
  }

  // Codes are compared only within the set-up domain, as another domain may use the same number.
  // No error at all gives false, so a step that wrongly succeeds fails the expectation.
  static bool isSetupError(const std::optional<platform::Error>& error, long code) {
    return error && error->domain() == PlixSetupError::kDomain && error->code() == code;
  }

  // Whether the set-up error is the error or one of its underlying causes.
  static bool isCausedBySetupError(std::optional<platform::Error> error, long code) {
    // The parameter is a copy because the loop walks it down the chain of causes. For a "too
    // large" error wrapped in a communication error, the first pass misses, the second matches. An
    // empty error skips the loop and gives false.
    for (; error; error = error->underlyingError())
      if (isSetupError(error, code)) return true;
    return false;
  }

  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns_;
  // Read when the fixture is constructed, before SetUp installs the fake, so it holds what
  // TearDown has to put back.
  const std::shared_ptr<platform::CaptiveNetwork> previousWifi_ =
      platform::CaptiveNetwork::shared();
  const std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi_ =
      std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::unique_ptr<platform::ScopedManualClock> clock_;
  std::shared_ptr<SimulatedDevice> device_;
  // The library's view of the device, shared by the operations of a test. It can differ from
  // device_, which is the device's own state, until a reply brings it up to date.
  std::shared_ptr<SetupPlixDevice> record_;
};

// Keeps the devices in the order they came online, and owns them, so they can be examined after
// the scanner has stopped. The other events are ignored.
class RecordingScannerListener : public SetupDeviceScannerListener {
 public:
  void scanStarted() override {}
  void scanStopped() override {}
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>&) override {}
  void setupDeviceWasUpdated(const std::shared_ptr<SetupPlixDevice>&) override {}
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>& device) override {
    online.push_back(device);
  }
  std::vector<std::shared_ptr<SetupPlixDevice>> online;
};

TEST_F(SimulatedDeviceRoadTest, TheScannerFindsTheDeviceBySsdpAndReadsItsInfo) {
  // The standard SSDP multicast group and port, followed by the device's own address.
  const auto scanner =
      SetupDeviceScanner::create(kUserAgent, {"239.255.255.250", 1900, device_->config().address});
  const auto listener = std::make_shared<RecordingScannerListener>();
  scanner->addSetupListener(listener);
  scanner->startScan();
  // The test does not step the manual clock during this wait, unlike in run().
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !listener->online.empty(); }, 10));
  scanner->stopScan();

  const auto found = listener->online.front();
  EXPECT_EQ(found->ipAddress(), device_->config().address);
  EXPECT_EQ(found->deviceID(), device_->config().deviceId);
  EXPECT_EQ(found->friendlyName(), "Living Room");
  EXPECT_EQ(found->modelName(), "Kestrelbox");
  EXPECT_EQ(found->buildVersion(), "1.0");
  // The state of a device that has not been told to join a network; the later tests see it change.
  EXPECT_EQ(found->setupState(), 10);
  EXPECT_TRUE(found->isInfoComplete());
}

// The road of a set-up: verify, scan, connect with the password under the verified key,
// watch the device join, name it and give it a time zone, and save the network.
TEST_F(SimulatedDeviceRoadTest, ASetUpEndsWithTheDeviceConnectedToTheSavedNetwork) {
  ASSERT_EQ(verify(), std::nullopt);
  ASSERT_TRUE(record_->verifiedPublicKey().has_value());

  // Scanning takes two operations: this one tells the device to look around, and the next one
  // fetches what it found.
  ASSERT_EQ(run(NetworkRequestAsyncOperation::operationWithNetworkRequest(
                std::make_shared<ScanForNetworksRequest>(kUserAgent, record_))),
            std::nullopt);
  const auto scan = GetScannedNetworksRequestAsyncOperation::create(kUserAgent, record_);
  ASSERT_EQ(run(scan), std::nullopt);
  // ASSERT and not EXPECT, because the next line reads element 0 and must not run on an empty
  // list.
  ASSERT_EQ(scan->networks().size(), 1u);  // the hidden network is not listed
  EXPECT_EQ(scan->networks()[0].ssid(), "Home");

  // Measured on the manual clock, not in real time. With the default step of 0.25, the 3.0
  // expected below takes at least 12 steps.
  const double connectStarted = platform::Clock::current().uptime();
  ASSERT_EQ(connectAndMonitor(networkWithPassword("Home", "correct horse")), std::nullopt);
  EXPECT_GE(platform::Clock::current().uptime() - connectStarted, 3.0);  // it took its stages
  // The record holds 61 from the monitor's replies, while the device itself is at 60 once the
  // network has been saved, as checked further down.
  EXPECT_EQ(record_->setupState(), 61);

  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.friendlyName = "Den";
  fields.timeZone = PlixTimeZone("Europe/Berlin", "Berlin", 60);
  ASSERT_EQ(run(SetDeviceInfoRequestAsyncOperation::create(kUserAgent, record_, fields)),
            std::nullopt);
  ASSERT_EQ(run(SaveWiFiRequestAsyncOperation::create(kUserAgent, record_)), std::nullopt);

  // From here the device's own state is checked, which shows that the values arrived and not
  // merely that the requests ended without an error.
  EXPECT_EQ(device_->setupState(), 60);
  EXPECT_EQ(device_->connectedSsid(), "Home");
  EXPECT_EQ(device_->savedSsids(), std::vector<std::string>{"Home"});
  EXPECT_EQ(device_->name(), "Den");
  EXPECT_EQ(device_->timeZone(), "Europe/Berlin");

  // Its info names the saved network, which it then forgets when told.
  ASSERT_EQ(run(GetDeviceInfoRequestAsyncOperation::create(kUserAgent, record_)), std::nullopt);
  EXPECT_EQ(record_->ssid(), "Home");
  // The network's id is read from the record at the moment the request is built, so the info read
  // has to come first.
  auto forget = NetworkRequestAsyncOperation::operationWithNetworkRequest(
      std::make_shared<ForgetNetworkRequest>(kUserAgent, record_, record_->wpaID()));
  forget->setMaxRetryCount(1);
  ASSERT_EQ(run(forget), std::nullopt);
  EXPECT_TRUE(device_->savedSsids().empty());
}

// Both attempts send the same name and password and differ only in the probe flag, so the first
// failure cannot be put down to the password.
TEST_F(SimulatedDeviceRoadTest, AHiddenNetworkIsJoinedOnlyWhenTheDeviceIsToldToProbe) {
  ASSERT_EQ(verify(), std::nullopt);
  EXPECT_TRUE(isSetupError(connectAndMonitor(networkWithPassword("Cellar", "down")), 4));
  // A wrong password also ends with error code 4, so the state is what tells the two apart: 21
  // here, 31 there.
  EXPECT_EQ(record_->setupState(), 21);
  EXPECT_EQ(connectAndMonitor(networkWithPassword("Cellar", "down", true)), std::nullopt);
  EXPECT_EQ(device_->connectedSsid(), "Cellar");
}

TEST_F(SimulatedDeviceRoadTest, AWrongPasswordEndsInTheFailureState) {
  ASSERT_EQ(verify(), std::nullopt);
  // A wrong password is encrypted under the right key, so the device can decrypt it and the
  // failure comes from joining, not from the encryption.
  EXPECT_TRUE(isSetupError(connectAndMonitor(networkWithPassword("Home", "wrong")), 4));
  EXPECT_EQ(record_->setupState(), 31);
  EXPECT_EQ(device_->connectedSsid(), std::nullopt);
}

// A device that cannot prove itself never gets to see a password.
TEST_F(SimulatedDeviceRoadTest, AnUnprovenDeviceFailsVerification) {
  for (const auto fault : {Fault::kWrongSignature, Fault::kWrongBssid}) {
    // Each fault is cleared at the end of its round, so the second round tests the wrong BSSID
    // alone and not both faults together.
    device_->inject(fault);
    EXPECT_TRUE(isSetupError(verify(), 1)) << static_cast<int>(fault);
    // networkWithPassword takes its key only from this field, so while it is empty there is
    // nothing to encrypt a password under.
    EXPECT_FALSE(record_->verifiedPublicKey().has_value());
    device_->clear(fault);
  }
}

TEST_F(SimulatedDeviceRoadTest, AKeyChangedAfterVerificationIsNotTrusted) {
  // Set before verification, which still succeeds: the device shows the other key only in later
  // replies.
  device_->inject(Fault::kChangedPublicKey);
  ASSERT_EQ(verify(), std::nullopt);
  const auto verified = record_->verifiedPublicKey();
  // The password was encrypted under the verified key before the other key appeared, so the join
  // itself still works.
  ASSERT_EQ(connectAndMonitor(networkWithPassword("Home", "correct horse")), std::nullopt);
  EXPECT_TRUE(record_->publicKeyChanged());  // the monitor's replies carried the other key
  EXPECT_EQ(record_->verifiedPublicKey(), verified);
  // The other key is noted through the flag but does not replace the one in the record.
  EXPECT_EQ(record_->publicKey(), verified);
  EXPECT_EQ(device_->connectedSsid(), "Home");
}

TEST_F(SimulatedDeviceRoadTest, ADeviceThatAnswersWithErrorsOrDropsTheConnectionFailsTheStep) {
  for (const auto fault : {Fault::kErrorStatus, Fault::kDroppedConnections}) {
    SCOPED_TRACE(static_cast<int>(fault));
    device_->inject(fault);
    // The device's list of paths keeps growing through both rounds, so only the difference from
    // this mark counts this round's requests.
    const auto asked = device_->requestedPaths().size();
    const auto error = verify(3.0);  // through the pauses between its retries
    // An error status and a dropped connection are different failures on the wire, yet both must
    // reach the caller under the same code.
    EXPECT_TRUE(isSetupError(error, PlixSetupError::kDeviceCommunicationNetworkError));
    // Every execution reached the device (the HTTP client may send a request once more on a
    // fresh connection when a kept-alive one closes under it).
    EXPECT_GE(device_->requestedPaths().size() - asked,
              NetworkRequestAsyncOperation::kDefaultMaxRetryCount);
    EXPECT_FALSE(record_->verifiedPublicKey().has_value());
    device_->clear(fault);
  }
}

TEST_F(SimulatedDeviceRoadTest, ADeviceThatFallsSilentWhileJoiningTimesTheMonitorOut) {
  ASSERT_EQ(verify(), std::nullopt);
  // The connect operation must end before the device falls silent, otherwise it would be the one
  // to fail and the monitor would never be tested.
  ASSERT_EQ(run(ConnectToNetworkRequestAsyncOperation::create(
                kUserAgent, record_, networkWithPassword("Home", "correct horse"))),
            std::nullopt);
  device_->inject(Fault::kSilence);
  const double started = platform::Clock::current().uptime();
  EXPECT_TRUE(
      isSetupError(run(MonitorDeviceStateAsyncOperation::create(kUserAgent, record_), 1.0), 3));
  const double waited = platform::Clock::current().uptime() - started;
  // The monitor may not give up before its limit, and has to do so within 12 seconds after it. The
  // clock moves in steps of 1.0 here, so the end may be noticed up to a step late.
  EXPECT_GE(waited, MonitorDeviceStateAsyncOperation::kSilenceTimeout);
  EXPECT_LT(waited, MonitorDeviceStateAsyncOperation::kSilenceTimeout + 12);
}

// An answer signed for an earlier request proves nothing about the device that sends it now.
TEST_F(SimulatedDeviceRoadTest, AReplayedSignatureOverAnOldNonceFailsVerification) {
  // This successful round gives the device a signature over an earlier nonce, which the fault then
  // makes it send again.
  ASSERT_EQ(verify(), std::nullopt);
  device_->inject(Fault::kStaleNonce);
  EXPECT_TRUE(isSetupError(verify(), 1));
}

TEST_F(SimulatedDeviceRoadTest, AReplyPastItsCapFailsAsTooLarge) {
  device_->inject(Fault::kOversizedReplies);
  const auto error = runOnce(std::make_shared<GetSupportedLocalesRequest>(kUserAgent, record_));
  // The operation may wrap the size error in one of its own, so the whole chain of causes is
  // searched.
  EXPECT_TRUE(isCausedBySetupError(error, PlixSetupError::kHTTPResponseTooLarge))
      << (error ? error->description() : "none");
  // The log report may be far larger.
  const auto report = std::make_shared<GetLogReportRequest>(kUserAgent, record_);
  // The fault is still on, so this reply is oversized too. It passes because the cap belongs to
  // the request, and the length check shows that the report was not cut short.
  ASSERT_EQ(runOnce(report), std::nullopt);
  EXPECT_GE(report->report().value_or("").size(), SimulatedDevice::kOversizedReplyLength);
}

// A slow device is waited for up to the request's time-out, measured on the run loop's clock.
TEST_F(SimulatedDeviceRoadTest, SlowAnswersAreTakenUntilTheRequestTimesOut) {
  // With a time-out of T, a delay of T - 1 must end answered at T - 1, and a delay of T + 1 must
  // end unanswered at T, without waiting for the late answer.
  constexpr double kTimeout = GetSupportedLocalesRequest::kTimeout;
  device_->inject(Fault::kSlowAnswers);
  struct Case {
    double delay;
    double endsAfter;  // on the clock, from the request's arrival
    bool answered;
  };
  for (const auto& c :
       {Case{kTimeout - 1, kTimeout - 1, true}, Case{kTimeout + 1, kTimeout, false}}) {
    SCOPED_TRACE(c.delay);
    device_->setSlowAnswerDelay(c.delay);
    const auto asked = device_->requestedPaths().size();
    const auto request = std::make_shared<GetSupportedLocalesRequest>(kUserAgent, record_);
    // Built by hand and not through runOnce, whose steps of 0.25 would move the clock before the
    // request had arrived and blur the limits checked below.
    const auto operation = NetworkRequestAsyncOperation::operationWithNetworkRequest(request);
    operation->setMaxRetryCount(1);
    const auto recorder = std::make_shared<FinishRecorder>();
    operation->setDelegate(recorder);
    operation->start();
    // Waits for the request to arrive without stepping the clock, so that the times below count
    // from its arrival.
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return device_->requestedPaths().size() > asked; }, 10));
    // The clock stops 0.1 short of the expected end, and runReady then handles whatever is due
    // without moving it. A finish at this point would be too early.
    RunLoop::main().runFor(c.endsAfter - 0.1);
    RunLoop::main().runReady();
    EXPECT_EQ(recorder->calls, 0);
    // Moves from 0.1 before the expected end to 0.1 after it. The wait that follows gives the
    // device's thread real time to deliver its answer.
    RunLoop::main().runFor(0.2);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->calls > 0; }, 10));
    // No error means answered, hence the negation. A request that timed out must also leave its
    // list of locales empty.
    EXPECT_EQ(!recorder->result, c.answered);
    EXPECT_EQ(request->locales().size(), c.answered ? 2u : 0u);
  }
}

TEST_F(SimulatedDeviceRoadTest, TheLogReportIsReadAndFiled) {
  const auto report = std::make_shared<GetLogReportRequest>(kUserAgent, record_);
  ASSERT_EQ(runOnce(report), std::nullopt);
  EXPECT_NE(report->report().value_or("").find("Kestrelbox 1.0"), std::string::npos);

  const auto filing = std::make_shared<SendLogReportRequest>(kUserAgent, record_, "LOCAL-1");
  ASSERT_EQ(runOnce(filing), std::nullopt);
  // The id in the device's reply is built from the local one, and the same id must appear in the
  // device's own list of filed reports.
  EXPECT_EQ(filing->deviceReportID(), "report-LOCAL-1");
  EXPECT_EQ(device_->filedLogReports(), std::vector<std::string>{"report-LOCAL-1"});
}

// What device settings open as the device's open-source licences: an HTML page that a web
// engine shows, sent gzip-encoded as stored.
TEST_F(SimulatedDeviceRoadTest, ServesItsOpenSourceNoticeAsAGzipEncodedHtmlPage) {
  // Counts both kinds of ending, so a failed request also ends the wait at once and shows up in
  // the checks below instead of using up the time limit.
  struct Ending : SimpleHTTPRequestDelegate {
    void httpRequestDidCompleteWithStatusCode(SimpleHTTPRequest&, int, const platform::Url&,
                                              const platform::HttpHeaders&,
                                              const std::optional<MimeData>&) override {
      ++calls;
    }
    void httpRequestDidFailWithError(SimpleHTTPRequest&, const platform::Error&) override {
      ++calls;
    }
    int calls = 0;
  };
  const auto ending = std::make_shared<Ending>();
  const auto request = std::make_shared<SimpleHTTPRequest>();
  request->setDelegate(ending);
  request->setMaxResponseSize(-1);
  request->startGetRequest(*platform::Url::parse(device_->baseUrl() + "/NOTICE.html.gz"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return ending->calls > 0; }, 10));

  EXPECT_EQ(request->status(), 200);
  const auto& headers = request->responseHeaders();
  EXPECT_EQ(headers.value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(headers.value("Content-Encoding"), "gzip");
  // The body is still compressed at this point, so the test unpacks it before comparing it with
  // the notice.
  const auto body = request->responseData().value_or(std::vector<uint8_t>{});
  EXPECT_EQ(kbtest::gunzipped(std::string(body.begin(), body.end())),
            SimulatedDevice::openSourceNotice());
  // Equality alone would also hold if both sides were empty, so the notice is checked for real
  // content too.
  EXPECT_NE(SimulatedDevice::openSourceNotice().find("<h1>Open-source notice</h1>"),
            std::string::npos);
}

// A rebooting device answers, leaves the network a moment later and comes back with its
// settings once it has started again, all on the run loop's clock.
TEST_F(SimulatedDeviceRoadTest, ARebootedDeviceIsGoneForAWhileAndComesBack) {
  ASSERT_EQ(verify(), std::nullopt);
  ASSERT_EQ(connectAndMonitor(networkWithPassword("Home", "correct horse")), std::nullopt);
  ASSERT_EQ(run(SaveWiFiRequestAsyncOperation::create(kUserAgent, record_)), std::nullopt);

  const auto reboot = RebootRequestAsyncOperation::create(kUserAgent, record_, 0);
  reboot->setMaxRetryCount(1);
  // With any other step the clock could reach the reboot delay while the answer is still on its
  // way, and the device would leave too soon.
  ASSERT_EQ(run(reboot, 0), std::nullopt);  // the clock stays until the answer is in
  EXPECT_TRUE(device_->isStarted());
  RunLoop::main().runFor(SimulatedDevice::kRebootDelay);
  EXPECT_FALSE(device_->isStarted());
  // True here means that there is an error: the device is gone and the request has to fail.
  EXPECT_TRUE(runOnce(std::make_shared<GetSupportedLocalesRequest>(kUserAgent, record_)));

  // The failed request may already have used some of the clock. Running the full duration from
  // here still reaches the restart.
  RunLoop::main().runFor(SimulatedDevice::kRebootDuration);
  ASSERT_TRUE(device_->isStarted());
  EXPECT_EQ(device_->reboots(), 1);
  ASSERT_EQ(verify(), std::nullopt);
  // Before the reboot the monitor had left 61 in the record. Verifying again brings in the
  // restarted device's state, which is that of a device on its saved network.
  EXPECT_EQ(record_->setupState(), 60);
  EXPECT_EQ(device_->savedSsids(), std::vector<std::string>{"Home"});
}

}  // namespace
