// 10 hosts x 100 concurrent fetches of a small body from the test server: through a fetcher
// service (10 running per host) and through plain URL connections all started at once (target:
// the service at most 1.3 times the plain time).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"
#include "tests/fixtures/TestHttpServer.h"
#include "toolbox/VXTHTTPFetcherService.h"

namespace {

constexpr int kHosts = 10;
constexpr int kFetchesPerHost = 100;
// Also the length BM_FetcherService expects: a body of any other size counts as a failed fetch
// there.
constexpr size_t kBodySize = 256;

// Started on the first call and kept until the process exits, so both benchmarks fetch from the
// same ten servers.
std::vector<std::unique_ptr<kbtest::TestHttpServer>>& servers() {
  static auto instances = [] {
    std::vector<std::unique_ptr<kbtest::TestHttpServer>> made;
    for (int host = 1; host <= kHosts; ++host) {
      made.push_back(std::make_unique<kbtest::TestHttpServer>(
          kbtest::TestHttpServer::Transport::kPlain, "127.0.0." + std::to_string(host)));
      made.back()->route("GET", "/small",
                         kbtest::TestHttpServer::Reply::text(200, std::string(kBodySize, 's')));
    }
    return made;
  }();
  return instances;
}

// One instance is the delegate of all the connections of an iteration. A failure raises done as
// well as failed, so done still reaches the full count when connections fail.
class Counter : public platform::UrlConnectionDelegate {
 public:
  int done = 0;
  int failed = 0;
  void didFinishLoading(platform::UrlConnection&) override { ++done; }
  void didFailWithError(platform::UrlConnection&, const platform::Error&) override {
    ++done;
    ++failed;
  }
};

void BM_FetcherService(benchmark::State& state) {
  auto service = VXTHTTPFetcherService::create();
  // The servers speak plain HTTP on loopback addresses, so both have to be allowed before the
  // first fetch.
  service->setAllowLocalhostRequest(true);
  service->setAllowedInsecureSchemes({"http"});
  service->setFetchHistory(nullptr);
  for (auto _ : state) {
    int done = 0, failed = 0;
    for (const auto& server : servers())
      for (int i = 0; i < kFetchesPerHost; ++i)
        service->fetcherWithURLString(server->url("/small"))
            ->beginFetchWithCompletionHandler([&](const auto& data, const auto& error) {
              ++done;
              if (error || !data || data->size() != kBodySize) ++failed;
            });
    // Ends at 10 x 100 = 1000 completions, failed ones included, or at the limit of 60; the check
    // after it tells the two apart.
    platform::RunLoop::main().runUntil([&] { return done == kHosts * kFetchesPerHost; }, 60);
    if (failed || done != kHosts * kFetchesPerHost) state.SkipWithError("fetches failed");
  }
}
BENCHMARK(BM_FetcherService)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PlainUrlConnections(benchmark::State& state) {
  for (auto _ : state) {
    // A new counter for each iteration, so that the wait below starts from zero.
    auto counter = std::make_shared<Counter>();
    // Holds a reference to each connection until the wait is over.
    std::vector<std::shared_ptr<platform::UrlConnection>> connections;
    for (const auto& server : servers())
      for (int i = 0; i < kFetchesPerHost; ++i) {
        connections.push_back(platform::UrlConnection::create(
            platform::UrlRequest(*platform::Url::parse(server->url("/small"))), counter));
        connections.back()->start();
      }
    platform::RunLoop::main().runUntil([&] { return counter->done == kHosts * kFetchesPerHost; },
                                       60);
    if (counter->failed || counter->done != kHosts * kFetchesPerHost)
      state.SkipWithError("fetches failed");
  }
}
// Five iterations of 1000 fetches, as for the service, so both means rest on the same amount of
// work.
BENCHMARK(BM_PlainUrlConnections)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
