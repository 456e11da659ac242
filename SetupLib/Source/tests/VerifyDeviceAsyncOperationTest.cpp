/*
 * Runs the device check end to end against a local server that signs its info with test
 * certificates. Each test shapes the reply or the computer's Wi-Fi link, runs verify() and looks
 * at the error, the operation and the device. The device object lives for the whole test, so keys
 * and names from one check are still there for the next. The delegate has to be replaced between
 * checks.
 */
#include "SetupLib/Source/VerifyDeviceAsyncOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <regex>

#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "SetupLib/Source/tests/TestOperations.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace {

using fixtures::TestDeviceChain;
using fixtures::TestHttpServer;
using platform::RunLoop;

class VerifyDeviceAsyncOperationTest : public FakeSetupDeviceTest {
 protected:
  // The computer's Wi-Fi as the test sets it: no wireless link unless a test joins one.
  void SetUp() override { platform::CaptiveNetwork::setShared(wifi); }
  // The shared network belongs to the whole process, so the fake must be taken out again before
  // other tests run.
  void TearDown() override { platform::CaptiveNetwork::setShared(previousWifi); }

  // The device answers "sorvik_info" with info signed over the nonce the request carried.
  void serveSignedInfo(std::function<void(TestDeviceChain::SignedDeviceInfo&)> change = {}) {
    // The handler runs later, once per request, so it holds its own copy of change.
    server.route("GET", "/setup/sorvik_info", [change](const TestHttpServer::Request& request) {
      TestDeviceChain::SignedDeviceInfo info;
      std::smatch match;
      if (std::regex_search(request.target, match, std::regex("nonce=([0-9a-f]+)"))) {
        info.nonce = match[1];
      }
      // Runs after the nonce is filled in, so a case can overwrite it, and before reply() builds
      // the answer.
      if (change) change(info);
      return TestHttpServer::Reply::text(200, info.reply().dump(), "application/json");
    });
  }

  // Makes a new operation each time but reuses the device. Give it a fresh delegate before a
  // second call: with an old outcome still recorded, the wait would end at once and return that
  // one. No error means the check passed; a timeout returns the same but has already failed the
  // expectation.
  std::optional<platform::Error> verify() {
    operation = VerifyDeviceAsyncOperation::create("Kestrelbox/1.0", device);
    operation->setDelegate(delegate);
    operation->start();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !delegate->calls.empty(); }, 10));
    EXPECT_EQ(delegate->calls.size(), 1u);
    return delegate->calls.empty() ? std::nullopt : delegate->calls.front().error;
  }

  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<VerifyDeviceAsyncOperation> operation;
  // Read while the fixture is constructed, before SetUp() installs the fake, so it holds the
  // network to put back.
  const std::shared_ptr<platform::CaptiveNetwork> previousWifi = platform::CaptiveNetwork::shared();
  const std::shared_ptr<FakeCaptiveNetwork> wifi = std::make_shared<FakeCaptiveNetwork>();
};

TEST_F(VerifyDeviceAsyncOperationTest, AGenuineDeviceSigningTheFreshNoncePasses) {
  serveSignedInfo();
  EXPECT_EQ(verify(), std::nullopt);
  EXPECT_TRUE(operation->isSuccessful());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target,
            "/setup/sorvik_info?options=detail,sign&nonce=" + operation->nonce());
  // The route copies only lower-case hex digits out of the request, so a nonce with other
  // characters would come back cut short. 32 such digits are 16 bytes.
  EXPECT_EQ(operation->nonce().size(), 32u);
  EXPECT_EQ(device->friendlyName(), "Living Room");

  const auto events = operation->analyticsEventsInContext(0);
  ASSERT_TRUE(events && events->size() == 1);
  EXPECT_EQ((*events)[0].type(), plxl::AppDeviceSetupGetSorvikInfo);
  EXPECT_EQ((*events)[0].value(), 1);
  // The context picks the event family: 0 reports the set-up type, 3 the settings type.
  EXPECT_EQ((*operation->analyticsEventsInContext(3))[0].type(),
            plxl::AppDeviceSettingsGetSorvikInfo);
}

TEST_F(VerifyDeviceAsyncOperationTest, EveryOperationSendsItsOwnNonce) {
  serveSignedInfo();
  verify();
  // Taken as a copy, because the next verify() replaces the operation.
  const auto first = operation->nonce();
  delegate = std::make_shared<RecordingDelegate>();
  verify();
  EXPECT_NE(operation->nonce(), first);
}

TEST_F(VerifyDeviceAsyncOperationTest, FailuresOfTheCheck) {
  struct Case {
    const char* what;
    std::function<void(TestDeviceChain::SignedDeviceInfo&)> change;
    long code;
  };
  // The first case signs over a nonce this request didn't send. The second swaps certificate and
  // signer together, so they still fit each other and the authority above them is what gets
  // refused. The third has its own error code, so callers can tell an unsupported protocol from a
  // failed check.
  const Case cases[] = {
      {"replayed reply signed over an old nonce", [](auto& info) { info.nonce = "0ld"; },
       PlixSetupError::kDeviceIntegrityError},
      {"self-made authority",
       [](auto& info) {
         info.certificate = info.signer = "device_rogue";
         info.intermediates = {"rogue_ca"};
       },
       PlixSetupError::kDeviceIntegrityError},
      {"unknown set-up protocol", [](auto& info) { info.setupProtocolVersion = 6; },
       PlixSetupError::kUnknownSetupProtocol},
  };
  for (const auto& testCase : cases) {
    delegate = std::make_shared<RecordingDelegate>();
    serveSignedInfo(testCase.change);
    const auto error = verify();
    ASSERT_TRUE(error) << testCase.what;
    EXPECT_EQ(error->domain(), PlixSetupError::kDomain) << testCase.what;
    EXPECT_EQ(error->code(), testCase.code) << testCase.what;
    EXPECT_FALSE(operation->isSuccessful());
  }
}

TEST_F(VerifyDeviceAsyncOperationTest, TheCertificatesHotspotMustBeTheOneThisComputerJoined) {
  serveSignedInfo();  // the device's certificate and reply name FA:8F:CA:00:12:AB
  const struct {
    const char* joined;
    bool passes;
  } cases[] = {
      {"fa-8f-ca-00-12-ab", true},
      {"fa:8f:ca:00:99:99", false},  // a look-alike answering for another hotspot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joined);
    wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Plix1234.a", c.joined});
    delegate = std::make_shared<RecordingDelegate>();
    const auto error = verify();
    if (c.passes) {
      EXPECT_EQ(error, std::nullopt);
      continue;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), PlixSetupError::kDomain);
    EXPECT_EQ(error->code(), PlixSetupError::kDeviceIntegrityError);
  }

  // Without a Wi-Fi link the join can't be confirmed: the certificate check alone decides, and
  // the log says so.
  struct Lines : PlixLoggerDelegate {
    void logFromFunction(const char*, const std::string& message) override {
      // Messages may come from another thread, so writing here and reading at the end of the test
      // both take the lock.
      const std::lock_guard lock(mutex);
      lines.push_back(message);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  const auto log = std::make_shared<Lines>();
  PlixLogger::sharedInstance().setDelegate(log);
  wifi->setNetwork("wlan0", std::nullopt);
  delegate = std::make_shared<RecordingDelegate>();
  EXPECT_EQ(verify(), std::nullopt);
  // The logger is shared by the whole process, so the test's delegate is removed before its lines
  // are read.
  PlixLogger::sharedInstance().setDelegate(nullptr);
  const std::lock_guard lock(log->mutex);
  EXPECT_TRUE(std::any_of(log->lines.begin(), log->lines.end(), [](const std::string& line) {
    return line.find("Could not confirm the joined hotspot") != std::string::npos;
  }));
}

TEST_F(VerifyDeviceAsyncOperationTest, ALaterReplyNeverReplacesTheVerifiedKey) {
  serveSignedInfo();
  ASSERT_EQ(verify(), std::nullopt);
  // A default SignedDeviceInfo carries the same key the unchanged route serves, which makes it the
  // expected value.
  const auto verifiedKey = TestDeviceChain::SignedDeviceInfo().publicKey;
  ASSERT_EQ(device->publicKey(), verifiedKey);

  // The set-up flow reads the info again while it waits; now another key comes with it.
  serveSignedInfo([](auto& info) {
    // The new name shows that the second reply really was applied, although its key was not.
    info.name = "Den";
    info.publicKey = "c29tZW9uZSBlbHNlJ3Mga2V5";
  });
  const auto reread = std::make_shared<GetDeviceInfoRequest>("Kestrelbox/1.0", device);
  reread->setDelegate(recorder);
  reread->execute();
  ASSERT_TRUE(runUntilEvents());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"complete"});
  EXPECT_EQ(device->friendlyName(), "Den");
  // The verified key stays in use everywhere. The key from the later reply is only set aside in
  // changedPublicKey() and flagged, until a new check decides about it.
  EXPECT_EQ(device->publicKey(), verifiedKey);
  EXPECT_EQ(device->verifiedPublicKey(), verifiedKey);
  EXPECT_EQ(operation->verifiedPublicKey(), verifiedKey);
  EXPECT_TRUE(device->publicKeyChanged());
  EXPECT_EQ(device->changedPublicKey(), "c29tZW9uZSBlbHNlJ3Mga2V5");

  // A device that proves the new key gets it verified.
  delegate = std::make_shared<RecordingDelegate>();
  // This reply is signed over a new nonce and carries the new key, so passing moves that key into
  // place and clears the flag.
  ASSERT_EQ(verify(), std::nullopt);
  EXPECT_EQ(operation->verifiedPublicKey(), "c29tZW9uZSBlbHNlJ3Mga2V5");
  EXPECT_EQ(device->publicKey(), "c29tZW9uZSBlbHNlJ3Mga2V5");
  EXPECT_FALSE(device->publicKeyChanged());
}

TEST_F(VerifyDeviceAsyncOperationTest, ACancelledCheckStaysCancelled) {
  serveSignedInfo();
  operation = VerifyDeviceAsyncOperation::create("Kestrelbox/1.0", device);
  operation->setDelegate(delegate);
  operation->start();
  // Cancel as soon as the reply is in: the integrity check may still run.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return device->friendlyName().has_value(); }, 10));
  operation->cancel();
  // Gives work that was already under way time to end; a late report would show up in the
  // delegate's calls.
  RunLoop::main().runFor(0.5);
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_TRUE(operation->isCancelled());
  EXPECT_FALSE(operation->isSuccessful());
}

}  // namespace
