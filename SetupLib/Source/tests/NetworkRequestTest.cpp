/*
 * Sends requests to local HTTP servers and checks both what goes over the wire and what the
 * delegate is told. Most tests configure a set-up request, execute it, run the loop until the
 * recorder holds an event, and then compare that event with the requests the server saw. Events
 * read "complete", "cancelled" or "fail" with the error code, and the cause sits in the underlying
 * error. A few tests use the lower-level HTTP exchange directly, where its headers, buffer or
 * start rules matter. The recorder is shared within a test, so its events are cleared before a
 * request is repeated or else counted.
 */
#include "SetupLib/Source/NetworkRequest.h"

#include <gtest/gtest.h>

#include "SetupLib/Source/NetworkRequestError.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/SetupRequest.h"
#include "SetupLib/Source/UploadLogNetworkRequest.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "platform/core/Clock.h"
#include "platform/net/UrlError.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"

namespace {

using fixtures::TestHttpServer;
using platform::RunLoop;
using Reply = TestHttpServer::Reply;

// A set-up call whose path, method, body, time-out and cap the test chooses.
class TestSetupRequest : public SetupRequest {
 public:
  using NetworkRequest::addRequestHeaders;
  using SetupRequest::SetupRequest;

  // Reads the fields on each call, so a test can change them and execute the same object again.
  // Setting a body is what turns the call into a POST.
  void execute() override {
    if (body)
      performSetupPost(path, body, timeout, cap);
    else
      performSetupGet(path, timeout, cap);
  }

  std::string path = "scan_results";
  std::optional<MimeData> body;
  double timeout = 10;
  int32_t cap = kDefaultMaxResponseSize;
  std::optional<platform::Url> finalURL;
  std::optional<MimeData> data;

 protected:
  // Records the reply before the base class judges it, so data and finalURL are filled even for a
  // reply that is then rejected. The base class's result is passed on unchanged.
  long processResponse(int status, const platform::Url& url, const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& reply) override {
    finalURL = url;
    data = reply;
    return SetupRequest::processResponse(status, url, headers, reply);
  }
};

class NetworkRequestTest : public FakeSetupDeviceTest {
 protected:
  std::shared_ptr<TestSetupRequest> makeRequest() {
    auto request = std::make_shared<TestSetupRequest>("Kestrelbox/1.0", device);
    request->setDelegate(recorder);
    return request;
  }
  // Initialised while the fixture is being constructed, before SetUp() runs, so it relies on the
  // base class having its device and recorder ready by then.
  std::shared_ptr<TestSetupRequest> request = makeRequest();
};

TEST_F(NetworkRequestTest, GetGoesToTheDevicesSetupPathWithTheLibraryHeaders) {
  // Pins an English locale, so the check that no Accept-Language is sent does not depend on the
  // machine running the test.
  ScopedLocaleEnvironment english(nullptr, nullptr, "en_US.UTF-8");
  server.route("GET", "/setup/scan_results", Reply::text(200, "[]", "application/json"));
  request->path = "scan_results";
  request->execute();
  ASSERT_TRUE(runUntilEvents());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"complete"});
  ASSERT_EQ(server.requestCount(), 1u);
  const auto sent = server.requests()[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.target, "/setup/scan_results");
  EXPECT_EQ(sent.header("Origin"), "https://www.veltra.com");
  EXPECT_EQ(sent.header("User-Agent"), "Kestrelbox/1.0");
  EXPECT_EQ(sent.header("Accept-Language"), std::nullopt);
  // The server's own address is used with the fixed set-up port 8008; the request adds its path
  // after "/setup".
  EXPECT_EQ(request->setupURL()->absoluteString(), "http://" + server.address() + ":8008/setup");
  EXPECT_EQ(request->data->textData(), "[]");
  EXPECT_EQ(request->data->type(), "application/json");
}

TEST_F(NetworkRequestTest, OriginAndUserAgentComeFromTheMainBundle) {
  EXPECT_EQ(NetworkRequest::origin(), "https://www.veltra.com");
  // This is the string the library builds by itself; the other tests hand "Kestrelbox/1.0" to the
  // constructor and see exactly that sent.
  EXPECT_EQ(NetworkRequest::buildUserAgentString(), "com.veltra.Kestrelbox/1.0");
}

TEST_F(NetworkRequestTest, PostSendsTheBodyWhoseTypeWinsOverAStoredContentType) {
  server.route("POST", "/setup/set_sorvik_info", Reply::text(200, "", "application/json"));
  request->path = "set_sorvik_info";
  request->body = MimeData::mimeDataWithJSONObject({{"name", "Den"}});
  request->execute();
  ASSERT_TRUE(runUntilEvents());
  const auto sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body, R"({"name":"Den"})");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");

  // The same rule on the exchange itself, with a "Content-Type" stored first.
  auto exchange = std::make_shared<SimpleHTTPRequest>();
  exchange->setValueForHTTPHeaderField("text/plain", "Content-Type");
  exchange->startPostRequest(*platform::Url::parse(server.url("/setup/set_sorvik_info")),
                             MimeData::withTextData("{}", "application/json"));
  // The count is 2 because the set-up POST above was already the first request to this server.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 2; }, 10));
  EXPECT_EQ(server.requests().at(1).header("Content-Type"), "application/json");
}

TEST_F(NetworkRequestTest, AcceptLanguageAsksForTraditionalChineseOnly) {
  // A traditional script or the regions TW and HK give "zh-TW". An explicit script outranks the
  // region, so zh_Hans_HK sends nothing, and neither does plain "zh".
  const struct {
    const char* language;
    std::optional<std::string> header;
  } cases[] = {
      {"zh_Hant_TW", "zh-TW"}, {"zh_HK", "zh-TW"},           {"zh_TW", "zh-TW"},
      {"zh-Hant", "zh-TW"},    {"zh_Hans_HK", std::nullopt}, {"zh", std::nullopt},
      {"en_US", std::nullopt}, {"zh_CN", std::nullopt},
  };
  for (const auto& c : cases) {
    // Lives for one iteration, so each language is tried without the previous one's setting.
    ScopedLocaleEnvironment environment(c.language, nullptr, nullptr);
    SimpleHTTPRequest exchange;
    // Fills the headers of an exchange that is never started, so no network traffic is needed.
    request->addRequestHeaders(exchange);
    EXPECT_EQ(exchange.requestHeaders().value("Accept-Language"), c.header) << c.language;
  }
}

TEST_F(NetworkRequestTest, ReplyCapKeepsExactlyTheCapAndFailsWithTheTooLargeCause) {
  // The boundary is inclusive: 16384 bytes pass a cap of 16384 and 16385 fail. A cap of -1 means
  // no limit, while 0 is a real cap that admits only an empty body.
  const struct {
    int32_t cap;
    size_t size;
    bool fits;
  } cases[] = {
      {16384, 20000, false}, {16384, 16385, false}, {16384, 16384, true},
      {-1, 100000, true},    {0, 1, false},         {0, 0, true},
  };
  for (const auto& c : cases) {
    server.route("GET", "/setup/big", Reply::text(200, std::string(c.size, 'x')));
    auto exchange = makeRequest();
    exchange->path = "big";
    exchange->cap = c.cap;
    // Without this, the wait below would end at once on the event left by the previous case.
    recorder->events.clear();
    exchange->execute();
    ASSERT_TRUE(runUntilEvents());
    if (c.fits) {
      EXPECT_EQ(recorder->events, std::vector<std::string>{"complete"}) << c.size;
      EXPECT_EQ(exchange->data->data()->size(), c.size);
      continue;
    }
    // An oversized reply is reported as code 2, the same as a connection failure; only the
    // underlying error tells them apart.
    EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 2"}) << c.size;
    const auto cause = recorder->error->underlyingError();
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->domain(), PlixSetupError::kDomain);
    EXPECT_EQ(cause->code(), PlixSetupError::kHTTPResponseTooLarge);
  }
}

TEST_F(NetworkRequestTest, TheTruncatedBufferHoldsExactlyTheCap) {
  // Sees the exchange's buffer at the moment it fails.
  struct Listener : SimpleHTTPRequestDelegate {
    void httpRequest(SimpleHTTPRequest&, int, const platform::Url&, const platform::HttpHeaders&,
                     const std::optional<MimeData>&) override {}
    void httpRequest(SimpleHTTPRequest& exchange, const platform::Error& e) override {
      kept = exchange.responseData()->size();
      error = e;
    }
    std::optional<size_t> kept;
    std::optional<platform::Error> error;
  };
  Reply reply = Reply::text(200, std::string(20000, 'x'));
  // Five writes make 15000 bytes and six make 18000, so 1384 bytes of the sixth must be kept to
  // reach 16384.
  reply.writeSize = 3000;  // the cap falls inside a chunk
  server.route("GET", "/big", reply);
  const auto listener = std::make_shared<Listener>();
  auto exchange = std::make_shared<SimpleHTTPRequest>();
  exchange->setDelegate(listener);
  // Set before the start; the body is 3616 bytes longer than this.
  exchange->setMaxResponseSize(16384);
  exchange->startGetRequest(*platform::Url::parse(server.url("/big")));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->error.has_value(); }, 10));
  EXPECT_EQ(listener->kept, 16384u);
  EXPECT_TRUE(exchange->truncated());
  EXPECT_EQ(listener->error->code(), PlixSetupError::kHTTPResponseTooLarge);
}

TEST_F(NetworkRequestTest, AReplyPastTheCapStopsTheTransferAndFailsAtOnce) {
  platform::ScopedManualClock clock;  // no time-out can end the exchange instead
  Reply stalls = Reply::text(200, std::string(100000, 'x'));
  stalls.writeSize = 4096;
  // The server sends 20000 of the announced 100000 bytes and then goes quiet. The request keeps
  // its default cap, which must lie below 20000 for the failure to come from the size and not from
  // waiting.
  stalls.cutAfterBodyBytes = 20000;
  stalls.cut = Reply::Cut::kStall;
  server.route("GET", "/setup/endless", stalls);
  request->path = "endless";
  request->execute();
  ASSERT_TRUE(runUntilEvents());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 2"});
  const auto cause = recorder->error->underlyingError();
  ASSERT_TRUE(cause);
  EXPECT_EQ(cause->domain(), PlixSetupError::kDomain);
  EXPECT_EQ(cause->code(), PlixSetupError::kHTTPResponseTooLarge);
}

TEST_F(NetworkRequestTest, ARedirectToAnotherHostOrPortFailsWithoutBeingFollowed) {
  // Same port as the real device but a server of its own, so the host is what differs.
  TestHttpServer otherHost(TestHttpServer::Transport::kPlain, SetupRequest::kSetupPort);
  // Same address as the real device, so only the port differs.
  TestHttpServer otherPort(TestHttpServer::Transport::kPlain, server.address());
  for (TestHttpServer* elsewhere : {&otherHost, &otherPort}) {
    SCOPED_TRACE(elsewhere->url("/setup/new"));
    elsewhere->route("GET", "/setup/new", Reply::text(200, "{}", "application/json"));
    // Registered again in each round, so the old path points at the server under test in that
    // round.
    server.route("GET", "/setup/old", Reply::redirect(302, elsewhere->url("/setup/new")));
    request->path = "old";
    recorder->events.clear();
    request->execute();
    ASSERT_TRUE(runUntilEvents());
    // The failure alone would not show that the redirect was ignored; the other server must also
    // have seen nothing.
    EXPECT_EQ(elsewhere->requestCount(), 0u);
    ASSERT_EQ(recorder->events, std::vector<std::string>{"fail 2"});
    // A refused redirect counts as a bad server response, wrapped in code 2.
    EXPECT_EQ(recorder->error->underlyingError()->code(), platform::UrlError::kBadServerResponse);
  }
}

TEST(UploadLogNetworkRequestTest, TheUploadFollowsTheLoggingServiceElsewhere) {
  TestHttpServer moved;
  TestHttpServer service;
  // Status 307 keeps the method and body, so the second server must receive a POST, the only
  // method it has a route for. Unlike a set-up request, the upload may move to another server.
  moved.route("POST", "/log", Reply::redirect(307, service.url("/log")));
  service.route("POST", "/log", Reply::text(200, ""));
  const auto upload = std::make_shared<UploadLogNetworkRequest>(
      *platform::Url::parse(moved.url("/log")), "Kestrelbox/1.0", plxl::PLXLKestrelboxExtension());
  const auto recorder = std::make_shared<RequestRecorder>();
  upload->setDelegate(recorder);
  upload->execute();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !recorder->events.empty(); }, 10));
  EXPECT_EQ(recorder->events, std::vector<std::string>{"complete"});
  EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(NetworkRequestTest, RedirectIsReportedAsTheFinalURL) {
  server.route("GET", "/setup/old", Reply::redirect(302, server.url("/setup/new")));
  server.route("GET", "/setup/new", Reply::text(200, "{}", "application/json"));
  request->path = "old";
  request->execute();
  ASSERT_TRUE(runUntilEvents());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"complete"});
  EXPECT_EQ(request->finalURL->absoluteString(), server.url("/setup/new"));
  // The exchange keeps the URL it was started with, so the redirect target is available only
  // through the URL passed to processResponse().
  EXPECT_EQ(request->httpRequest()->url()->absoluteString(), server.url("/setup/old"));
}

TEST_F(NetworkRequestTest, AReplyWithoutTypeIsOctetStreamAndNon200FailsWithCode4) {
  Reply untyped;
  untyped.body = "raw";
  server.route("GET", "/setup/raw", untyped);
  request->path = "raw";
  request->execute();
  ASSERT_TRUE(runUntilEvents());
  EXPECT_EQ(request->data->type(), "application/octet-stream");

  // No route exists for this path, so the server's answer is not a 200.
  request->path = "missing";
  request->execute();
  // Waits for a second event because the first request's "complete" was not cleared.
  ASSERT_TRUE(runUntilEvents(2));
  EXPECT_EQ(recorder->events.back(), "fail 4");
  EXPECT_EQ(recorder->error->domain(), NetworkRequestError::kDomain);
  // The HTTP exchange itself worked and only the status was unacceptable, so there is no
  // lower-level cause to attach.
  EXPECT_FALSE(recorder->error->underlyingError());
}

TEST_F(NetworkRequestTest, ASilentDeviceTimesOutWithCode3OnTheRequestsTimeout) {
  platform::ScopedManualClock clock;
  Reply silent;
  silent.silent = true;
  server.route("GET", "/setup/slow", silent);
  request->path = "slow";
  request->timeout = 7;
  request->execute();
  // Lets the request reach the server before the clock is moved, so the time-out is that of a
  // request already waiting for its reply.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 5));
  // 6.9 seconds must pass without an event, and the next 0.2 cross the chosen limit of 7.
  RunLoop::main().runFor(6.9);
  EXPECT_TRUE(recorder->events.empty());
  RunLoop::main().runFor(0.2);
  ASSERT_EQ(recorder->events, std::vector<std::string>{"fail 3"});
  EXPECT_EQ(recorder->error->underlyingError()->code(), platform::UrlError::kTimedOut);
  EXPECT_EQ(request->httpRequest(), nullptr);  // released after a failure
}

TEST_F(NetworkRequestTest, AConnectionFailureIsCode2WithTheCause) {
  fixtures::TestHttpServer other;  // nothing listens on the set-up port of its address
  // If the second server shares the first one's address, the set-up port there would answer after
  // all, so another loopback address is used instead.
  device->setIPAddress(other.address() == server.address() ? "127.0.0.2" : other.address());
  request->execute();
  ASSERT_TRUE(runUntilEvents());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 2"});
  EXPECT_EQ(recorder->error->underlyingError()->domain(), platform::UrlError::kDomain);
}

TEST_F(NetworkRequestTest, AnAddressThatIsNoIPv4LiteralMakesNoURLAndFailsLater) {
  for (const char* address : {"evil.example", "1.2.3.4@evil", "1.2.3.4/x", "::1", ""}) {
    device->setIPAddress(std::string(address));
    EXPECT_FALSE(request->setupURL()) << address;
    recorder->events.clear();
    request->execute();
    EXPECT_TRUE(recorder->events.empty());  // never from inside execute()
    // The failure arrives through the run loop, so callers get the same order of events as with a
    // real network error.
    ASSERT_TRUE(runUntilEvents());
    EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 2"});
    EXPECT_EQ(recorder->error->underlyingError()->code(), platform::UrlError::kUnsupportedUrl);
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NetworkRequestTest, CancelTellsOnlyTheCancelCall) {
  Reply silent;
  // The server never answers, so the exchange is still open when cancel() is called.
  silent.silent = true;
  server.route("GET", "/setup/scan_results", silent);
  request->execute();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 5));
  request->cancel();
  // The condition is never true; the call just runs the loop for 0.3 seconds so that a stray
  // second event would have time to arrive.
  RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(recorder->events, std::vector<std::string>{"cancelled"});
}

TEST_F(NetworkRequestTest, ADestroyedRequestTellsNobody) {
  Reply slow = Reply::text(200, "{}", "application/json");
  slow.delayMs = 50;
  server.route("GET", "/setup/scan_results", slow);
  request->execute();
  // Drops the fixture's reference while the reply is still at least 50 ms away. The loop then runs
  // for 200 ms, long enough for that reply to come in.
  request.reset();
  RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(recorder->events.empty());
}

TEST(SimpleHTTPRequestDeathTest, HeadersCannotChangeAfterStarting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The server is created inside the statement because the statement runs in the child process.
  EXPECT_DEATH(
      {
        TestHttpServer server;
        auto exchange = std::make_shared<SimpleHTTPRequest>();
        exchange->startGetRequest(*platform::Url::parse(server.url("/")));
        exchange->setValueForHTTPHeaderField("x", "X-Late");
      },
      "Must not call setValue:forHTTPHeaderField: after starting the request");
}

}  // namespace
