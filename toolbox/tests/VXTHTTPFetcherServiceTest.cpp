/*
 * Runs a fetcher service against a local HTTP server and checks how it queues fetches per host,
 * stops or waits for them, and passes its settings to the fetchers it makes. The queueing tests
 * rely on requests to /hang staying unanswered, so a running slot comes free when a test stops a
 * fetcher, not by itself. The fixture caps each host at two running fetchers, and its start helper
 * begins a fetch and hands back the fetcher for later checks. Completion handlers add to a shared
 * counter, which shows whether a stopped fetch still reported back.
 */
#include "toolbox/VXTHTTPFetcherService.h"

#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "tests/fixtures/TestHttpServer.h"

namespace {

using kbtest::TestHttpServer;
using platform::RunLoop;
using Reply = TestHttpServer::Reply;

class VXTHTTPFetcherServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reply hang;
    hang.silent = true;
    server.route("GET", "/hang", hang);
    service->setAllowLocalhostRequest(true);
    service->setAllowedInsecureSchemes({"http"});
    // With room for two, a third fetch to the same host has to wait, which is what the ordering
    // checks build on.
    service->setMaxRunningFetchersPerHost(2);
  }
  std::shared_ptr<VXTHTTPFetcher> start(const std::string& host, long priority = 0) {
    auto fetcher = service->fetcherWithURLString("http://" + host + ":" +
                                                 std::to_string(server.port()) + "/hang");
    fetcher->setServicePriority(priority);
    EXPECT_TRUE(
        fetcher->beginFetchWithCompletionHandler([this](const auto&, const auto&) { ++finished; }));
    return fetcher;
  }
  // Compares shared pointers, so it finds this very fetcher and not an equal one. A host without
  // running fetchers may have no entry, which counts as not running.
  bool runs(const std::shared_ptr<VXTHTTPFetcher>& fetcher) {
    const auto running = service->runningHosts();
    const auto found = running.find("127.0.0.1");
    return found != running.end() &&
           std::find(found->second.begin(), found->second.end(), fetcher) != found->second.end();
  }

  TestHttpServer server;
  std::shared_ptr<VXTHTTPFetcherService> service = VXTHTTPFetcherService::create();
  int finished = 0;
};

TEST_F(VXTHTTPFetcherServiceTest, DelayedFetchersStartByPriorityAsRunningOnesStop) {
  auto first = start("127.0.0.1");
  auto second = start("127.0.0.1");
  auto low = start("127.0.0.1", 5);
  auto highA = start("127.0.0.1", 1);
  auto highB = start("127.0.0.1", 1);
  auto otherHost = start("localhost");
  EXPECT_EQ(service->numberOfRunningFetchers(), 3u);
  EXPECT_EQ(service->numberOfDelayedFetchers(), 3u);
  EXPECT_TRUE(service->isDelayingFetcher(low));
  // A delayed fetcher already counts as fetching, even though no request has gone out for it.
  EXPECT_TRUE(low->isFetching());
  EXPECT_FALSE(service->isDelayingFetcher(otherHost));

  first->stopFetching();
  // The smaller number goes first, so priority 1 beats 5, and highA beats highB because it was
  // begun earlier. The loop is not run in between, so the replacement must start within
  // stopFetching itself.
  EXPECT_TRUE(runs(highA));
  EXPECT_FALSE(runs(highB));
  second->stopFetching();
  EXPECT_TRUE(runs(highB));
  EXPECT_FALSE(runs(low));
  highA->stopFetching();
  EXPECT_TRUE(runs(low));
  EXPECT_EQ(service->numberOfDelayedFetchers(), 0u);
  // The running list keeps starting order: highB took the slot of second, then low took that of
  // highA.
  EXPECT_EQ(service->runningHosts()["127.0.0.1"], (VXTHTTPFetcherService::FetcherList{highB, low}));
  service->stopAllFetchers();
}

TEST_F(VXTHTTPFetcherServiceTest, StopAllStopsRunningAndDelayedFetchersAndStartsNone) {
  std::vector<std::shared_ptr<VXTHTTPFetcher>> fetchers;
  for (int i = 0; i < 4; ++i) fetchers.push_back(start("127.0.0.1"));
  // Both permitted requests must have arrived before the stop, or a late one could pass for a
  // delayed fetcher that was started.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 2; }, 10));
  service->stopAllFetchers();
  EXPECT_EQ(service->numberOfFetchers(), 0u);
  // Gives a wrongly started fetcher time to reach the server before the count is read again.
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(finished, 0);
  for (const auto& fetcher : fetchers) EXPECT_FALSE(fetcher->isFetching());
}

TEST_F(VXTHTTPFetcherServiceTest, WaitsForTheLastFetcher) {
  server.route("GET", "/ok", Reply::text(200, "ok"));
  // With no fetchers there is nothing to wait for, so even a zero timeout succeeds.
  EXPECT_TRUE(service->waitForCompletionOfAllFetchersWithTimeout(0));
  service->fetcherWithURLString(server.url("/ok"))
      ->beginFetchWithCompletionHandler([this](const auto&, const auto&) { ++finished; });
  EXPECT_TRUE(service->waitForCompletionOfAllFetchersWithTimeout(10));
  EXPECT_EQ(finished, 1);
  start("127.0.0.1");
  EXPECT_FALSE(service->waitForCompletionOfAllFetchersWithTimeout(0.01));
  service->stopAllFetchers();
}

TEST_F(VXTHTTPFetcherServiceTest, SharesSettingsWithTheFetchersItMakes) {
  service->setUserAgent("agent/1");
  service->setTimeout(7);
  platform::UrlRequest withAgent(*platform::Url::parse("https://example.com/"));
  // A User-Agent already on the request is kept, while the service's timeout is applied to it all
  // the same.
  withAgent.setValueForHeader("User-Agent", "mine");
  const auto kept = service->fetcherWithRequest(withAgent);
  EXPECT_EQ(kept->mutableRequest()->valueForHeader("User-Agent"), "mine");
  EXPECT_EQ(kept->mutableRequest()->timeout(), 7);
  const auto given = service->fetcherWithURLString("https://example.com/");
  EXPECT_EQ(given->mutableRequest()->valueForHeader("User-Agent"), "agent/1");
  EXPECT_EQ(given->cookieStorageMethod(), kVXTHTTPFetcherCookieStorageMethodFetchHistory);
  EXPECT_EQ(given->cookieStorage(), service->fetchHistory()->cookieStorage());

  // Cookie storage comes from the history, so fetchers made without one have none.
  service->setFetchHistory(nullptr);
  EXPECT_EQ(service->fetcherWithURLString("https://example.com/")->cookieStorage(), nullptr);
}

}  // namespace
