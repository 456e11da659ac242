/*
 * Checks how queued analytics events are uploaded in batches over HTTP, and how the console
 * variant prints them. Most tests queue events in the shared log, create a writer on it and flush,
 * then read the values back from the body the server got, which shows both what was sent and in
 * what order. The clock is manual, so the writer's own timed flush comes only when a test moves
 * time far enough. The fake routing table decides whether the logging host counts as reachable.
 */
#include "SetupLib/Source/HTTPLogWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SetupLib/Source/ConsoleLogWriter.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/TestHttpServer.h"

namespace {

using Reply = kbtest::TestHttpServer::Reply;
using platform::Ipv4Address;

// A network with a default route, so the logging host is reachable.
platform::RoutingTable onLine() {
  platform::RoutingTable table;
  table.links = {{2, true, true, false, false}};
  table.addresses = {{2, *Ipv4Address::parse("192.0.2.10")}};
  // The first route covers the link's own subnet. The second has prefix length 0 and so matches
  // every address, which it sends through the gateway 192.0.2.1.
  table.routes = {{*Ipv4Address::parse("192.0.2.0"), 24, std::nullopt, 2},
                  {{}, 0, *Ipv4Address::parse("192.0.2.1"), 2}};
  return table;
}

// These fields appear by position in the text of an upload, so changing one changes the body
// expected in PostsTheJSONArrayTextOfTheBatch.
plxl::PLXLAppContext appContext() {
  plxl::PLXLAppContext context;
  context.mutable_platform()->set_type(plxl::PLXLPlatform::Ios);
  context.mutable_platform()->set_version("8.1");
  context.mutable_platform()->set_devicetype(plxl::PLXLPlatform::Phone);
  context.mutable_app()->set_version("1.0");
  context.mutable_app()->set_feature(plxl::PLXLApp::Setup);
  return context;
}

class HTTPLogWriterTest : public ::testing::Test {
 protected:
  HTTPLogWriterTest() {
    routing->setTable(onLine());
    server.route("POST", HTTPLogWriter::kLogPath, Reply::text(200, ""));
  }

  // The events differ only in their value, which counts up from firstValue, so valuesSent() can
  // tell them apart by number.
  void addEvents(int count, int firstValue = 0) {
    for (int i = 0; i < count; ++i)
      log->addLoggingEventWithType(6, 0.5, 0.02, firstValue + i, std::nullopt);
  }
  void makeWriter() {
    writer = HTTPLogWriter::create(*platform::Url::parse(server.url(HTTPLogWriter::kLogPath)),
                                   "Kestrelbox/1.0", log, routing);
  }
  // Flushes by hand and waits until the upload (if any) has ended.
  void flushAndWait(size_t expectedRequests) {
    writer->flush();
    // Both conditions are needed, because the server counts a request before the writer has dealt
    // with the answer. expectedRequests is the total since the test began, not the number for this
    // flush.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return server.requestCount() == expectedRequests && !writer->logNetworkRequest(); },
        10));
    platform::RunLoop::main().runUntil([] { return false; }, 0.05);
  }
  // The values of the events in the nth upload, in order.
  std::vector<int> valuesSent(size_t n) {
    std::vector<int> values;
    const std::string body = server.requests().at(n).body;
    // Only events of type 6 are found, which is the type addEvents() gives them.
    for (size_t at = body.find("[,6,"); at != std::string::npos; at = body.find("[,6,", at + 1)) {
      // An event begins like [,6,"500","20","7". The inner find() goes from "500" to the separator
      // before "20", the outer one to the separator before the value, and + 2 steps over its comma
      // and quote; stoi() then stops at the closing quote. An event without one of the two fields
      // before the value would be misread.
      const size_t start = body.find(",\"", body.find(",\"", at + 4) + 1) + 2;
      values.push_back(std::stoi(body.substr(start)));
    }
    return values;
  }
  static std::vector<int> range(int first, int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(first + i);
    return values;
  }

  // Members are built in this order and destroyed in reverse, so the manual clock is in place
  // before the server, the log and the writer exist, and outlives them.
  platform::ScopedManualClock clock;
  kbtest::TestHttpServer server;
  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<AnalyticsLog> log = AnalyticsLog::create(appContext(), "session-1");
  std::shared_ptr<HTTPLogWriter> writer;
};

TEST_F(HTTPLogWriterTest, PostsTheJSONArrayTextOfTheBatch) {
  log->addLoggingEventWithType(6, 0.5, 0.02, 1, 0);
  log->addLoggingEventWithType(7, 1.0, std::nullopt, std::nullopt, 3);
  makeWriter();
  flushAndWait(1);
  const auto sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/plix/kestrelbox/log");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("User-Agent"), "Kestrelbox/1.0");
  // Fields are told apart by position, so an unset one leaves an empty slot: the second event has
  // neither duration nor value and shows bare commas before its "3". Times go out in milliseconds,
  // 0.5 as "500" and 0.02 as "20".
  EXPECT_EQ(sent.body,
            "[,[,[,5,\"8.1\",1],[,\"1.0\",1],],,\"session-1\","
            "[[,6,\"500\",\"20\",\"1\",\"0\"],[,7,\"1000\",,,\"3\"]]]");
  // After a 200, both places that can hold an event are empty: the log it was queued in and the
  // batch the writer keeps until the upload is accepted.
  EXPECT_TRUE(log->analyticEvents().empty());
  EXPECT_TRUE(writer->uploadEvents().empty());
}

TEST_F(HTTPLogWriterTest, SendsAtMost100OldestFirst) {
  // 250 events make batches of 100, 100 and 50, one for each flushAndWait() below.
  addEvents(250);
  makeWriter();
  flushAndWait(1);
  flushAndWait(2);
  flushAndWait(3);
  EXPECT_EQ(valuesSent(0), range(0, 100));
  EXPECT_EQ(valuesSent(1), range(100, 100));
  EXPECT_EQ(valuesSent(2), range(200, 50));
  writer->flush();  // nothing left: no upload
  platform::RunLoop::main().runUntil([] { return false; }, 0.1);
  EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(HTTPLogWriterTest, AFailedBatchGoesAgainToppedUpWithNewerEvents) {
  // HTTP counts 204 as a success, but the writer does not take it as accepted, so the batch of 30
  // stays in uploadEvents().
  server.route("POST", HTTPLogWriter::kLogPath, Reply::text(204, ""));
  addEvents(30);
  makeWriter();
  flushAndWait(1);
  EXPECT_EQ(writer->uploadEvents().size(), 30u);
  // Values 30 to 149 queue up behind the 30 kept ones. The second upload takes those 30 and the
  // first 70 new events, 100 in all, and the third takes the remaining 50, values 100 to 149.
  addEvents(120, 30);
  server.route("POST", HTTPLogWriter::kLogPath, Reply::text(200, ""));
  flushAndWait(2);
  EXPECT_EQ(valuesSent(1), range(0, 100));
  flushAndWait(3);
  EXPECT_EQ(valuesSent(2), range(100, 50));
}

TEST_F(HTTPLogWriterTest, AFlushDuringAnUploadNeitherLosesNorRepeatsEvents) {
  Reply slow = Reply::text(200, "");
  // The late answer leaves room for a second flush while the first upload is still under way.
  slow.delayMs = 300;
  server.route("POST", HTTPLogWriter::kLogPath, slow);
  addEvents(2);
  makeWriter();
  writer->flush();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 10));
  addEvents(1, 2);
  // Value 2 was queued after the batch had been taken. This flush must neither start a second
  // upload nor touch the running one, so the event stays in the log until the next flush.
  writer->flush();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !writer->logNetworkRequest(); }, 10));
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(log->analyticEvents().size(), 1u);
  flushAndWait(2);
  EXPECT_EQ(valuesSent(0), range(0, 2));
  EXPECT_EQ(valuesSent(1), range(2, 1));
}

TEST_F(HTTPLogWriterTest, FlushesOnItsOwnAfterARandomDelayOnlyWhileTheHostIsReachable) {
  routing->setTable(platform::RoutingTable());  // no route anywhere
  addEvents(3);
  makeWriter();
  platform::RunLoop::main().runFor(7.4);
  platform::RunLoop::main().runFor(15.1);  // the first flush ran by 22.5 s
  // Its batch is collected off the main thread and then kept, unsent.
  ASSERT_TRUE(
      platform::RunLoop::main().runUntil([&] { return writer->uploadEvents().size() == 3u; }, 10));
  // The batch moves from the log to the writer even though the host cannot be reached, so the
  // events now wait in uploadEvents() and no longer in the log.
  EXPECT_FALSE(writer->logNetworkRequest());
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_TRUE(log->analyticEvents().empty());

  routing->setTable(onLine());
  // 22.5 s is the upper end of the random delay, so one step of this length reaches the next flush
  // whatever delay was drawn.
  platform::RunLoop::main().runFor(22.5);  // the re-armed flush
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 10));
  EXPECT_EQ(valuesSent(0), range(0, 3));
}

TEST_F(HTTPLogWriterTest, TheFirstFlushComesNoSoonerThanHalfTheBaseInterval) {
  addEvents(1);
  makeWriter();
  platform::RunLoop::main().runFor(7.4);
  // Gives an upload that had started too early the time to reach the server before the count is
  // checked.
  platform::RunLoop::main().runUntil([] { return false; }, 0.1);
  EXPECT_EQ(server.requestCount(), 0u);
  // 7.4 + 15.1 = 22.5 s, by which even the longest delay has run out.
  platform::RunLoop::main().runFor(15.1);
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 10));
}

TEST_F(HTTPLogWriterTest, TheLoggingHostIsASetting) {
  EXPECT_EQ(HTTPLogWriter::defaultServerURL().absoluteString(),
            "https://log.veltra.com/plix/kestrelbox/log");
}

TEST_F(HTTPLogWriterTest, FlushOffTheMainThreadIsAProgrammingError) {
  makeWriter();
  // EXPECT_DEATH runs the statement in a child process, so the second thread is started there, and
  // the assertion ends that process and not the test run.
  EXPECT_DEATH(std::thread([&] { writer->flush(); }).join(),
               "must be invoked from the main thread");
}

TEST(ConsoleLogWriterTest, PrintsAndEmptiesTheLog) {
  const auto log = AnalyticsLog::create(plxl::PLXLAppContext(), "s");
  log->addLoggingEventWithType(6, 0.5, 0.02, 1, 0);
  std::ostringstream out;
  ConsoleLogWriter(log, out).flush();
  // The default context has nothing set, so its parts are bare commas, while the event reads just
  // as it does in an upload.
  EXPECT_EQ(out.str(),
            "==== Analytics Log ====\n[,[,,,],,\"s\",[[,6,\"500\",\"20\",\"1\",\"0\"]]]\n");
  EXPECT_TRUE(log->analyticEvents().empty());
}

}  // namespace
