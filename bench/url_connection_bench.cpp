// 1,000 sequential GETs of a 1 KiB body from the test server: through UrlConnection, and
// through a bare libcurl easy handle for comparison (target: at most 1.2 times its time).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"
#include "tests/fixtures/TestHttpServer.h"

namespace {

// Passed to Iterations() by both benchmarks, so each sends the same number of requests and the
// library does not choose the count itself.
constexpr int kRequests = 1000;

// The server starts on first use and is shared by both benchmarks. The second static runs its
// lambda once, so the route exists before any caller can ask for a URL.
kbtest::TestHttpServer& server() {
  static kbtest::TestHttpServer instance;
  static const bool routed = [] {
    instance.route("GET", "/kib", kbtest::TestHttpServer::Reply::text(200, std::string(1024, 'k')));
    return true;
  }();
  (void)routed;
  return instance;
}

// Counts the body bytes and records how the request ended. A failure sets done as well as failed,
// so the wait on done ends either way and the caller must check failed afterwards.
class Collector : public platform::UrlConnectionDelegate {
 public:
  size_t received = 0;
  bool done = false;
  bool failed = false;
  void didReceiveData(platform::UrlConnection&, std::span<const uint8_t> data) override {
    received += data.size();
  }
  void didFinishLoading(platform::UrlConnection&) override { done = true; }
  void didFailWithError(platform::UrlConnection&, const platform::Error&) override {
    done = failed = true;
  }
};

void BM_UrlConnectionGet(benchmark::State& state) {
  const auto url = *platform::Url::parse(server().url("/kib"));
  for (auto _ : state) {
    // A new collector for each request starts the byte count at zero and both flags at false.
    auto collector = std::make_shared<Collector>();
    auto connection = platform::UrlConnection::create(platform::UrlRequest(url), collector);
    connection->start();
    // Runs the main run loop until the collector is done; the last argument bounds the wait.
    platform::RunLoop::main().runUntil([&] { return collector->done; }, 10);
    if (collector->failed || collector->received != 1024) state.SkipWithError("GET failed");
  }
}
BENCHMARK(BM_UrlConnectionGet)->Iterations(kRequests)->Unit(benchmark::kMicrosecond);

// libcurl may deliver one body in several calls, so the data is appended. Returning any count
// other than the bytes offered would make libcurl abort the transfer.
size_t appendTo(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

void BM_BareCurlEasyGet(benchmark::State& state) {
  const auto url = server().url("/kib");
  // One handle serves all iterations, which lets libcurl reuse its connection where the server
  // keeps it open.
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendTo);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  for (auto _ : state) {
    // appendTo() only adds, so without this the second response would bring the size to 2048 and
    // fail the check.
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK || body.size() != 1024)
      state.SkipWithError("GET failed");
  }
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_BareCurlEasyGet)->Iterations(kRequests)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
