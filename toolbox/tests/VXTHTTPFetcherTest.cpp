/*
 * Exercises a single fetcher end to end against local HTTP and HTTPS servers: which URLs it may
 * load, retries, authorization, ETag caching, downloads, redirects and the queue its callbacks run
 * on. Most tests build a fetcher through the fixture, begin it, and turn the main run loop until
 * the completion handler has filled a shared outcome record. They then compare that record with
 * the requests the server logged. Work is delivered through the run loop, so a test that does not
 * turn it sees no result. Retry tests install a manual clock before they create the fetcher.
 */
#include "toolbox/VXTHTTPFetcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Base64.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TemporaryFile.h"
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
  // Tells a handler that has not run apart from one that ran with neither data nor error.
  bool done = false;
  std::optional<Data> data;
  std::optional<Error> error;
  // Missing data and an empty body both give an empty string, so tests that care about the
  // difference look at data itself.
  std::string body() const { return data ? std::string(data->begin(), data->end()) : ""; }
};

// Signs with "Bearer token-<n>", n counting refreshes.
class FakeAuthorizer : public VXTFetcherAuthorizationProtocol {
 public:
  int refreshes = 0;
  int stops = 0;
  void authorizeRequest(const std::shared_ptr<UrlRequest>& request, DidFinish didFinish) override {
    request->setValueForHeader("Authorization", "Bearer token-" + std::to_string(refreshes));
    // Answers from a later turn of the loop, so the fetcher has to cope with authorization that is
    // not finished when the call returns. The task holds a plain this, so the authorizer must
    // outlive it; the request is kept alive by its shared pointer.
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
  // Only moves the counter. The new token appears when authorizeRequest is next called and reads
  // it, so a first request carries token-0 and the one after a refresh token-1.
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
    // Keeps cookies out of tests that are not about them. A test that wants them calls
    // setFetchHistory afterwards, as the cookie test does.
    fetcher->setCookieStorageMethod(kVXTHTTPFetcherCookieStorageMethodNone);
    return fetcher;
  }
  std::shared_ptr<Outcome> begin(const std::shared_ptr<VXTHTTPFetcher>& fetcher) {
    // Shared between caller and handler, so a handler that runs after the test has dropped its
    // pointer still writes to live memory.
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
    // Gives up after ten seconds. The outcome is returned even then, with done still false, so
    // callers check error or data before relying on them.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome->done; }, 10));
    return outcome;
  }

  // Each test gets a server of its own, so request counts start from zero.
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
    // A refusal has to be delivered by the work that is ready at once. Fetches that were let
    // through are stopped straight after, so the test does not wait on a network.
    RunLoop::main().runReady();
    fetcher->stopFetching();
    // Only this domain with code -1 counts as a refusal. A permitted fetch that fails for another
    // reason, such as an unknown host, still counts as begun.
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
  // No method is set here: having post data is enough to turn the request into a POST, which the
  // echoed "POST:hi" confirms.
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
  // An HTTP error status arrives as an error whose code is the status, and the body the server
  // sent travels in its user info.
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
  // Doubling from 1.5 gives waits of 1.5, 3, 6 and 12, each below 15. The next step would be 24,
  // so the fifth failure is expected to be final.
  fetcher->setMaxRetryInterval(15);
  int delays = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kVXTHTTPFetcherRetryDelayStartedNotification, fetcher.get(), [&](const auto&) { ++delays; });
  auto outcome = begin(fetcher);
  for (const double interval : {1.5, 3.0, 6.0, 12.0}) {
    // The timer is armed only once the failed reply has been handled, so the count read next
    // already includes that attempt.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return fetcher->isRetryTimerArmed(); }, 10));
    const size_t before = server.requestCount();
    // Stops just short of the interval to show that nothing is sent early; the remaining hundredth
    // of a second then has to set off the retry.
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
  // The first request plus four retries.
  EXPECT_EQ(server.requestCount(), 5u);
}

TEST_F(VXTHTTPFetcherTest, RetryBlockDecidesAndTotalTimeLimits) {
  platform::ScopedManualClock clock;
  server.route("GET", "/gone", Reply::text(404, "no"));
  auto fetcher = fetcherFor("/gone");
  fetcher->setRetryEnabled(true);
  fetcher->setMinRetryInterval(1);
  int asked = 0;
  // The suggestion is false because the fetcher would not retry a 404 on its own. Returning true
  // overrules it.
  fetcher->setRetryBlock([&](bool suggestion, const Error& error) {
    EXPECT_FALSE(suggestion);
    EXPECT_EQ(error.code(), 404);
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
    // Accepts nothing but the token issued after one refresh. The first request carries token-0
    // and gets a 401, the refresh moves the counter to 1, and the second request passes.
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
  // The two requests to /secret plus two to /never: one original and one retry after the refresh.
  // A second 401 ends the fetch instead of refreshing again.
  EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(VXTHTTPFetcherTest, NotModifiedIsAnsweredFromTheETagCache) {
  server.route("GET", "/tagged", [](const TestHttpServer::Request& r) {
    // The quotes are part of an ETag, so the value must come back with them to match.
    if (r.header("If-None-Match") == "\"v1\"") return Reply::text(304, "");
    Reply reply = Reply::text(200, "body-v1");
    reply.headers.emplace_back("ETag", "\"v1\"");
    return reply;
  });
  auto history = std::make_shared<VXTHTTPFetchHistory>();
  // In the first round the history keeps tag and body, so a 304 turns into the cached body. In the
  // second it remembers the tag alone, so the request is still conditional but the 304 reaches the
  // caller as an error.
  for (const bool cacheBodies : {true, false}) {
    history->setShouldCacheETaggedData(cacheBodies);
    history->setShouldRememberETags(true);
    // Drops what the previous round stored, so the first fetch of each round is unconditional and
    // gets the full body.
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

TEST_F(VXTHTTPFetcherTest, NotModifiedWithoutACachedBodyIsFetchedOnceMoreUnconditionally) {
  auto history = std::make_shared<VXTHTTPFetchHistory>();
  history->setShouldCacheETaggedData(true);
  server.route("GET", "/tagged", [&](const TestHttpServer::Request& r) {
    // Tests for the header's presence, not its value: the first fetch has none and fills the
    // cache, and the second sends the remembered tag.
    if (r.header("If-None-Match")) {
      history->clearETaggedDataCache();  // the body goes while the request is out
      return Reply::text(304, "");
    }
    Reply reply = Reply::text(200, "body-v1");
    reply.headers.emplace_back("ETag", "\"v1\"");
    return reply;
  });
  const auto fetch = [&] {
    auto fetcher = fetcherFor("/tagged");
    fetcher->setFetchHistory(history);
    return run(fetcher);
  };
  EXPECT_EQ(fetch()->body(), "body-v1");
  const auto outcome = fetch();
  EXPECT_FALSE(outcome->error);
  EXPECT_EQ(outcome->body(), "body-v1");
  const auto requests = server.requests();
  // The first fetch, the conditional one answered with 304, and the repeat without If-None-Match.
  // The caller sees just the body from the last.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[1].header("If-None-Match"));
  EXPECT_FALSE(requests[2].header("If-None-Match"));

  // A server that answers 304 to everything gets one unconditional try, not a loop.
  int stuckRequests = 0;
  server.route("GET", "/stuck", [&](const TestHttpServer::Request&) {
    // The first request gets a body and a tag to remember; from the second on the answer is 304,
    // whether the request is conditional or not.
    if (++stuckRequests > 1) {
      history->clearETaggedDataCache();
      return Reply::text(304, "");
    }
    Reply reply = Reply::text(200, "body-v1");
    reply.headers.emplace_back("ETag", "\"v1\"");
    return reply;
  });
  const auto stuck = [&] {
    auto fetcher = fetcherFor("/stuck");
    fetcher->setFetchHistory(history);
    return fetcher;
  };
  EXPECT_EQ(run(stuck())->body(), "body-v1");
  const auto failed = run(stuck());
  ASSERT_TRUE(failed->error);
  EXPECT_EQ(failed->error->code(), 304);
  // One request to fill the cache, one conditional and one unconditional. The 304 to the last is
  // passed on as the error.
  EXPECT_EQ(stuckRequests, 3);

  // The caller's own conditional request hears the 304 itself.
  auto own = stuck();
  // Set before the fetch begins, so the condition is the caller's own. The fetcher must then
  // neither answer from the cache nor repeat the request, and the count rises by just one, from 3
  // to 4.
  own->mutableRequest()->setValueForHeader("If-None-Match", "\"v0\"");
  const auto notModified = run(own);
  ASSERT_TRUE(notModified->error);
  EXPECT_EQ(notModified->error->code(), 304);
  EXPECT_EQ(stuckRequests, 4);
}

TEST_F(VXTHTTPFetcherTest, ASecondBeginIsRefusedAndOnlyItsCallerHears) {
  server.route("GET", "/file", Reply::text(200, "first"));
  // The process id keeps test runs that share the temporary directory from using the same file.
  const auto target =
      std::filesystem::temp_directory_path() / ("vxt_second_" + std::to_string(::getpid()));
  auto fetcher = fetcherFor("/file");
  fetcher->setDownloadPath(target.string());
  const auto first = begin(fetcher);
  // Noted before the second begin, to show afterwards that refusing it did not remove the file the
  // first download is writing.
  const auto temporary = fetcher->temporaryDownloadPath();
  ASSERT_TRUE(temporary);

  auto second = std::make_shared<Outcome>();
  // The refusal is told twice: by the false result at once, and by an error to this call's own
  // handler. The first caller's handler must not receive it.
  EXPECT_FALSE(fetcher->beginFetchWithCompletionHandler(
      [second](const std::optional<Data>& data, const std::optional<Error>& error) {
        second->done = true;
        second->data = data;
        second->error = error;
      }));
  EXPECT_TRUE(std::filesystem::exists(*temporary));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return first->done && second->done; }, 10));
  ASSERT_TRUE(second->error);
  EXPECT_EQ(second->error->domain(), kVXTHTTPFetcherErrorDomain);
  EXPECT_EQ(second->error->code(), kVXTHTTPFetcherErrorDownloadFailed);
  EXPECT_FALSE(first->error);
  std::ifstream in(target);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "first");
  // The refused call must not have sent a request of its own.
  EXPECT_EQ(server.requestCount(), 1u);
  std::filesystem::remove(target);
}

TEST_F(VXTHTTPFetcherTest, ADownloadReplacesATargetOnAnotherFileSystem) {
  struct stat temporaryDirectory {};
  // A rename cannot cross file systems, so the finished download has to reach its target by
  // another way. The device number of the temporary directory is what candidates are compared
  // with.
  ASSERT_EQ(::stat(platform::TemporaryFile::privateDirectory()->c_str(), &temporaryDirectory), 0);
  std::optional<std::filesystem::path> elsewhere;
  // Takes the first directory that exists, lies on another device and can be written to. Which one
  // that is depends on the machine, and the test fails if there is none.
  for (const char* candidate : {"/dev/shm", "/tmp", "/var/tmp", "."}) {
    struct stat info {};
    if (::stat(candidate, &info) == 0 && info.st_dev != temporaryDirectory.st_dev &&
        ::access(candidate, W_OK) == 0) {
      elsewhere = candidate;
      break;
    }
  }
  ASSERT_TRUE(elsewhere) << "needs a writable directory on another file system";
  const auto target = *elsewhere / ("vxt_exdev_" + std::to_string(::getpid()));
  // The unnamed stream is closed at the end of the statement, so the old content is on disk before
  // the download starts.
  std::ofstream(target) << "old content";

  server.route("GET", "/file", Reply::text(200, "new content"));
  auto fetcher = fetcherFor("/file");
  fetcher->setDownloadPath(target.string());
  const auto outcome = run(fetcher);
  // The message is built only when the check fails, so the error is not dereferenced when there is
  // none.
  EXPECT_FALSE(outcome->error) << outcome->error->description();
  std::ifstream in(target);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "new content");
  EXPECT_FALSE(fetcher->temporaryDownloadPath());
  std::filesystem::remove(target);
  // A leftover staging file is recognised by the target's name followed by a dot. The target
  // itself has no such dot and could not match.
  for (const auto& entry : std::filesystem::directory_iterator(*elsewhere))
    EXPECT_EQ(entry.path().filename().string().find(target.filename().string() + "."),
              std::string::npos)
        << "a staging file was left: " << entry.path();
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
    // The cookie comes with the redirect itself, so the request that follows it must already carry
    // it.
    reply.headers.emplace_back("Set-Cookie", "hop=h1; Path=/");
    return reply;
  });
  server.route("GET", "/here", Reply::text(200, "here"));
  // Uses the name localhost, so this redirect leads to another host and not merely to another
  // port.
  const std::string away = "http://localhost:" + std::to_string(other.port()) + "/land";
  server.route("GET", "/away", Reply::redirect(302, away));

  auto history = std::make_shared<VXTHTTPFetchHistory>();
  auto make = [&](const std::string& path) {
    auto fetcher = fetcherFor(path);
    // Called after fetcherFor has turned cookies off; the shared history is what carries them from
    // one fetcher to the next.
    fetcher->setFetchHistory(history);
    return fetcher;
  };
  run(make("/login"));
  EXPECT_EQ(run(make("/hop"))->body(), "here");
  auto away_fetcher = make("/away");
  away_fetcher->mutableRequest()->setValueForHeader("Authorization", "Bearer secret");
  EXPECT_EQ(run(away_fetcher)->body(), "landed");

  const auto requests = server.requests();
  // In order: /login, /hop, /here and /away. The landing request is logged by the other server.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].header("Cookie"), "session=s1");
  EXPECT_EQ(requests[2].header("Cookie"), "session=s1; hop=h1");
  // Shows that the header did go out on the first leg, so its absence after the redirect means it
  // was dropped there.
  EXPECT_EQ(requests[3].header("Authorization"), "Bearer secret");
  const auto landed = other.requests();
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_FALSE(landed[0].header("Cookie"));
  EXPECT_FALSE(landed[0].header("Authorization"));
}

// Makes the system trust store, for this test, the certificates of the given HTTPS servers.
class ScopedTrust {
 public:
  // Writes the certificates as PEM and names the file in SSL_CERT_FILE, which OpenSSL consults for
  // its default trust store. It must be created after the servers and before the first HTTPS
  // fetch. The file name depends on the process id alone, so keep one instance at a time.
  explicit ScopedTrust(std::initializer_list<const TestHttpServer*> servers)
      : path_(std::filesystem::temp_directory_path() /
              ("vxt_trust_" + std::to_string(::getpid()) + ".pem")) {
    std::ofstream out(path_);
    for (const auto* server : servers) {
      const auto text = platform::base64Encode(server->certificate());
      out << "-----BEGIN CERTIFICATE-----\n";
      // PEM wraps its base64 text at 64 characters; the last line may be shorter.
      for (size_t at = 0; at < text.size(); at += 64) out << text.substr(at, 64) << "\n";
      out << "-----END CERTIFICATE-----\n";
    }
    setenv("SSL_CERT_FILE", path_.c_str(), 1);
  }
  ~ScopedTrust() {
    unsetenv("SSL_CERT_FILE");
    std::filesystem::remove(path_);
  }

 private:
  std::filesystem::path path_;
};

TEST_F(VXTHTTPFetcherTest, CredentialsGoOnlyToTheOriginalOriginAndNeverInTheClear) {
  // Lets in the exact header that the test's user and password produce, and answers anything else
  // with a Basic challenge. A fetcher that holds a credential therefore has to decide whether to
  // use it.
  const auto demandsBasic = [](const TestHttpServer::Request& r) {
    if (r.header("Authorization") == "Basic dXNlcjpwdw==") return Reply::text(200, "in");
    Reply reply = Reply::text(401, "who?");
    reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"kb\"");
    return reply;
  };
  TestHttpServer secure(TestHttpServer::Transport::kTls);
  // Declared after the server because it reads that server's certificate, and kept to the end of
  // the test so that each HTTPS fetch below can verify it.
  ScopedTrust trust{&secure};
  secure.route("GET", "/secret", demandsBasic);
  secure.route("GET", "/elsewhere", demandsBasic);
  // The same server under another name is another origin.
  secure.route(
      "GET", "/away",
      Reply::redirect(302, "https://localhost:" + std::to_string(secure.port()) + "/elsewhere"));
  server.route("GET", "/secret", demandsBasic);
  const auto withCredential = [](std::shared_ptr<VXTHTTPFetcher> fetcher) {
    fetcher->setCredential(platform::UrlCredential("user", "pw"));
    return fetcher;
  };

  // The case that must work: the challenge comes over TLS from the origin the request was made to.
  const auto answered =
      run(withCredential(VXTHTTPFetcher::fetcherWithURLString(secure.url("/secret"))));
  EXPECT_EQ(answered->body(), "in");

  const struct {
    const char* name;
    std::shared_ptr<VXTHTTPFetcher> fetcher;
    TestHttpServer* asked;
    const char* path;
  } refused[] = {
      {"plain http", withCredential(fetcherFor("/secret")), &server, "/secret"},
      {"redirected elsewhere",
       withCredential(VXTHTTPFetcher::fetcherWithURLString(secure.url("/away"))), &secure,
       "/elsewhere"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const auto outcome = run(c.fetcher);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain(), kVXTHTTPFetcherErrorDomain);
    EXPECT_EQ(outcome->error->code(), kVXTHTTPFetcherErrorAuthenticationChallengeFailed)
        << outcome->error->description();
    size_t asked = 0;
    for (const auto& request : c.asked->requests()) {
      // The secure server's log also holds requests from earlier steps, such as the successful one
      // to /secret, so only the path of this case is looked at.
      if (request.path != c.path) continue;
      ++asked;
      EXPECT_FALSE(request.header("Authorization"));
    }
    // Without this, the loop would pass when no request had reached the path.
    EXPECT_GT(asked, 0u);
  }
}

TEST_F(VXTHTTPFetcherTest, AuthorizationAndCookiesStayWithTheirOrigin) {
  TestHttpServer otherPort;  // the same host, another port
  otherPort.route("GET", "/land", Reply::text(200, "landed"));
  server.route("GET", "/away", Reply::redirect(302, otherPort.url("/land")));
  auto fetcher = fetcherFor("/away");
  fetcher->mutableRequest()->setValueForHeader("Authorization", "Bearer secret");
  // Here the cookie is a header set by hand rather than one from a history; it has to be dropped
  // all the same when the redirect changes the port.
  fetcher->mutableRequest()->setValueForHeader("Cookie", "session=s1");
  EXPECT_EQ(run(fetcher)->body(), "landed");
  ASSERT_EQ(otherPort.requestCount(), 1u);
  EXPECT_FALSE(otherPort.requests()[0].header("Authorization"));
  EXPECT_FALSE(otherPort.requests()[0].header("Cookie"));
}

TEST_F(VXTHTTPFetcherTest, DownloadsIntoAFileAndStartsAfreshOnRetry) {
  platform::ScopedManualClock clock;
  int attempts = 0;
  server.route("GET", "/file", [&](const TestHttpServer::Request&) {
    // The first body is longer than the second on purpose. If the retry wrote over it without
    // emptying the file, part of the error text would remain behind "final".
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
  // Slightly more than the one second interval, so that the retry timer is due.
  RunLoop::main().runFor(1.001);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome->done; }, 10));
  EXPECT_FALSE(outcome->error);
  // The content went to the file, so a successful download hands no data to the handler.
  EXPECT_FALSE(outcome->data);
  // Counts the last attempt alone: "final" has five bytes.
  EXPECT_EQ(fetcher->downloadedLength(), 5u);
  std::ifstream in(target);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "final");
  // Once the file is in place, the fetcher no longer reports a temporary path.
  EXPECT_FALSE(fetcher->temporaryDownloadPath());
  std::filesystem::remove(target);
}

TEST_F(VXTHTTPFetcherTest, CallbacksRunOnTheDelegateQueue) {
  server.route("GET", "/ok", Reply::text(200, "queued"));
  const auto queue = platform::DispatchQueue::createSerial("test.fetcher");
  auto fetcher = fetcherFor("/ok");
  fetcher->setDelegateQueue(queue);
  // Atomic because the handler writes them on the delegate queue while the main thread reads them.
  std::atomic<bool> done{false}, onQueue{false};
  fetcher->beginFetchWithCompletionHandler([&](const auto& data, const auto&) {
    onQueue = queue->isCurrent() && data && data->size() == 6;
    // Set last, so that onQueue already has its final value when the waiting thread sees done.
    done = true;
  });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, 10));
  EXPECT_TRUE(onQueue);
}

TEST_F(VXTHTTPFetcherTest, StopDuringTheRetryWaitCancelsTheRetry) {
  platform::ScopedManualClock clock;
  server.route("GET", "/busy", Reply::text(503, "busy"));
  auto fetcher = fetcherFor("/busy");
  fetcher->setRetryEnabled(true);
  auto outcome = begin(fetcher);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return fetcher->isRetryTimerArmed(); }, 10));
  // Waiting between two attempts still counts as fetching, which is why stopFetching has something
  // to cancel.
  EXPECT_TRUE(fetcher->isFetching());
  fetcher->stopFetching();
  // Runs on for a while so that a timer left armed could fire and show up in the request count.
  RunLoop::main().runFor(5);
  EXPECT_FALSE(fetcher->isFetching());
  // Stopping leaves the completion handler uncalled; callers that wait for it must not expect an
  // answer after a stop.
  EXPECT_FALSE(outcome->done);
  EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
