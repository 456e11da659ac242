/*
 * Checks which texts reach the log when the server starts and when it refuses a request, and that
 * redirect targets with control characters are turned down. The logging fixture adds its recorder
 * before the server starts, so the start message is caught too. Texts are read only after a flush,
 * so that messages still queued are counted.
 */
#include <gtest/gtest.h>

#include "HTTPServerTestSupport.h"
#include "ThirdParty/QueuedLogging/QLLog.h"
#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "ThirdParty/QueuedLogging/QLLogger.h"

namespace {

using httptest::readResponse;
using httptest::ServerTest;

// Keeps every record it is given.
class RecordingLogger : public QLLogger {
 public:
  void logMessage(const std::shared_ptr<const QLLogMessage>& message) override {
    // Logging and reading may happen on different threads, so both take this lock around records_.
    std::lock_guard lock(mutex_);
    records_.push_back(message);
  }
  std::shared_ptr<QLLogFormatter> logFormatter() override { return nullptr; }
  void setLogFormatter(std::shared_ptr<QLLogFormatter>) override {}
  std::vector<std::shared_ptr<const QLLogMessage>> records() {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while more records arrive.
    return records_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const QLLogMessage>> records_;
};

class LoggingTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    QLLog::addLogger(logger);
    startServer();
  }
  void TearDown() override {
    QLLog::removeLogger(logger);
    QLLog::flushLog();
    ServerTest::TearDown();
  }
  std::string loggedTexts() {
    QLLog::flushLog();
    std::string texts;
    for (const auto& record : logger->records()) {
      EXPECT_EQ(80, record->logContext());
      texts += *record->logMsg() + "\n";
    }
    return texts;
  }
  std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

TEST_F(LoggingTest, BadRequestsAreLoggedWithoutTheirQuery) {
  kbtest::TcpTestPeer peer;
  ASSERT_TRUE(peer.connect(port));
  // A GET that announces a body is refused with 400, and that refusal is what logs the path.
  peer.send("GET /ten.txt?token=s3cret HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
  ASSERT_EQ(400, readResponse(peer)->status());
  ASSERT_TRUE(peer.waitForClose());
  const auto texts = loggedTexts();
  EXPECT_NE(std::string::npos, texts.find("HTTP Server: Error 400 - Bad Request (/ten.txt)"))
      << texts;
  EXPECT_NE(std::string::npos, texts.find("Started HTTP server on port")) << texts;
  EXPECT_EQ(std::string::npos, texts.find("s3cret")) << texts;
}

TEST(HTTPRedirectResponseTest, RefusesTargetsThatWouldWriteHeaderLines) {
  EXPECT_TRUE(HTTPRedirectResponse::create("/new"));
  EXPECT_FALSE(HTTPRedirectResponse::create("/new\r\nSet-Cookie: a=b"));
  // The explicit length of 6 keeps the NUL and the x; without it the string would end at "/new"
  // and be accepted.
  EXPECT_FALSE(HTTPRedirectResponse::create(std::string("/new\0x", 6)));
}

}  // namespace
