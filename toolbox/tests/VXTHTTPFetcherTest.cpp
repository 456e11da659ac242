#include "toolbox/VXTHTTPFetcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/TestHttpServer.h"
#include "toolbox/VXTHTTPFetchHistory.h"

namespace {

using fixtures::TestHttpServer;
using platform::Error;
using platform::RunLoop;
using platform::Url;
using platform::UrlRequest;
using Reply = TestHttpServer::Reply;
using Data = VXTHTTPFetcher::Data;

struct Outcome {
  bool done = false;
  std::optional<Data> data;
  std::optional<Error> error;
  std::string body() const { return data ? std::string(data->begin(), data->end()) : ""; }
};

// Signs with "Bearer token-<n>", n counting refreshes.
class FakeAuthorizer : public VXTFetcherAuthorizationProtocol {
 public:
  int refreshes = 0;
  int stops = 0;
  void authorizeRequest(const std::shared_ptr<UrlRequest>& request, DidFinish didFinish) override {
    request->setValueForHeader("Authorization", "Bearer token-" + std::to_string(refreshes));
    RunLoop::current().post(
        [this, request, didFinish] { didFinish(*this, request, std::nullopt); });
  }
  void stopAuthorization() override {}
  void stopAuthorizationForRequest(const std::shared_ptr<UrlRequest>&) override { ++stops; }
  bool isAuthorizingRequest(const std::shared_ptr<UrlRequest>&) const override { return false; }
  bool isAuthorizedRequest(const UrlRequest& request) const override {
    return !request.valueForHeader("Authorization").value_or("").empty();
  }
  std::optional<std::string> userEmail() const override { return "user@example.com"; }
  std::optional<bool> primeForRefresh() override {
    ++refreshes;
    return true;
  }
};

class VXTHTTPFetcherTest : public ::testing::Test {
 protected:
  std::shared_ptr<VXTHTTPFetcher> fetcherFor(const std::string& path) {
    auto fetcher = VXTHTTPFetcher::fetcherWithURLString(server.url(path));
    fetcher->setAllowLocalhostRequest(true);
    fetcher->setCookieStorageMethod(kVXTHTTPFetcherCookieStorageMethodNone);
    return fetcher;
  }
  std::shared_ptr<Outcome> begin(const std::shared_ptr<VXTHTTPFetcher>& fetcher) {
    auto outcome = std::make_shared<Outcome>();
    fetcher->beginFetchWithCompletionHandler(
        [outcome](const std::optional<Data>& data, const std::optional<Error>& error) {
          outcome->done = true;
          outcome->data = data;
          outcome->error = error;
        });
    return outcome;
  }
  std::shared_ptr<Outcome> run(const std::shared_ptr<VXTHTTPFetcher>& fetcher) {
    auto outcome = begin(fetcher);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome->done; }, 10));
    return outcome;
  }

  TestHttpServer server;
};

TEST_F(VXTHTTPFetcherTest, SchemePolicy) {
  struct Case {
    const char* url;
    std::vector<std::string> allowed;
    bool allowLocalhost;
    bool begins;
  };
  const Case cases[] = {
      {"http://example.invalid/", {}, false, false},
      {"http://example.invalid/", {"HTTP"}, false, true},
      {"http://127.0.0.1/", {"http"}, false, false},
      {"http://localhost/", {}, true, true},
      {"https://localhost/", {}, false, true},
  };
  for (const auto& c : cases) {
    auto fetcher = VXTHTTPFetcher::fetcherWithURLString(c.url);
    fetcher->setAllowedInsecureSchemes(c.allowed);
    fetcher->setAllowLocalhostRequest(c.allowLocalhost);
    auto outcome = begin(fetcher);
    RunLoop::main().runReady();
    fetcher->stopFetching();
    const bool refused = outcome->done && outcome->error && outcome->error->code() == -1 &&
                         outcome->error->domain() == kVXTHTTPFetcherErrorDomain;
    EXPECT_EQ(!refused, c.begins) << c.url;
  }
}

TEST_F(VXTHTTPFetcherTest, FetchesWithPostDataAsPostAndReportsStatusErrors) {
  server.route("POST", "/echo", [](const TestHttpServer::Request& r) {
    return Reply::text(200, r.method + ":" + r.body);
  });
  auto fetcher = fetcherFor("/echo");
  fetcher->setPostData(Data{'h', 'i'});
  int started = 0, stopped = 0;
  auto startToken = platform::NotificationCenter::defaultCenter().addObserver(
      kVXTHTTPFetcherStartedNotification, fetcher.get(), [&](const auto&) { ++started; });
  auto stopToken = platform::NotificationCenter::defaultCenter().addObserver(
      kVXTHTTPFetcherStoppedNotification, fetcher.get(), [&](const auto&) { ++stopped; });
  auto outcome = run(fetcher);
  EXPECT_EQ(outcome->body(), "POST:hi");
  EXPECT_EQ(fetcher->statusCode(), 200);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(fetcher->isFetching());

  auto missing = run(fetcherFor("/missing"));
  ASSERT_TRUE(missing->error);
  EXPECT_EQ(missing->error->domain(), kVXTHTTPFetcherStatusDomain);
  EXPECT_EQ(missing->error->code(), 404);
  EXPECT_TRUE(missing->error->userInfoValue<Data>(kVXTHTTPFetcherStatusDataKey));
}

TEST_F(VXTHTTPFetcherTest, RetryBacksOffOnTheClockUntilTheMaximum) {
  platform::ScopedManualClock clock;
  server.route("GET", "/busy", Reply::text(503, "busy"));
  auto fetcher = fetcherFor("/busy");
  fetcher->setRetryEnabled(true);
  fetcher->setMinRetryInterval(1.5);
  fetcher->setMaxRetryInterval(15);
  int delays = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kVXTHTTPFetcherRetryDelayStartedNotification, fetcher.get(), [&](const auto&) { ++delays; });
  auto outcome = begin(fetcher);
  for (const double interval : {1.5, 3.0, 6.0, 12.0}) {
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return fetcher->isRetryTimerArmed(); }, 10));
    const size_t before = server.requestCount();
    RunLoop::main().runFor(interval - 0.01);
    EXPECT_EQ(server.requestCount(), before) << interval;
    RunLoop::main().runFor(0.01);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() > before; }, 10));
  }
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome->done; }, 10));
  EXPECT_EQ(delays, 4);
  EXPECT_EQ(fetcher->retryCount(), 4u);
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->code(), 503);
  EXPECT_EQ(server.requestCount(), 5u);
}

TEST_F(VXTHTTPFetcherTest, RetryBlockDecidesAndTotalTimeLimits) {
  platform::ScopedManualClock clock;
  server.route("GET", "/gone", Reply::text(404, "no"));
  auto fetcher = fetcherFor("/gone");
  fetcher->setRetryEnabled(true);
  fetcher->setMinRetryInterval(1);
  int asked = 0;
  fetcher->setRetryBlock([&](bool suggestion, const Error& error) {
    EXPECT_FALSE(suggestion);
    EXPECT_EQ(error.code(), 404);
    // Asked without the fetcher's lock held: the fetcher may be used from here.
    EXPECT_EQ(fetcher->statusCode(), 404);
    EXPECT_EQ(fetcher->retryCount(), 0u);
    ++asked;
    return true;
  });
  auto outcome = begin(fetcher);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return fetcher->isRetryTimerArmed(); }, 10));
  clock->advance(200);  // the wait passes, and with it 3 x the 60 s maximum
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome->done; }, 10));
  EXPECT_EQ(asked, 1);  // the second failure is past the limit: no one is asked
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(outcome->error->code(), 404);
}

TEST_F(VXTHTTPFetcherTest, UnauthorizedIsRetriedOnceAfterARefresh) {
  server.route("GET", "/secret", [](const TestHttpServer::Request& r) {
    return r.header("Authorization") == "Bearer token-1" ? Reply::text(200, "ok")
                                                         : Reply::text(401, "no");
  });
  auto authorizer = std::make_shared<FakeAuthorizer>();
  auto fetcher = fetcherFor("/secret");
  fetcher->setAuthorizer(authorizer);
  auto outcome = run(fetcher);
  EXPECT_EQ(outcome->body(), "ok");
  EXPECT_EQ(authorizer->refreshes, 1);
  EXPECT_EQ(server.requestCount(), 2u);

  server.route("GET", "/never", Reply::text(401, "no"));
  auto denied = fetcherFor("/never");
  denied->setAuthorizer(authorizer);
  auto failed = run(denied);
  ASSERT_TRUE(failed->error);
  EXPECT_EQ(failed->error->code(), 401);
  EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(VXTHTTPFetcherTest, NotModifiedIsAnsweredFromTheETagCache) {
  server.route("GET", "/tagged", [](const TestHttpServer::Request& r) {
    if (r.header("If-None-Match") == "\"v1\"") return Reply::text(304, "");
    Reply reply = Reply::text(200, "body-v1");
    reply.headers.emplace_back("ETag", "\"v1\"");
    return reply;
  });
  auto history = std::make_shared<VXTHTTPFetchHistory>();
  for (const bool cacheBodies : {true, false}) {
    history->setShouldCacheETaggedData(cacheBodies);
    history->setShouldRememberETags(true);
    history->clearETaggedDataCache();
    auto first = fetcherFor("/tagged");
    first->setFetchHistory(history);
    EXPECT_EQ(run(first)->body(), "body-v1");
    auto second = fetcherFor("/tagged");
    second->setFetchHistory(history);
    auto outcome = run(second);
    if (cacheBodies) {
      EXPECT_EQ(outcome->body(), "body-v1");
      EXPECT_FALSE(outcome->error);
    } else {
      ASSERT_TRUE(outcome->error);
      EXPECT_EQ(outcome->error->code(), 304);
    }
  }
}

TEST_F(VXTHTTPFetcherTest, CookiesTravelAcrossRequestsAndRedirectsButNotToOtherHosts) {
  TestHttpServer other;
  other.route("GET", "/land", Reply::text(200, "landed"));
  server.route("GET", "/login", [](const TestHttpServer::Request&) {
    Reply reply = Reply::text(200, "in");
    reply.headers.emplace_back("Set-Cookie", "session=s1; Path=/");
    return reply;
  });
  server.route("GET", "/hop", [&](const TestHttpServer::Request&) {
    Reply reply = Reply::redirect(302, "/here");
    reply.headers.emplace_back("Set-Cookie", "hop=h1; Path=/");
    return reply;
  });
  server.route("GET", "/here", Reply::text(200, "here"));
  const std::string away = "http://localhost:" + std::to_string(other.port()) + "/land";
  server.route("GET", "/away", Reply::redirect(302, away));

  auto history = std::make_shared<VXTHTTPFetchHistory>();
  auto make = [&](const std::string& path) {
    auto fetcher = fetcherFor(path);
    fetcher->setFetchHistory(history);
    return fetcher;
  };
  run(make("/login"));
  EXPECT_EQ(run(make("/hop"))->body(), "here");
  auto away_fetcher = make("/away");
  away_fetcher->mutableRequest()->setValueForHeader("Authorization", "Bearer secret");
  EXPECT_EQ(run(away_fetcher)->body(), "landed");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].header("Cookie"), "session=s1");
  EXPECT_EQ(requests[2].header("Cookie"), "session=s1; hop=h1");
  EXPECT_EQ(requests[3].header("Authorization"), "Bearer secret");
  const auto landed = other.requests();
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_FALSE(landed[0].header("Cookie"));
  EXPECT_FALSE(landed[0].header("Authorization"));
}

TEST_F(VXTHTTPFetcherTest, DownloadsIntoAFileAndStartsAfreshOnRetry) {
  platform::ScopedManualClock clock;
  int attempts = 0;
  server.route("GET", "/file", [&](const TestHttpServer::Request&) {
    return ++attempts == 1 ? Reply::text(503, "first attempt's long error body")
                           : Reply::text(200, "final");
  });
  const auto target =
      std::filesystem::temp_directory_path() / ("vxt_download_" + std::to_string(::getpid()));
  auto fetcher = fetcherFor("/file");
  fetcher->setDownloadPath(target.string());
  fetcher->setRetryEnabled(true);
  fetcher->setMinRetryInterval(1);
  auto outcome = begin(fetcher);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return fetcher->isRetryTimerArmed(); }, 10));
  RunLoop::main().runFor(1.001);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome->done; }, 10));
  EXPECT_FALSE(outcome->error);
  EXPECT_FALSE(outcome->data);
  EXPECT_EQ(fetcher->downloadedLength(), 5u);
  std::ifstream in(target);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "final");
  EXPECT_FALSE(fetcher->temporaryDownloadPath());
  std::filesystem::remove(target);
}

TEST_F(VXTHTTPFetcherTest, CallbacksRunOnTheDelegateQueue) {
  server.route("GET", "/ok", Reply::text(200, "queued"));
  const auto queue = platform::DispatchQueue::createSerial("test.fetcher");
  auto fetcher = fetcherFor("/ok");
  fetcher->setDelegateQueue(queue);
  std::atomic<bool> done{false}, onQueue{false};
  fetcher->beginFetchWithCompletionHandler([&](const auto& data, const auto&) {
    onQueue = queue->isCurrent() && data && data->size() == 6;
    done = true;
  });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, 10));
  EXPECT_TRUE(onQueue);
}

TEST_F(VXTHTTPFetcherTest, AWaitOffTheMainThreadSeesTheFetchEndOnItsQueue) {
  server.route("GET", "/ok", Reply::text(200, "queued"));
  const auto queue = platform::DispatchQueue::createSerial("test.fetcher.wait");
  auto fetcher = fetcherFor("/ok");
  fetcher->setDelegateQueue(queue);
  std::atomic<bool> handled{false};
  fetcher->beginFetchWithCompletionHandler([&](const auto&, const auto&) {
    EXPECT_TRUE(fetcher->downloadedData());  // called back without the lock held
    handled = true;
  });
  bool finished = false;
  std::thread([&] { finished = fetcher->waitForCompletionWithTimeout(10); }).join();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(handled);
}

// Runs a thousand times faster than real time and is no manual clock, so time-outs follow it.
class FastClock final : public platform::Clock {
 public:
  double now() const override { return 1798761600.0 + uptime(); }
  double uptime() const override {
    using namespace std::chrono;
    return 1000 * duration<double>(steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST(VXTHTTPFetcherWaitTest, WaitsMeasureTheirTimeOutOnTheRunLoopsClock) {
  const auto previous = platform::Clock::shared();
  platform::Clock::setShared(std::make_shared<FastClock>());
  // 300 s on the shared clock; on any other clock these would outlast the test's time limit.
  const bool onMain = VXTHTTPFetcher::waitInSlices(300, [] { return false; });
  bool offMain = true;
  std::thread([&] { offMain = VXTHTTPFetcher::waitInSlices(300, [] { return false; }); }).join();
  platform::Clock::setShared(previous);
  EXPECT_FALSE(onMain);
  EXPECT_FALSE(offMain);
}

TEST_F(VXTHTTPFetcherTest, StopDuringTheRetryWaitCancelsTheRetry) {
  platform::ScopedManualClock clock;
  server.route("GET", "/busy", Reply::text(503, "busy"));
  auto fetcher = fetcherFor("/busy");
  fetcher->setRetryEnabled(true);
  auto outcome = begin(fetcher);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return fetcher->isRetryTimerArmed(); }, 10));
  EXPECT_TRUE(fetcher->isFetching());
  fetcher->stopFetching();
  RunLoop::main().runFor(5);
  EXPECT_FALSE(fetcher->isFetching());
  EXPECT_FALSE(outcome->done);
  EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
