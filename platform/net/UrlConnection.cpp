/*
 * Runs one HTTP or HTTPS exchange over curl's multi interface and reports it to a delegate. Curl's
 * callbacks do little more than queue events; deliverPending() takes them out in order, and the
 * handle() overloads turn them into delegate calls, a followed redirect, a credential retry or the
 * end. A redirect or retry goes back through beginAttempt(), whose new generation number makes
 * leftover events of the earlier attempt void. The transfer belongs to one thread, while the
 * atomic cancelled_ lets a cancel from elsewhere take effect at once. conclude() ends the transfer
 * first and then sends the final call.
 */
#include "platform/net/UrlConnection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <deque>
#include <variant>

#include "internal/CurlMulti.h"
#include "internal/UrlLoadingThread.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Text.h"
#include "platform/net/UrlError.h"
#include "platform/security/ServerTrustCheck.h"

namespace platform {
namespace {

constexpr int kMaxRedirects = 16;

bool isSupported(const Url& url) {
  const auto scheme = platform::asciiLowercased(url.scheme());
  return (scheme == "http" || scheme == "https") && !url.host().empty();
}

bool sameOrigin(const Url& a, const Url& b) {
  return platform::asciiLowercased(a.scheme()) == platform::asciiLowercased(b.scheme()) &&
         platform::asciiLowercased(a.host()) == platform::asciiLowercased(b.host()) &&
         a.effectivePort() == b.effectivePort();
}

UrlError::Code errorCodeFor(CURLcode result, long osErrno) {
  switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return UrlError::kUnsupportedUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
      return UrlError::kCannotFindHost;
    case CURLE_COULDNT_CONNECT:
      // The OS error separates a device without a route from a server that does not answer:
      // ENETUNREACH gives kNotConnectedToInternet, while ECONNREFUSED gives kCannotConnectToHost.
      return osErrno == ENETUNREACH || osErrno == ENETDOWN ? UrlError::kNotConnectedToInternet
                                                           : UrlError::kCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
      return UrlError::kTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_USE_SSL_FAILED:
      return UrlError::kSecureConnectionFailed;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
      return UrlError::kNetworkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return UrlError::kBadServerResponse;
    default:
      return UrlError::kUnknown;
  }
}

// Takes the text before the first space, or the whole header when it has none, and ignores case: a
// scheme written BASIC gives kMethodHttpBasic, and one such as Negotiate gives kMethodDefault.
std::string authenticationMethodOf(std::string_view header) {
  const auto scheme = platform::asciiLowercased(header.substr(0, header.find(' ')));
  if (scheme == "basic") return UrlAuthenticationChallenge::kMethodHttpBasic;
  if (scheme == "digest") return UrlAuthenticationChallenge::kMethodHttpDigest;
  return UrlAuthenticationChallenge::kMethodDefault;
}

// The search runs on a lowercased copy but the result is cut from the original, which works
// because ASCII lowercasing keeps positions. For Basic realm="Files", charset="UTF-8" the match is
// at 6 and the value starts at 12; dropping the quote and reading to the next one gives Files.
// Without quotes the value runs to the next comma and is trimmed; without a realm the result is
// empty.
std::string realmOf(std::string_view header) {
  const auto lower = platform::asciiLowercased(header);
  const auto at = lower.find("realm=");
  if (at == std::string::npos) return {};
  std::string_view rest = header.substr(at + 6);
  if (rest.starts_with('"')) {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  return std::string(platform::trimmedAsciiWhitespace(rest.substr(0, rest.find(','))));
}

}  // namespace

// Kept apart from UrlConnection so that posted tasks and the transfer can hold it on their own.
// While loading there is an ownership cycle, with the connection holding this state and owner_
// holding the connection; end() breaks it, so each way of finishing a running transfer has to pass
// through end().
class UrlConnection::State : public CurlMulti::Client,
                             public ServerTrustCheck,
                             public std::enable_shared_from_this<State> {
 public:
  State(UrlRequest request, std::weak_ptr<UrlConnectionDelegate> delegate)
      : original(request), current(std::move(request)), delegate_(std::move(delegate)) {}
  ~State() override {
    if (easy_) curl_easy_cleanup(easy_);  // only when the connection never got to its end
    curl_slist_free_all(headerList_);
  }

  // On the loop, or (without one) on the loading thread with every call posted to the queue.
  void start(std::shared_ptr<UrlConnection> owner, RunLoop* loop,
             std::shared_ptr<DispatchQueue> callQueue);
  void cancel();
  void transferDone(CURLcode result) override;
  void deliverPending() override;
  std::string expectedHost() const override { return current.url().host(); }
  bool shouldTrust(const ServerTrust& trust) override;

  // Has to stay declared ahead of current: members are initialised in declaration order, and the
  // constructor copies the request here before moving it into current.
  const UrlRequest original;
  UrlRequest current;

 private:
  struct HeadEvent {
    int status;
    HttpHeaders headers;
  };
  struct DataEvent {
    std::vector<uint8_t> bytes;
  };
  struct SentEvent {
    int64_t totalSent;
  };
  struct DoneEvent {
    CURLcode result;
    long osErrno;
  };
  using Event = std::variant<HeadEvent, DataEvent, SentEvent, DoneEvent>;

  static size_t onHeader(char* data, size_t size, size_t count, void* self);
  static size_t onWrite(char* data, size_t size, size_t count, void* self);
  static size_t onRead(char* buffer, size_t size, size_t count, void* self);
  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
  static CURLcode onSslContext(CURL* easy, void* sslContext, void* self);

  void startHere(std::shared_ptr<UrlConnection> owner);
  void beginAttempt();
  void configureBody();
  void configureHeaders();
  void configureTls();
  void handle(HeadEvent& head);
  void handle(DataEvent& data);
  void handle(SentEvent& sent);
  void handle(DoneEvent& done);
  bool followRedirect(const UrlResponse& response);
  bool answerAuthentication(const UrlResponse& response);
  bool onTransferThread() const;
  void postToTransferThread(RunLoop::Task task);
  template <class Call>
  bool tell(Call call);
  template <class Call>
  bool ask(Call&& call);
  template <class Call>
  void deliver(const std::shared_ptr<UrlConnectionDelegate>& delegate,
               const std::shared_ptr<UrlConnection>& owner, Call call);
  void conclude(std::optional<Error> error);
  void end();
  void queue(Event event) { events_.emplace_back(generation_, std::move(event)); }
  // Callbacks only mark activity; the time is read once per turn of curl.
  void noteActivity() { active_ = true; }
  void armIdleTimer(double delay);
  void onIdleTimer();

  std::weak_ptr<UrlConnectionDelegate> delegate_;
  std::shared_ptr<UrlConnection> owner_;  // the running connection keeps itself alive
  std::atomic<bool> started_{false};
  RunLoop* loop_ = nullptr;                   // the loop the transfer runs on, chosen at start
  std::shared_ptr<DispatchQueue> callQueue_;  // the queue that takes the calls; none: inline
  CurlMulti* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  std::atomic<bool> cancelled_{false};
  bool ended_ = false;
  bool delivering_ = false;

  uint64_t generation_ = 0;  // one per attempt (redirect, credential retry)
  std::deque<std::pair<uint64_t, Event>> events_;
  int headStatus_ = 0;
  std::vector<HttpHeaders::Field> headFields_;
  bool headComplete_ = false;
  bool responseDelivered_ = false;
  int64_t uploaded_ = 0;
  int64_t uploadedReported_ = 0;
  bool bodyStreamFailed_ = false;

  int redirectCount_ = 0;
  int authFailures_ = 0;
  std::optional<UrlCredential> credential_;

  // Whether the handle holds only the options that every attempt sets again (a plain GET), so
  // that it can be reused without a reset.
  bool plainOptions_ = false;

  bool active_ = false;
  double lastActivity_ = 0;
  TaskHandle idleTimer_;
};

void UrlConnection::State::start(std::shared_ptr<UrlConnection> owner, RunLoop* loop,
                                 std::shared_ptr<DispatchQueue> callQueue) {
  if (started_ || cancelled_) return;
  loop_ = loop;
  callQueue_ = std::move(callQueue);
  // Set after loop_ and callQueue_, because cancel() on another thread reads started_ first and
  // then uses loop_ to find the transfer thread.
  started_ = true;
  if (!onTransferThread()) {
    postToTransferThread(
        [self = shared_from_this(), owner = std::move(owner)] { self->startHere(owner); });
    return;
  }
  startHere(std::move(owner));
}

bool UrlConnection::State::onTransferThread() const {
  return loop_ ? loop_->isCurrent() : UrlLoadingThread::shared().isCurrent();
}

void UrlConnection::State::postToTransferThread(RunLoop::Task task) {
  if (loop_)
    loop_->post(std::move(task));
  else
    UrlLoadingThread::shared().post(std::move(task));
}

void UrlConnection::State::startHere(std::shared_ptr<UrlConnection> owner) {
  if (cancelled_) return;
  multi_ = &CurlMulti::current();
  owner_ = std::move(owner);
  if (!isSupported(current.url())) {
    // Posted rather than called, so the delegate does not get the failure from inside start().
    // owner_ is already set, as conclude() needs it to make the call.
    multi_->loop().post([self = shared_from_this()] {
      self->conclude(
          UrlError::make(UrlError::kUnsupportedUrl, self->current.url().absoluteString()));
    });
    return;
  }
  lastActivity_ = RunLoop::now();
  if (current.timeout() > 0) armIdleTimer(current.timeout());
  beginAttempt();
}

void UrlConnection::State::cancel() {
  // The exchange lets one caller through, however many threads cancel at once. Before start() no
  // thread is bound and nothing needs releasing; the flag alone then makes a later start() return.
  // Once loading, the flag silences callbacks and queued calls immediately, while end() still has
  // to run on the transfer thread, which uses the curl handle.
  if (cancelled_.exchange(true) || !started_) return;
  if (onTransferThread())
    end();
  else
    postToTransferThread([self = shared_from_this()] { self->end(); });
}

// Sends current from the beginning, for the first request as well as for a redirect or a
// credential retry. The handle leaves the multi before its options are reset, and the reset does
// not close open connections. Curl copies strings such as the URL and the password, but not the
// body or the header list; those have to stay in place in current and headerList_ while the
// transfer runs.
void UrlConnection::State::beginAttempt() {
  if (easy_) {
    multi_->remove(easy_);
    curl_easy_reset(easy_);
  } else {
    easy_ = multi_->makeEasy();
    PLATFORM_ASSERT(easy_, "Cannot create a transfer");
  }
  ++generation_;
  headStatus_ = 0;
  headFields_.clear();
  headComplete_ = false;
  uploaded_ = uploadedReported_ = 0;

  const auto& url = current.url();
  const auto target =
      url.fragment() ? url.withFragment(std::nullopt).absoluteString() : url.absoluteString();
  curl_easy_setopt(easy_, CURLOPT_URL, target.c_str());
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  // Curl must not use signals for its time-outs, as transfers can run on a thread other than the
  // main one.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_PROXY, "");
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &State::onHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &State::onWrite);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &State::onProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  configureBody();
  configureHeaders();
  if (credential_) {
    curl_easy_setopt(easy_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(easy_, CURLOPT_USERNAME, credential_->user().c_str());
    curl_easy_setopt(easy_, CURLOPT_PASSWORD, credential_->password().c_str());
  }
  const bool secure = platform::asciiLowercased(current.url().scheme()) == "https";
  if (secure) configureTls();
  // A GET over plain http without credentials or body sets nothing beyond the options each attempt
  // writes again, so end() can pass the handle on with kAsIs. HTTPS, a credential, a body or
  // another verb leaves options behind that need kReset. An option newly set for just some
  // attempts has to be added to this test.
  plainOptions_ = !secure && !credential_ && current.method() == "GET" && !current.body() &&
                  !current.bodyStream();
  multi_->add(easy_, shared_from_this());
}

void UrlConnection::State::configureBody() {
  const auto& method = current.method();
  const auto& body = current.body();
  const auto& stream = current.bodyStream();
  if (body) {
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body->data());
  } else if (stream) {
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &State::onRead);
    curl_easy_setopt(easy_, CURLOPT_READDATA, this);
    const auto length = stream->length();
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                     length ? static_cast<curl_off_t>(*length) : -1);
  } else if (method == "POST") {
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, "");
  } else if (method == "HEAD") {
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (method == "GET") {
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
  }
  // Setting a body makes curl send POST, so another verb has to be named: PUT with a body, or GET
  // with one, goes out under its own name. DELETE without a body also comes here, as none of the
  // branches above covers it.
  if (method != "POST" && method != "HEAD" && (method != "GET" || body || stream))
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
}

void UrlConnection::State::configureHeaders() {
  curl_slist_free_all(headerList_);
  headerList_ = nullptr;
  const auto& headers = current.headers();
  for (const auto& [name, value] : headers.fields()) {
    // Curl reads "Name:" with nothing behind it as an order to leave the header out; "Name;" is
    // its way to send one with an empty value. The additions below use the first form.
    const auto line = value.empty() ? name + ";" : name + ": " + value;
    headerList_ = curl_slist_append(headerList_, line.c_str());
  }
  // Keep curl's own additions out: no "Expect: 100-continue" wait, no form content type.
  if (!headers.contains("Expect")) headerList_ = curl_slist_append(headerList_, "Expect:");
  if ((current.body() || current.bodyStream()) && !headers.contains("Content-Type"))
    headerList_ = curl_slist_append(headerList_, "Content-Type:");
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
}

void UrlConnection::State::configureTls() {
  // The delegate gets the verdict of the system store and the final say, so the check is
  // done in our own callback; where that callback cannot be installed curl checks as usual.
  if (curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &State::onSslContext) != CURLE_OK) return;
  curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
  // These go off only after the callback has been accepted, since the check then rests with
  // shouldTrust(). The reverse order would leave a handle with no check where the callback cannot
  // be installed.
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
  // A resumed session skips the check; every new connection must be checked.
  curl_easy_setopt(easy_, CURLOPT_SSL_SESSIONID_CACHE, 0L);
}

CURLcode UrlConnection::State::onSslContext(CURL*, void* sslContext, void* self) {
  static_cast<State*>(self)->installOn(sslContext);
  return CURLE_OK;
}

// Runs in the middle of the TLS handshake, so the delegate is asked directly instead of through an
// event. The system's verdict stands for default handling and for continuing without a credential,
// kCancel refuses, and kUseCredential accepts only a credential whose trustsServer() is true. Any
// other credential therefore refuses even a certificate the system trusts, and a connection that
// ended during the question refuses too.
bool UrlConnection::State::shouldTrust(const ServerTrust& trust) {
  if (cancelled_ || ended_) return false;
  const auto& url = current.url();
  UrlAuthenticationChallenge challenge;
  challenge.host = url.host();
  challenge.port = url.effectivePort().value_or(443);
  challenge.protocol = "https";
  challenge.authenticationMethod = UrlAuthenticationChallenge::kMethodServerTrust;
  challenge.serverTrust = trust;

  std::optional<UrlChallengeAnswer> answer;
  // When this fails, end() may already have given the handle back and cleared easy_, so nothing
  // below may run.
  if (!ask([&](UrlConnectionDelegate& delegate, UrlConnection& connection) {
        answer = delegate.didReceiveAuthenticationChallenge(connection, challenge);
      }))
    return false;
  bool accepted = trust.trustedBySystem;
  if (answer->disposition() == UrlChallengeAnswer::Disposition::kCancel) accepted = false;
  if (answer->disposition() == UrlChallengeAnswer::Disposition::kUseCredential)
    accepted = answer->credential() && answer->credential()->trustsServer();
  // Only this delegate trusts the server: no later request may reuse the connection.
  if (accepted && !trust.trustedBySystem) curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
  return accepted;
}

// Curl passes one header line per call. A status line starts a new head, further lines collect in
// headFields_, and the empty line closes the head and queues it. Returning less than the full
// length makes curl abort, which is how a cancelled transfer stops.
size_t UrlConnection::State::onHeader(char* data, size_t size, size_t count, void* self) {
  auto& state = *static_cast<State*>(self);
  const size_t length = size * count;
  if (state.cancelled_) return 0;
  state.noteActivity();
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    const auto space = line.find(' ');
    int status = 0;
    // In "HTTP/1.1 404 Not Found" the space is at 8, and parsing reads 404 and stops at the next
    // space. A line without a number leaves 0.
    if (space != std::string_view::npos)
      std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
    state.headStatus_ = status;
    state.headFields_.clear();
    state.headComplete_ = false;
  } else if (state.headComplete_) {
    // Trailers of a chunked body.
  } else if (line.empty()) {
    // An interim reply such as 100 or 103 is dropped here: headComplete_ stays false and the next
    // status line starts over. A status of 0, from an unreadable status line, is still passed on
    // as a head.
    if (state.headStatus_ >= 200 || state.headStatus_ < 100) {
      HttpHeaders headers;
      for (auto& [name, value] : state.headFields_)
        headers.append(std::move(name), std::move(value));
      state.headComplete_ = true;
      state.queue(HeadEvent{state.headStatus_, std::move(headers)});
    }
  } else if ((line[0] == ' ' || line[0] == '\t') && !state.headFields_.empty()) {
    state.headFields_.back().second += " " + std::string(platform::trimmedAsciiWhitespace(line));
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    state.headFields_.emplace_back(
        std::string(platform::trimmedAsciiWhitespace(line.substr(0, colon))),
        std::string(platform::trimmedAsciiWhitespace(line.substr(colon + 1))));
  }
  return length;
}

size_t UrlConnection::State::onWrite(char* data, size_t size, size_t count, void* self) {
  auto& state = *static_cast<State*>(self);
  const size_t length = size * count;
  if (state.cancelled_) return 0;
  state.noteActivity();
  state.queue(DataEvent{std::vector<uint8_t>(data, data + length)});
  return length;
}

size_t UrlConnection::State::onRead(char* buffer, size_t size, size_t count, void* self) {
  auto& state = *static_cast<State*>(self);
  if (state.cancelled_) return CURL_READFUNC_ABORT;
  const long read = state.current.bodyStream()->read(
      std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer), size * count));
  // A read of 0 ends the body. A negative one aborts the transfer, and bodyStreamFailed_ records
  // the cause, because curl itself would only report an aborted callback.
  if (read < 0) {
    state.bodyStreamFailed_ = true;
    return CURL_READFUNC_ABORT;
  }
  state.noteActivity();
  // Stream bodies count what curl took: its own count includes the chunk framing.
  if (read > 0) {
    state.uploaded_ += read;
    state.queue(SentEvent{state.uploaded_});
  }
  return static_cast<size_t>(read);
}

int UrlConnection::State::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t,
                                     curl_off_t uploaded) {
  auto& state = *static_cast<State*>(self);
  if (state.cancelled_) return 1;
  // Curl also calls this when nothing has moved, so only a growing count makes an event. Streams
  // are left out because onRead() has already counted them.
  if (!state.current.bodyStream() && uploaded > state.uploaded_) {
    state.uploaded_ = uploaded;
    state.noteActivity();
    state.queue(SentEvent{uploaded});
  }
  return 0;
}

void UrlConnection::State::transferDone(CURLcode result) {
  long osErrno = 0;
  curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osErrno);
  queue(DoneEvent{result, osErrno});
}

void UrlConnection::State::deliverPending() {
  // A delegate that runs the loop again must not see later events before earlier ones.
  if (active_) {
    active_ = false;
    lastActivity_ = RunLoop::now();
  }
  // The activity time above is updated even in a nested call; the events are left to the outer
  // loop, which looks at the queue again after each handler.
  if (delivering_) return;
  delivering_ = true;
  // end() releases owner_ and may with it drop the last reference to this object, so the loop
  // holds its own.
  const auto keep = shared_from_this();
  while (!events_.empty() && !cancelled_ && !ended_) {
    // Moved out before handling, as the handler may reach end(), which clears the queue.
    auto [generation, event] = std::move(events_.front());
    events_.pop_front();
    // beginAttempt() has raised the number since this event was queued: the remaining body of a
    // followed redirect, or its DoneEvent, is skipped here.
    if (generation != generation_) continue;
    std::visit([this](auto& e) { handle(e); }, event);
  }
  delivering_ = false;
}

void UrlConnection::State::handle(HeadEvent& head) {
  UrlResponse response(current.url(), head.status, std::move(head.headers));
  const bool redirect = head.status == 301 || head.status == 302 || head.status == 303 ||
                        head.status == 307 || head.status == 308;
  // Both helpers return true when the delegate is not to see this head, because a new attempt has
  // begun or the connection has ended.
  if (redirect && followRedirect(response)) return;
  if (head.status == 401 && answerAuthentication(response)) return;
  responseDelivered_ = true;
  tell(
      [response = std::move(response)](UrlConnectionDelegate& delegate, UrlConnection& connection) {
        delegate.didReceiveResponse(connection, response);
      });
}

void UrlConnection::State::handle(DataEvent& data) {
  tell([bytes = std::move(data.bytes)](UrlConnectionDelegate& delegate, UrlConnection& connection) {
    delegate.didReceiveData(connection, bytes);
  });
}

void UrlConnection::State::handle(SentEvent& sent) {
  // Turns running totals into steps: totals of 1000 and then 2500 are reported as 1000 and 1500
  // written. The expected size stays -1 when a stream does not know its length.
  const int64_t written = sent.totalSent - uploadedReported_;
  uploadedReported_ = sent.totalSent;
  int64_t expected = -1;
  if (current.body())
    expected = static_cast<int64_t>(current.body()->size());
  else if (current.bodyStream() && current.bodyStream()->length())
    expected = static_cast<int64_t>(*current.bodyStream()->length());
  tell([written, total = sent.totalSent, expected](UrlConnectionDelegate& delegate,
                                                   UrlConnection& connection) {
    delegate.didSendBodyData(connection, written, total, expected);
  });
}

void UrlConnection::State::handle(DoneEvent& done) {
  if (done.result == CURLE_OK && responseDelivered_) return conclude(std::nullopt);
  const auto url = current.url().absoluteString();
  if (done.result == CURLE_OK) {
    conclude(UrlError::make(UrlError::kBadServerResponse, url));
  } else if (bodyStreamFailed_) {
    conclude(UrlError::make(UrlError::kUnknown, url));
  } else {
    conclude(UrlError::make(errorCodeFor(done.result, done.osErrno), url));
  }
}

// True when the redirect was taken (or the connection ended); false delivers the response.
bool UrlConnection::State::followRedirect(const UrlResponse& response) {
  const auto locations = response.headers().values("Location");
  if (locations.empty()) return false;  // nowhere to go: the reply itself is the answer
  const auto target = current.url().resolve(platform::trimmedAsciiWhitespace(locations.front()));
  if (!target) return false;
  UrlRequest proposed = current;
  proposed.setUrl(*target);
  const int status = response.statusCode();
  const auto& method = current.method();
  // A 303 turns everything but HEAD into GET, while 301 and 302 do so for POST alone; 307 and 308
  // keep method and body. So a POST answered with 302 goes on as a GET without a body, and a PUT
  // answered with 302 stays a PUT. The headers that describe the body go with it.
  if ((status == 303 && method != "HEAD") ||
      ((status == 301 || status == 302) && method == "POST")) {
    proposed.setMethod("GET");
    proposed.setBody(std::nullopt);
    proposed.setBodyStream(nullptr);
    proposed.headers().remove("Content-Type");
    proposed.headers().remove("Content-Length");
  } else if (proposed.bodyStream()) {
    return false;  // a stream body cannot be sent a second time
  }
  // Tested before the count is raised, so 16 accepted redirects pass and the seventeenth ends the
  // connection without asking the delegate.
  if (redirectCount_ >= kMaxRedirects) {
    conclude(UrlError::make(UrlError::kHttpTooManyRedirects, current.url().absoluteString()));
    return true;
  }
  std::optional<UrlRequest> next;
  if (!ask([&](UrlConnectionDelegate& delegate, UrlConnection& connection) {
        next = delegate.willSendRequest(connection, proposed, response);
      }))
    return true;
  if (!next) return false;
  ++redirectCount_;
  // Credentials belong to the server that asked for them.
  if (!sameOrigin(current.url(), next->url())) credential_.reset(), authFailures_ = 0;
  current = std::move(*next);
  if (!isSupported(current.url())) {
    conclude(UrlError::make(UrlError::kUnsupportedUrl, current.url().absoluteString()));
    return true;
  }
  beginAttempt();
  return true;
}

// True when a credential was sent or the connection ended; false delivers the 401 response.
bool UrlConnection::State::answerAuthentication(const UrlResponse& response) {
  const auto header = response.headers().value("WWW-Authenticate");
  if (!header) return false;
  const auto& url = current.url();
  UrlAuthenticationChallenge challenge;
  challenge.host = url.host();
  challenge.port = url.effectivePort().value_or(0);
  challenge.protocol = platform::asciiLowercased(url.scheme());
  challenge.realm = realmOf(*header);
  challenge.authenticationMethod = authenticationMethodOf(*header);
  challenge.previousFailureCount = authFailures_;
  challenge.failureResponse = response;
  std::optional<UrlChallengeAnswer> answer;
  if (!ask([&](UrlConnectionDelegate& delegate, UrlConnection& connection) {
        answer = delegate.didReceiveAuthenticationChallenge(connection, challenge);
      }))
    return true;
  switch (answer->disposition()) {
    case UrlChallengeAnswer::Disposition::kCancel:
      conclude(UrlError::make(UrlError::kUserCancelledAuthentication, url.absoluteString()));
      return true;
    case UrlChallengeAnswer::Disposition::kUseCredential:
      // Only a Basic challenge can be answered here. For Digest, a missing credential or a
      // server-trust credential, the 401 goes to the delegate as an ordinary response.
      if (!answer->credential() || answer->credential()->trustsServer() ||
          challenge.authenticationMethod != UrlAuthenticationChallenge::kMethodHttpBasic)
        return false;
      credential_ = answer->credential();
      // Counted when sent, not when refused: the first challenge reports 0, and a 401 that answers
      // this attempt reports 1. If the server accepts, no further challenge reads the count.
      ++authFailures_;
      beginAttempt();
      return true;
    default:
      return false;
  }
}

// Tells the delegate while the connection runs; false when the connection ended meanwhile.
template <class Call>
bool UrlConnection::State::tell(Call call) {
  if (cancelled_ || ended_) return false;
  const auto delegate = delegate_.lock();
  const auto owner = owner_;
  if (!delegate || !owner) {
    cancel();  // nobody to tell
    return false;
  }
  deliver(delegate, owner, std::move(call));
  return !cancelled_ && !ended_;
}

// Asks the delegate for an answer and waits for it; false when the connection ended meanwhile
// (the answer is then not set).
template <class Call>
bool UrlConnection::State::ask(Call&& call) {
  if (cancelled_ || ended_) return false;
  const auto delegate = delegate_.lock();
  const auto owner = owner_;
  if (!delegate || !owner) {
    cancel();
    return false;
  }
  if (callQueue_)
    callQueue_->sync([&] {
      // Checked again because a cancel() may arrive while this waits behind earlier calls in the
      // queue. The answer then stays unset, and the final test below returns false, since
      // cancelled_ is never cleared.
      if (!cancelled_) call(*delegate, *owner);
    });
  else
    call(*delegate, *owner);
  return !cancelled_ && !ended_;
}

// A call for the queue waits behind the earlier ones there; one that a cancel() overtook stays
// unsaid.
template <class Call>
void UrlConnection::State::deliver(const std::shared_ptr<UrlConnectionDelegate>& delegate,
                                   const std::shared_ptr<UrlConnection>& owner, Call call) {
  if (!callQueue_) return call(*delegate, *owner);
  // The task holds the connection strongly and the delegate weakly. Without the first, the
  // connection's destructor could run before the task, and its cancel() would silence even the
  // final call; without the second, the queue would keep a released delegate alive.
  callQueue_->async(
      [self = shared_from_this(), weakDelegate = delegate_, owner, call = std::move(call)] {
        // Tests cancelled_ and not ended_, because conclude() has already ended the connection
        // while the last call is still waiting here.
        if (self->cancelled_) return;
        if (const auto delegate = weakDelegate.lock()) call(*delegate, *owner);
      });
}

void UrlConnection::State::conclude(std::optional<Error> error) {
  if (cancelled_ || ended_) return;
  const auto delegate = delegate_.lock();
  const auto owner = owner_;
  // Both pointers above are taken before this, as end() releases owner_. Ending first means that a
  // cancel() from within the final delegate call finds nothing left to stop.
  end();
  if (!delegate || !owner) return;
  deliver(delegate, owner, [error](UrlConnectionDelegate& delegate, UrlConnection& connection) {
    if (error)
      delegate.didFailWithError(connection, *error);
    else
      delegate.didFinishLoading(connection);
  });
}

void UrlConnection::State::end() {
  if (ended_) return;
  // Set before the rest, because releasing owner_ below can destroy the connection, whose
  // destructor calls cancel(). That call can lead back into end(), which then has to return
  // without touching anything.
  ended_ = true;
  idleTimer_.cancel();
  if (easy_)
    multi_->remove(std::exchange(easy_, nullptr),
                   plainOptions_ ? CurlMulti::Recycle::kAsIs : CurlMulti::Recycle::kReset);
  events_.clear();
  owner_.reset();
}

void UrlConnection::State::armIdleTimer(double delay) {
  idleTimer_ = multi_->loop().postAfter(delay, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->onIdleTimer();
  });
}

void UrlConnection::State::onIdleTimer() {
  if (cancelled_ || ended_) return;
  const double idle = RunLoop::now() - lastActivity_;
  if (idle >= current.timeout()) {
    conclude(UrlError::make(UrlError::kTimedOut, current.url().absoluteString()));
    return;
  }
  // Activity only moves lastActivity_, and the timer makes up for it when it fires: with a
  // time-out of 60 and the last activity 20 seconds ago, it waits another 40.
  armIdleTimer(current.timeout() - idle);
}

std::shared_ptr<UrlConnection> UrlConnection::create(
    UrlRequest request, std::weak_ptr<UrlConnectionDelegate> delegate) {
  return std::make_shared<UrlConnection>(platform::PassKey<UrlConnection>(), std::move(request),
                                         std::move(delegate));
}

UrlConnection::UrlConnection(platform::PassKey<UrlConnection>, UrlRequest request,
                             std::weak_ptr<UrlConnectionDelegate> delegate)
    : state_(std::make_shared<State>(std::move(request), std::move(delegate))) {}

UrlConnection::~UrlConnection() {
  state_->cancel();
}

void UrlConnection::setDelegateQueue(std::shared_ptr<DispatchQueue> queue) {
  PLATFORM_ASSERT(!queue || canUseDelegateQueue(*queue),
                  "A delegate queue must run one call at a time");
  delegateQueue_ = std::move(queue);
}

bool UrlConnection::canUseDelegateQueue(const DispatchQueue& queue) {
  return !queue.isConcurrent();
}

// Without a queue the calling thread's loop is used. The main queue is mapped to the main loop
// with calls made inline; any other queue gets a null loop, which stands for the loading thread.
void UrlConnection::start() {
  if (!delegateQueue_)
    state_->start(shared_from_this(), &RunLoop::current(), nullptr);
  else if (delegateQueue_ == DispatchQueue::main())
    state_->start(shared_from_this(), &RunLoop::main(), nullptr);
  else
    state_->start(shared_from_this(), nullptr, delegateQueue_);
}

void UrlConnection::cancel() {
  const auto state = state_;  // cancelling may release the last owner of this object
  state->cancel();
}

const UrlRequest& UrlConnection::originalRequest() const {
  return state_->original;
}

const UrlRequest& UrlConnection::currentRequest() const {
  return state_->current;
}

}  // namespace platform
