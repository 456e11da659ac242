/*
 * Runs UrlConnection against a local HTTP server and compares the delegate callbacks with an
 * expected list of events. Recorder is the delegate: it turns callbacks into text lines and flags
 * calls that come on the wrong thread or after the end. The fixture starts a connection and then
 * turns the main run loop until the recorder is done, since callbacks are delivered only while
 * that loop, or a delegate queue, is running. Tests that make several requests swap in a fresh
 * recorder before each one, so events do not mix.
 */
#include "platform/net/UrlConnection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlError.h"
#include "tests/fixtures/TestHttpServer.h"

namespace {

using kbtest::TestHttpServer;
using platform::Error;
using platform::RunLoop;
using platform::Url;
using platform::UrlAuthenticationChallenge;
using platform::UrlChallengeAnswer;
using platform::UrlConnection;
using platform::UrlCredential;
using platform::UrlError;
using platform::UrlRequest;
using platform::UrlResponse;
using Reply = TestHttpServer::Reply;

// Records every callback as a line ("response 200", "data", "finish", "fail -1001"), with
// consecutive data chunks folded into one "data" line.
class Recorder : public platform::UrlConnectionDelegate {
 public:
  std::vector<std::string> events;
  std::string body;
  int chunks = 0;
  int64_t sentTotal = 0;
  int64_t sentExpected = 0;
  std::optional<UrlResponse> response;
  std::optional<Error> error;
  bool done = false;
  bool wrongThread = false;
  bool afterEnd = false;
  // Taken when the recorder is constructed, so a recorder must be created on the thread whose run
  // loop will deliver its calls.
  std::thread::id thread = std::this_thread::get_id();
  std::shared_ptr<platform::DispatchQueue> queue;  // when set, calls must arrive on it instead

  std::function<std::optional<UrlRequest>(UrlRequest, const UrlResponse&)> onRedirect;
  std::function<UrlChallengeAnswer(const UrlAuthenticationChallenge&)> onChallenge;
  std::function<void(UrlConnection&)> onData;

  std::optional<UrlRequest> willSendRequest(UrlConnection&, UrlRequest request,
                                            const UrlResponse& redirect) override {
    // Only the path is noted, so a redirect to "/new?q=2" appears as "redirect 303 /new". The line
    // is built before the request is moved into the handler.
    note("redirect " + std::to_string(redirect.statusCode()) + " " + request.url().path());
    return onRedirect ? onRedirect(std::move(request), redirect) : std::optional(request);
  }
  UrlChallengeAnswer didReceiveAuthenticationChallenge(
      UrlConnection&, const UrlAuthenticationChallenge& challenge) override {
    note("challenge " + challenge.authenticationMethod + " " +
         std::to_string(challenge.previousFailureCount));
    // Without a handler the challenge gets default handling, which is what tests with a plain
    // Recorder rely on.
    return onChallenge ? onChallenge(challenge) : UrlChallengeAnswer::performDefaultHandling();
  }
  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override {
    note("response " + std::to_string(r.statusCode()));
    response = r;
  }
  void didReceiveData(UrlConnection& connection, std::span<const uint8_t> data) override {
    if (events.empty() || events.back() != "data") note("data");
    // note() is skipped for chunks folded into the previous "data" line, so the thread check has
    // to be made here as well.
    checkThread();
    ++chunks;
    body.append(data.begin(), data.end());
    if (onData) onData(connection);
  }
  void didSendBodyData(UrlConnection&, int64_t written, int64_t total, int64_t expected) override {
    checkThread();
    // Each report must continue from the last one: after a total of 100, a report of 50 written
    // must carry a total of 150.
    EXPECT_EQ(total, sentTotal + written);
    sentTotal = total;
    sentExpected = expected;
  }
  void didFinishLoading(UrlConnection&) override {
    note("finish");
    done = true;
  }
  void didFailWithError(UrlConnection&, const Error& e) override {
    note("fail " + std::to_string(e.code()));
    error = e;
    done = true;
  }

 private:
  // With a queue set, the call must be running on that queue, whichever thread serves it;
  // otherwise the thread must be the recorded one. The results are kept as flags and asserted
  // later. Because done is set only after note() has run, the callback that ends the connection
  // does not flag itself, but a second ending or late data does.
  void checkThread() {
    if (queue ? !queue->isCurrent() : std::this_thread::get_id() != thread) wrongThread = true;
    if (done) afterEnd = true;
  }
  void note(std::string line) {
    checkThread();
    events.push_back(std::move(line));
  }
};

class UrlConnectionTest : public ::testing::Test {
 protected:
  // The connection is created for the recorder in place at this moment, so a test must replace the
  // recorder before calling. Many tests drop the returned pointer and still expect all callbacks,
  // so a started connection has to keep itself alive until it ends or is cancelled.
  std::shared_ptr<UrlConnection> start(UrlRequest request) {
    auto connection = UrlConnection::create(std::move(request), recorder);
    connection->start();
    return connection;
  }
  std::shared_ptr<UrlConnection> get(const std::string& path, double timeout = 10) {
    return start(UrlRequest(*Url::parse(server.url(path)), timeout));
  }
  bool runUntilDone(double seconds = 10) {
    // The condition reads the recorder member afresh at each check. The result is false if the
    // time runs out first, so callers assert it before they look at the events.
    return RunLoop::main().runUntil([&] { return recorder->done; }, seconds);
  }
  void TearDown() override {
    // This dereferences the recorder, so a test must not leave it null. Tests that use a recorder
    // of their own check its flags themselves.
    EXPECT_FALSE(recorder->wrongThread);
    EXPECT_FALSE(recorder->afterEnd);
  }

  TestHttpServer server;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

using Events = std::vector<std::string>;

TEST_F(UrlConnectionTest, DeliversResponseDataAndFinishInOrder) {
  Reply ok = Reply::text(200, "hello", "Text/HTML; charset=utf-8");
  ok.headers.emplace_back("X-Thing", "1");
  server.route("GET", "/ok", ok);
  server.route("GET", "/not-modified", Reply::text(304, ""));
  server.route("GET", "/missing", Reply::text(404, "nope"));
  // A 304 carries no body and so gives no "data" line, while a 404 is an ordinary response that
  // finishes and not a failure. The query in "/ok?x=1" plays no part in choosing the route but
  // must survive in the response URL.
  const struct {
    const char* path;
    int status;
    Events events;
    const char* body;
  } cases[] = {
      {"/ok?x=1", 200, {"response 200", "data", "finish"}, "hello"},
      {"/not-modified", 304, {"response 304", "finish"}, ""},
      {"/missing", 404, {"response 404", "data", "finish"}, "nope"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    recorder = std::make_shared<Recorder>();
    get(c.path);
    ASSERT_TRUE(runUntilDone());
    EXPECT_EQ(recorder->events, c.events);
    EXPECT_EQ(recorder->body, c.body);
    EXPECT_EQ(recorder->response->url().absoluteString(), server.url(c.path));
  }
  recorder = std::make_shared<Recorder>();
  get("/ok");
  ASSERT_TRUE(runUntilDone());
  // The type was sent as "Text/HTML; charset=utf-8", so it must come back in lower case and
  // without its parameter. The header lookup on the next line ignores case too.
  EXPECT_EQ(recorder->response->mimeType(), "text/html");
  EXPECT_EQ(recorder->response->headers().value("x-thing"), "1");
  // Four requests have been made by now, including the 304 and the 404, and none of them may cost
  // a new connection.
  EXPECT_EQ(server.connectionCount(), 1u) << "sequential requests share one connection";
}

TEST_F(UrlConnectionTest, SendsMethodHeadersAndBody) {
  server.route("PUT", "/put", Reply::text(200, "ok"));
  UrlRequest request(*Url::parse(server.url("/put")));
  request.setMethod("PUT");
  request.setValueForHeader("Content-Type", "application/json");
  request.setValueForHeader("X-Empty", "");
  // Setting nullopt removes the header, whereas the empty string just before is a value. The
  // server must therefore see no X-Empty at all.
  request.setValueForHeader("X-Empty", std::nullopt);
  request.addValueForHeader("Accept-Language", "zh-TW");
  const std::string json = R"({"a":1})";
  request.setBody(std::vector<uint8_t>(json.begin(), json.end()));
  start(request);
  ASSERT_TRUE(runUntilDone());
  const auto got = server.requests().at(0);
  EXPECT_EQ(got.method, "PUT");
  EXPECT_EQ(got.body, json);
  EXPECT_EQ(got.header("Content-Type"), "application/json");
  EXPECT_EQ(got.header("Accept-Language"), "zh-TW");
  EXPECT_FALSE(got.header("X-Empty"));
  // An Expect header would ask the server for a 100 Continue before the body is sent.
  EXPECT_FALSE(got.header("Expect"));
  // The body's length is known up front, so both the sent total and the expected total end at 7,
  // the size of the JSON text.
  EXPECT_EQ(recorder->sentTotal, static_cast<int64_t>(json.size()));
  EXPECT_EQ(recorder->sentExpected, static_cast<int64_t>(json.size()));
}

TEST_F(UrlConnectionTest, RedirectsAreOfferedAndMayBeChanged) {
  // The relative target "new?q=2" is resolved against "/old" and gives "/new?q=2". A 303 also
  // turns the POST into a GET without a body, which the second recorded request confirms.
  server.route("POST", "/old", Reply::redirect(303, "new?q=2"));
  server.route("GET", "/new", Reply::text(200, "moved here"));
  // The request returned here is the one that gets sent, so the added header must reach the
  // server.
  recorder->onRedirect = [](UrlRequest request, const UrlResponse&) {
    request.setValueForHeader("X-Changed", "yes");
    return request;
  };
  UrlRequest request(*Url::parse(server.url("/old")));
  request.setMethod("POST");
  request.setBody(std::vector<uint8_t>{'x'});
  start(request);
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->events, (Events{"redirect 303 /new", "response 200", "data", "finish"}));
  EXPECT_EQ(recorder->response->url().absoluteString(), server.url("/new?q=2"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(requests[1].header("X-Changed"), "yes");
}

TEST_F(UrlConnectionTest, RefusedRedirectIsDeliveredAsTheResponse) {
  server.route("GET", "/old", Reply::redirect(302, "/new"));
  // Returning nullopt declines the redirect. The 302 then becomes the final response with its own
  // body, and "/new" is never requested.
  recorder->onRedirect = [](UrlRequest, const UrlResponse&) { return std::nullopt; };
  get("/old");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->events, (Events{"redirect 302 /new", "response 302", "data", "finish"}));
  EXPECT_EQ(recorder->body, "moved");
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(UrlConnectionTest, RedirectWithoutLocationIsDeliveredAsTheResponse) {
  // Without a Location there is nowhere to go, so willSendRequest must not be called for any of
  // these statuses and the reply arrives like any other response.
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    server.route("GET", "/nowhere", Reply::text(status, "gone"));
    recorder = std::make_shared<Recorder>();
    get("/nowhere");
    ASSERT_TRUE(runUntilDone());
    EXPECT_EQ(recorder->events, (Events{"response " + std::to_string(status), "data", "finish"}));
    EXPECT_EQ(recorder->body, "gone");
  }
}

TEST_F(UrlConnectionTest, RedirectLoopStops) {
  server.route("GET", "/loop", Reply::redirect(307, "/loop"));
  get("/loop");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->error->code(), UrlError::kHttpTooManyRedirects);
  // The original request plus 16 followed redirects make 17; the redirect in the last reply is not
  // followed.
  EXPECT_EQ(server.requestCount(), 17u);
}

class AuthTest : public UrlConnectionTest {
 protected:
  void SetUp() override {
    // One exact Authorization value is accepted. Any other value, or none, draws a 401 with a
    // Basic challenge, so a first request without credentials always leads to the delegate.
    server.route("GET", "/secret", [](const TestHttpServer::Request& request) {
      if (request.header("Authorization") == "Basic dXNlcjpwdw==") return Reply::text(200, "in");
      Reply reply = Reply::text(401, "who?");
      reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"kb\"");
      return reply;
    });
  }
};

TEST_F(AuthTest, ChallengeIsAnsweredWithACredential) {
  recorder->onChallenge = [](const UrlAuthenticationChallenge& challenge) {
    EXPECT_EQ(challenge.realm, "kb");
    EXPECT_EQ(challenge.failureResponse->statusCode(), 401);
    // The first answer is wrong on purpose. The server replies 401 again, the challenge returns
    // with a failure count of 1, and the second answer gets through.
    return UrlChallengeAnswer::useCredential(
        UrlCredential("user", challenge.previousFailureCount == 0 ? "wrong" : "pw"));
  };
  get("/secret");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->events, (Events{"challenge HTTPBasic 0", "challenge HTTPBasic 1",
                                      "response 200", "data", "finish"}));
  EXPECT_EQ(recorder->body, "in");
}

TEST_F(AuthTest, CancelledChallengeFailsAndDefaultDeliversThe401) {
  recorder->onChallenge = [](const UrlAuthenticationChallenge& challenge) {
    // Counts 0 and 1 are answered with a wrong password and count 2 is cancelled. Cancelling ends
    // in an error, and the 401 itself is never delivered as a response.
    return challenge.previousFailureCount < 2
               ? UrlChallengeAnswer::useCredential(UrlCredential("user", "wrong"))
               : UrlChallengeAnswer::cancel();
  };
  get("/secret");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->events,
            (Events{"challenge HTTPBasic 0", "challenge HTTPBasic 1", "challenge HTTPBasic 2",
                    "fail " + std::to_string(UrlError::kUserCancelledAuthentication)}));

  // The new recorder has no challenge handler, so default handling applies: the 401 and its body
  // arrive as a normal response. The failure count starts at 0 again because it belongs to one
  // connection's attempts.
  recorder = std::make_shared<Recorder>();
  get("/secret");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->events, (Events{"challenge HTTPBasic 0", "response 401", "data", "finish"}));
}

TEST_F(UrlConnectionTest, SilentServerTimesOutAfterTheIdleTime) {
  platform::ScopedManualClock clock;
  // The lambda is called on the spot, so the route receives a finished Reply and not a handler
  // function.
  server.route("GET", "/silent", [] {
    Reply reply;
    reply.silent = true;
    return reply;
  }());
  get("/silent", 30);
  // Wait until the server has the request, so that the time measured below is spent waiting for a
  // reply and not on connecting.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 5));
  RunLoop::main().runFor(29.9);
  EXPECT_TRUE(recorder->events.empty());
  // The two runs add up to 30.1 seconds against a time-out of 30, so the failure has to fall in
  // this second, short run.
  RunLoop::main().runFor(0.2);
  EXPECT_EQ(recorder->events, (Events{"fail " + std::to_string(UrlError::kTimedOut)}));
  EXPECT_EQ(recorder->error->domain(), UrlError::kDomain);
}

TEST_F(UrlConnectionTest, TimeOutCountsIdleTimeNotTotalTime) {
  platform::ScopedManualClock clock;
  // Eight bytes are written one at a time. If each arrives as its own chunk, the clock moves 8 x
  // 0.3 = 2.4 seconds in total, well past the time-out of 1 second, yet no single gap comes near
  // it.
  Reply drip = Reply::text(200, std::string(8, 'x'));
  drip.writeSize = 1;
  drip.dripMs = 5;
  server.route("GET", "/drip", drip);
  // Every chunk moves the clock by part of the time-out; the whole exchange takes far longer.
  // A third, not more: under load a few chunks can be taken in before their calls run, and
  // their moves then add up within one idle period.
  recorder->onData = [&](UrlConnection&) { clock->advance(0.3); };
  get("/drip", 1);
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_EQ(recorder->body, std::string(8, 'x'));
  // Guards the test itself: if the body came in one or two chunks, the clock would hardly have
  // moved and the result would prove little.
  EXPECT_GT(recorder->chunks, 2);
}

TEST_F(UrlConnectionTest, ConnectionFailuresMapToUrlErrors) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is 0, so the kernel assigns a free one, and getsockname reads back
  // which.
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);  // nobody listens on this port now

  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  // The two unsupported URLs still parse, since the result of Url::parse is dereferenced below; it
  // is the connection that rejects them.
  const std::pair<std::string, long> cases[] = {
      {refused, UrlError::kCannotConnectToHost},
      {"ftp://127.0.0.1/file", UrlError::kUnsupportedUrl},
      {"no-scheme/path", UrlError::kUnsupportedUrl},
  };
  for (const auto& [url, code] : cases) {
    SCOPED_TRACE(url);
    recorder = std::make_shared<Recorder>();
    start(UrlRequest(*Url::parse(url)));
    // Even a URL that can be rejected at once must not call the delegate from inside start(),
    // where the caller may not be ready for it.
    EXPECT_TRUE(recorder->events.empty()) << "failures are reported from the run loop";
    ASSERT_TRUE(runUntilDone());
    EXPECT_EQ(recorder->events, (Events{"fail " + std::to_string(code)}));
  }
}

TEST_F(UrlConnectionTest, LostConnectionMidBodyFails) {
  // A reset is an error on the socket, but a plain close looks like a normal end of stream. Only
  // the framing, a body length or a final chunk, shows that data is missing, so both ways of
  // cutting are tried with both ways of framing.
  for (const auto cut : {Reply::Cut::kReset, Reply::Cut::kClose}) {
    for (const bool chunked : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(cut)) + (chunked ? " chunked" : ""));
      Reply reply = Reply::text(200, std::string(1000, 'b'));
      reply.chunked = chunked;
      reply.writeSize = 100;
      reply.cutAfterBodyBytes = 300;
      reply.cut = cut;
      server.route("GET", "/cut", reply);
      recorder = std::make_shared<Recorder>();
      get("/cut");
      ASSERT_TRUE(runUntilDone());
      EXPECT_EQ(recorder->events.front(), "response 200");
      EXPECT_EQ(recorder->events.back(),
                "fail " + std::to_string(UrlError::kNetworkConnectionLost));
      // An upper bound and not an exact size, because a reset can discard bytes the client has not
      // read yet.
      EXPECT_LE(recorder->body.size(), 300u);
    }
  }
}

TEST_F(UrlConnectionTest, LargeBodiesStreamInChunksBothWays) {
  std::string big(4 << 20, '\0');
  // The cast keeps the low byte, so index 37 gives 259 and is stored as 3. As 7 is odd, all 256
  // values appear before the pattern repeats, which exposes most lost or swapped data.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Reply reply = Reply::text(200, big, "application/octet-stream");
  reply.chunked = true;
  reply.writeSize = 64 << 10;
  server.route("GET", "/big", reply);
  get("/big");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->events, (Events{"response 200", "data", "finish"}));
  EXPECT_EQ(recorder->body.size(), big.size());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 4 MiB.
  EXPECT_TRUE(recorder->body == big);
  EXPECT_GT(recorder->chunks, 4);

  // An upload from a stream of unknown length goes out chunked.
  class Counting : public platform::InputStream {
   public:
    explicit Counting(size_t total) : left_(total) {}
    // Fills as much of the buffer as remains and returns 0 once nothing is left, which marks the
    // end. With 5 bytes left and a buffer of 3, the calls return 3, 2 and 0.
    long read(std::span<uint8_t> buffer) override {
      const size_t n = std::min(buffer.size(), left_);
      std::fill_n(buffer.begin(), n, uint8_t{'u'});
      left_ -= n;
      return static_cast<long>(n);
    }

   private:
    size_t left_;
  };
  server.route("POST", "/upload", Reply::text(200, "got it"));
  recorder = std::make_shared<Recorder>();
  UrlRequest upload(*Url::parse(server.url("/upload")));
  upload.setMethod("POST");
  upload.setBodyStream(std::make_shared<Counting>(1 << 20));
  start(upload);
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_EQ(server.requests().back().body, std::string(1 << 20, 'u'));
  // Progress counts the bytes of the body, not the chunk framing around them. The expected total
  // stays at -1 because a stream does not tell its length.
  EXPECT_EQ(recorder->sentTotal, 1 << 20);
  EXPECT_EQ(recorder->sentExpected, -1);
}

TEST_F(UrlConnectionTest, NothingIsCalledAfterCancel) {
  Reply reply = Reply::text(200, std::string(100000, 'c'));
  reply.writeSize = 1000;
  reply.dripMs = 2;
  server.route("GET", "/slow", reply);

  // Cancelled from inside a data callback.
  recorder->onData = [](UrlConnection& connection) { connection.cancel(); };
  // Only a weak pointer is kept, so once the connection lets go of itself nothing else holds it
  // and the pointer expires.
  std::weak_ptr<UrlConnection> weak = get("/slow");
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->chunks > 0; }, 5));
  // The condition is never true, so the loop runs for the full 0.2 seconds. The body is 100 pieces
  // about 2 ms apart, so more data would be arriving in this time if the cancel had no effect.
  RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(recorder->events, (Events{"response 200", "data"}));
  EXPECT_EQ(recorder->chunks, 1);
  EXPECT_TRUE(weak.expired()) << "a cancelled connection lets itself go";

  // Cancelled from outside while the body arrives.
  recorder = std::make_shared<Recorder>();
  // The strong pointer is needed here because cancel() is called from outside any callback.
  auto connection = get("/slow");
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->chunks > 0; }, 5));
  connection->cancel();
  // The number of chunks before the cancel varies, so the events are compared with a snapshot.
  // Cancelling reports neither finish nor failure, hence done stays false.
  const auto seen = recorder->events;
  RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(recorder->events, seen);
  EXPECT_FALSE(recorder->done);
}

TEST_F(UrlConnectionTest, ConnectionStopsWhenItsDelegateIsGone) {
  Reply reply = Reply::text(200, std::string(100000, 'c'));
  reply.writeSize = 1000;
  reply.dripMs = 2;
  server.route("GET", "/slow", reply);
  std::weak_ptr<UrlConnection> weak = get("/slow");
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->chunks > 0; }, 5));
  // This drops the test's reference to the delegate. The connection must not own its delegate, or
  // neither would ever be released before the body ends.
  recorder.reset();
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return weak.expired(); }, 5));
  // TearDown dereferences the recorder, so a fresh one has to take its place.
  recorder = std::make_shared<Recorder>();
}

TEST_F(UrlConnectionTest, CallbacksArriveOnTheLoopThatStartedTheConnection) {
  server.route("GET", "/ok", Reply::text(200, "worker"));
  std::thread worker([&] {
    // Created inside the worker so that the recorder stores the worker's thread id. The worker
    // then turns its own run loop, and the main loop is not run at all.
    auto onWorker = std::make_shared<Recorder>();
    auto connection = UrlConnection::create(UrlRequest(*Url::parse(server.url("/ok"))), onWorker);
    connection->start();
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return onWorker->done; }, 10));
    EXPECT_FALSE(onWorker->wrongThread);
    EXPECT_EQ(onWorker->body, "worker");
  });
  worker.join();
}

TEST_F(UrlConnectionTest, SerialDelegateQueueTakesEveryCallInOrder) {
  server.route("GET", "/start", Reply::redirect(302, "/ok"));
  server.route("GET", "/ok", Reply::text(200, "queued"));
  const auto queue = platform::DispatchQueue::createSerial("test.delegate");
  auto onQueue = std::make_shared<Recorder>();
  onQueue->queue = queue;
  auto connection = UrlConnection::create(UrlRequest(*Url::parse(server.url("/start"))), onQueue);
  connection->setDelegateQueue(queue);
  connection->start();
  std::atomic<bool> done{false};
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        // The recorder is written on the queue, so its fields are read there too. The atomic
        // carries the answer back to the main thread.
        queue->sync([&] { done = onQueue->done; });
        return done.load();
      },
      10));
  queue->sync([&] {
    EXPECT_FALSE(onQueue->wrongThread);
    EXPECT_FALSE(onQueue->afterEnd);
    EXPECT_EQ(onQueue->events, (Events{"redirect 302 /ok", "response 200", "data", "finish"}));
    EXPECT_EQ(onQueue->body, "queued");
  });
}

TEST_F(UrlConnectionTest, CancelOnTheDelegateQueueSilencesCallsAlreadyPosted) {
  Reply reply = Reply::text(200, std::string(200000, 'q'));
  reply.writeSize = 1000;
  server.route("GET", "/big", reply);
  const auto queue = platform::DispatchQueue::createSerial("test.delegate");
  auto onQueue = std::make_shared<Recorder>();
  onQueue->queue = queue;
  auto connection = UrlConnection::create(UrlRequest(*Url::parse(server.url("/big"))), onQueue);
  // More chunk calls may already be waiting on the queue behind this one. The cancel must silence
  // them as well, so exactly one chunk is counted.
  onQueue->onData = [](UrlConnection& connection) { connection.cancel(); };
  connection->setDelegateQueue(queue);
  connection->start();
  std::atomic<int> chunks{0};
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        queue->sync([&] { chunks = onQueue->chunks; });
        return chunks > 0;
      },
      10));
  // The queue is serial, so this block runs after everything posted before it, including any chunk
  // calls that should have been dropped.
  queue->sync([&] {
    EXPECT_EQ(onQueue->events, (Events{"response 200", "data"}));
    EXPECT_EQ(onQueue->chunks, 1);
  });
}

TEST_F(UrlConnectionTest, CancelBeforeAQueuedStartRunsCallsNothing) {
  server.route("GET", "/ok", Reply::text(200, "never"));
  const auto queue = platform::DispatchQueue::createSerial("test.delegate");
  auto connection = UrlConnection::create(UrlRequest(*Url::parse(server.url("/ok"))), recorder);
  connection->setDelegateQueue(queue);
  queue->sync([&] {
    connection->start();  // on the queue: starts at once
    connection->cancel();
  });
  auto second = UrlConnection::create(UrlRequest(*Url::parse(server.url("/ok"))), recorder);
  second->setDelegateQueue(queue);
  // The queue is held busy so that the posted start cannot run before the cancel.
  std::promise<void> release;
  // A shared future can be copied along with the block, and the queue stays blocked until the
  // promise is fulfilled.
  queue->async([held = release.get_future().share()] { held.wait(); });
  second->start();  // posted to the queue
  second->cancel();
  release.set_value();
  // An empty block waits for the posted start to have had its turn. The main loop then runs
  // briefly and the queue is asked once more, so a late call on either side would show.
  queue->sync([] {});
  RunLoop::main().runFor(0.05);
  queue->sync([&] { EXPECT_TRUE(recorder->events.empty()); });
}

TEST(UrlConnectionTlsTest, ServerTrustIsTheDelegatesCall) {
  TestHttpServer server(TestHttpServer::Transport::kTls);
  server.route("GET", "/s", Reply::text(200, "secret"));
  // The recorder is passed by value, which keeps the delegate alive for the whole exchange.
  const auto fetch = [&](std::shared_ptr<Recorder> recorder) {
    auto connection = UrlConnection::create(UrlRequest(*Url::parse(server.url("/s"))), recorder);
    connection->start();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return recorder->done; }, 10));
    EXPECT_FALSE(recorder->wrongThread);
    return recorder->events;
  };
  const std::string refused = "fail " + std::to_string(UrlError::kSecureConnectionFailed);

  auto byDefault = std::make_shared<Recorder>();
  std::optional<UrlAuthenticationChallenge> seen;
  byDefault->onChallenge = [&](const UrlAuthenticationChallenge& challenge) {
    // The challenge is copied, so it can be examined after the callback has returned.
    seen = challenge;
    return UrlChallengeAnswer::performDefaultHandling();
  };
  EXPECT_EQ(fetch(byDefault), (Events{"challenge ServerTrust 0", refused}));
  ASSERT_TRUE(seen);
  ASSERT_TRUE(seen->serverTrust);
  EXPECT_FALSE(seen->serverTrust->trustedBySystem);
  EXPECT_FALSE(seen->serverTrust->failureReason.empty());
  // The server presents a single certificate, and its DER bytes must match the server's own
  // exactly.
  ASSERT_EQ(seen->serverTrust->certificateChain.size(), 1u);
  EXPECT_EQ(seen->serverTrust->certificateChain[0]->derData(), server.certificate());
  EXPECT_EQ(server.requestCount(), 0u) << "nothing is sent to an untrusted server";

  auto trusting = std::make_shared<Recorder>();
  trusting->onChallenge = [](const UrlAuthenticationChallenge&) {
    return UrlChallengeAnswer::useCredential(UrlCredential::forServerTrust());
  };
  EXPECT_EQ(fetch(trusting), (Events{"challenge ServerTrust 0", "response 200", "data", "finish"}));
  EXPECT_EQ(trusting->body, "secret");

  // A connection only that delegate trusted is not handed to the next request.
  EXPECT_EQ(fetch(std::make_shared<Recorder>()), (Events{"challenge ServerTrust 0", refused}));
  // Of the three fetches, only the one that accepted the certificate got as far as sending a
  // request.
  EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
