/*
 * Checks when the server publishes itself and what it hands to its publisher, using a fake that
 * writes each call down as text. The log is shared between the test and the fake, because the
 * server owns the fake. Each take empties the log, so every expectation covers just the calls
 * since the one before. A second test serves a request where publication cannot succeed.
 */
#include <gtest/gtest.h>

#include "HTTPServerTestSupport.h"
#include "tests/fixtures/ProcessSystemBus.h"

namespace {

using platform::NetService;
using platform::TxtRecord;

// Records what the server asks of its publisher.
struct PublisherLog {
  std::mutex mutex;
  std::vector<std::string> calls;
  void add(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    // Hands the calls over and leaves an empty list behind in one locked step, so no call is lost
    // or seen twice.
    return std::exchange(calls, {});
  }
};

class FakePublisher : public platform::ServicePublisher {
 public:
  explicit FakePublisher(std::shared_ptr<PublisherLog> log) : log_(std::move(log)) {}
  void publish(const NetService& service, uint16_t port, const TxtRecord& txt) override {
    // Gives for example "publish box|_test._tcp|local.|8080|", with nothing after the last bar
    // when there is no TXT entry.
    log_->add("publish " + service.name + "|" + service.type + "|" + service.domain + "|" +
              std::to_string(port) + "|" + textOf(txt));
  }
  void setTXTRecord(const TxtRecord& txt) override { log_->add("txt " + textOf(txt)); }
  std::optional<std::string> publishedName() const override { return "published"; }
  void stop() override { log_->add("stop"); }

 private:
  static std::string textOf(const TxtRecord& txt) {
    std::string text;
    // Entries run together without a separator, so the expected texts are clear only for records
    // of one entry.
    for (const auto& [key, value] : txt)
      text += key + "=" + std::string(value.begin(), value.end());
    return text;
  }
  std::shared_ptr<PublisherLog> log_;
};

TEST(HTTPServerPublishingTest, PublishesWhileRunningWithAType) {
  auto log = std::make_shared<PublisherLog>();
  auto server = HTTPServer::create([log](auto) { return std::make_unique<FakePublisher>(log); });
  server->setInterface("127.0.0.1");
  ASSERT_TRUE(server->start());
  const auto port = std::to_string(server->listeningPort());
  // The configured port stays 0, meaning any free one, while listeningPort gives the port that was
  // really bound.
  EXPECT_EQ(0, server->port());
  EXPECT_TRUE(log->take().empty());  // no type, nothing published
  EXPECT_FALSE(server->publishedName());

  server->setType("_test._tcp");
  server->setName("box");
  EXPECT_TRUE(log->take().empty());  // only at the next publish
  // Name and type were set while the server was running, so it takes this call to publish them.
  server->republishBonjour();
  EXPECT_EQ("published", server->publishedName());
  EXPECT_EQ(std::vector<std::string>{"publish box|_test._tcp|local.|" + port + "|"}, log->take());

  server->setTXTRecordDictionary(HTTPServer::TXTRecord{{"k", "v"}});
  EXPECT_EQ(HTTPServer::TXTRecord({{"k", "v"}}), server->TXTRecordDictionary());
  EXPECT_EQ(std::vector<std::string>{"txt k=v"}, log->take());

  server->stop();
  EXPECT_EQ(std::vector<std::string>{"stop"}, log->take());
  EXPECT_EQ(0, server->listeningPort());
}

// With no multicast DNS daemon to talk to, publication fails quietly and serving goes on.
TEST(HTTPServerPublishingTest, ServesWithoutADaemon) {
  // Kept alive to the end of the test, so that it covers creating, starting and stopping the
  // server.
  const kbtest::ProcessSystemBus noBus;
  auto server = HTTPServer::create();
  server->setInterface("127.0.0.1");
  server->setType("_test._tcp");
  ASSERT_TRUE(server->start());
  EXPECT_FALSE(server->publishedName());
  kbtest::TcpTestPeer peer;
  ASSERT_TRUE(peer.connect(server->listeningPort()));
  peer.send("GET / HTTP/1.1\r\n\r\n");
  const auto response = httptest::readResponse(peer);
  ASSERT_TRUE(response);
  EXPECT_EQ(404, response->status());  // no document root
  peer.close();
  // The connection ends some time after the peer closes, so wait for that before stopping.
  EXPECT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return server->numberOfHTTPConnections() == 0; }, 10));
  server->stop();
}

}  // namespace
