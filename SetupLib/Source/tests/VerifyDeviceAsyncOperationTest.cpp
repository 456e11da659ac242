#include "SetupLib/Source/VerifyDeviceAsyncOperation.h"

#include <gtest/gtest.h>

#include <regex>

#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "SetupLib/Source/tests/TestOperations.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace {

using kbtest::TestDeviceChain;
using kbtest::TestHttpServer;
using platform::RunLoop;

class VerifyDeviceAsyncOperationTest : public FakeSetupDeviceTest {
 protected:
  // The device answers "sorvik_info" with info signed over the nonce the request carried.
  void serveSignedInfo(std::function<void(TestDeviceChain::SignedDeviceInfo&)> change = {}) {
    server.route("GET", "/setup/sorvik_info", [change](const TestHttpServer::Request& request) {
      TestDeviceChain::SignedDeviceInfo info;
      std::smatch match;
      if (std::regex_search(request.target, match, std::regex("nonce=([0-9a-f]+)"))) {
        info.nonce = match[1];
      }
      if (change) change(info);
      return TestHttpServer::Reply::text(200, info.reply().dump(), "application/json");
    });
  }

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
};

TEST_F(VerifyDeviceAsyncOperationTest, AGenuineDeviceSigningTheFreshNoncePasses) {
  serveSignedInfo();
  EXPECT_EQ(verify(), std::nullopt);
  EXPECT_TRUE(operation->isSuccessful());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target,
            "/setup/sorvik_info?options=detail,sign&nonce=" + operation->nonce());
  EXPECT_EQ(operation->nonce().size(), 32u);
  EXPECT_EQ(device->friendlyName(), "Living Room");

  const auto events = operation->analyticsEventsInContext(0);
  ASSERT_TRUE(events && events->size() == 1);
  EXPECT_EQ((*events)[0].type(), plxl::AppDeviceSetupGetSorvikInfo);
  EXPECT_EQ((*events)[0].value(), 1);
  EXPECT_EQ((*operation->analyticsEventsInContext(3))[0].type(),
            plxl::AppDeviceSettingsGetSorvikInfo);
}

TEST_F(VerifyDeviceAsyncOperationTest, EveryOperationSendsItsOwnNonce) {
  serveSignedInfo();
  verify();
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

TEST_F(VerifyDeviceAsyncOperationTest, ACancelledCheckStaysCancelled) {
  serveSignedInfo();
  operation = VerifyDeviceAsyncOperation::create("Kestrelbox/1.0", device);
  operation->setDelegate(delegate);
  operation->start();
  // Cancel as soon as the reply is in: the integrity check may still run.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return device->friendlyName().has_value(); }, 10));
  operation->cancel();
  RunLoop::main().runFor(0.5);
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_TRUE(operation->isCancelled());
  EXPECT_FALSE(operation->isSuccessful());
}

}  // namespace
