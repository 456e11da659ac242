/*
 * Runs one WebSocket on a socket taken over from an HTTP connection, as a chain of tagged reads in
 * which each completion decides the next step. attachSocket() starts the handshake deadline,
 * start() answers the upgrade, and didOpen() begins the loop of type byte, message up to its 0xFF,
 * next type byte. Once running, the state belongs to the serial websocketQueue_; only the output
 * bookkeeping and the delegate have locks, since sendMessage() and setDelegate() may come from
 * other threads. A closing type byte and a disconnect both end in didClose(), which acts once.
 */
#include "ThirdParty/HTTPServer/Core/WebSocket.h"

#include "ThirdParty/HTTPServer/Core/QLData.h"
#include "internal/HTTPLog.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/core/Utf8.h"

namespace {
constexpr const char* kWebSocketLogName = "WebSocket";
}  // namespace

// isVersion76_ must read the member request_, as the parameter has been moved from by then. This
// works because request_ is declared before isVersion76_.
WebSocket::WebSocket(HTTPMessage request, SocketPtr socket)
    : websocketQueue_(platform::DispatchQueue::createSerial("WebSocket")),
      request_(std::move(request)),
      asyncSocket_(std::move(socket)),
      isVersion76_(isVersion76Request(request_)) {}

// The delegate is detached before disconnecting, so that the disconnect is not reported to an
// object being destroyed. The timer is null if attachSocket() never ran.
WebSocket::~WebSocket() {
  if (deadlineTimer_) deadlineTimer_->cancel();
  asyncSocket_->setDelegate({}, nullptr);
  asyncSocket_->disconnect();
}

// Separate from the constructor because weak_from_this() yields nothing until a shared_ptr owns
// the object; create() calls it right after make_shared.
void WebSocket::attachSocket() {
  asyncSocket_->synchronouslySetDelegate(weak_from_this(), websocketQueue_);
  // The handshake's time runs from the upgrade request on.
  deadlineTimer_ = platform::DispatchSource::createTimer(websocketQueue_);
  // A strong reference here would let the WebSocket's own timer keep it alive.
  deadlineTimer_->setEventHandler([weak = weak_from_this()](size_t) {
    if (const auto self = weak.lock()) self->deadlineTimerFired();
  });
  deadlineTimer_->resume();
  setDeadline(kHandshakeTimeout);
}

void WebSocket::setDeadline(double seconds) {
  // One timer: set only when not pending; when it fires early for a later deadline it waits
  // out the rest.
  deadline_ = platform::RunLoop::now() + seconds;
  // A pending timer is left alone, so a new deadline must not be earlier than the one it replaces:
  // an earlier one would be noticed only when the timer fires. The move from 30 s for the
  // handshake to 120 s idle keeps to this.
  if (deadlineTimerPending_ || isClosed_) return;
  deadlineTimer_->setTimer(seconds, 0, 0);
  deadlineTimerPending_ = true;
}

void WebSocket::deadlineTimerFired() {
  deadlineTimerPending_ = false;
  if (isClosed_) return;
  // Example: the handshake deadline is set at 0 s for 30 s, and opening at 1 s moves deadline_ to
  // 121 s. The timer still fires at 30 s, finds 91 s remaining and is set again for those.
  const double remaining = deadline_ - platform::RunLoop::now();
  if (remaining > 0) {
    deadlineTimer_->setTimer(remaining, 0, 0);
    deadlineTimerPending_ = true;
    return;
  }
  asyncSocket_->disconnect();
}

bool WebSocket::isWebSocketRequest(const HTTPMessage& request) {
  const auto upgrade = request.headerField("Upgrade");
  const auto connection = request.headerField("Connection");
  return upgrade && connection && platform::equalsIgnoringAsciiCase(*upgrade, "WebSocket") &&
         platform::equalsIgnoringAsciiCase(*connection, "Upgrade");
}

bool WebSocket::isVersion76Request(const HTTPMessage& request) {
  return request.headerField("Sec-WebSocket-Key1") && request.headerField("Sec-WebSocket-Key2");
}

// Example: "1 2 3" gives the number 123 and 2 spaces, so 123 / 2 = 61, returned as the bytes 00 00
// 00 3D. The division is done in 64 bits and only its result is cut to 32.
std::array<uint8_t, 4> WebSocket::processKey(std::string_view key) {
  // Unsigned arithmetic: an over-long run of digits wraps instead of overflowing.
  uint64_t number = 0;
  uint64_t spaces = 0;
  for (const char c : key) {
    if (c >= '0' && c <= '9') number = number * 10 + static_cast<uint64_t>(c - '0');
    if (c == ' ') ++spaces;
  }
  const auto value = static_cast<uint32_t>(spaces ? number / spaces : 0);
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

WebSocket::Bytes WebSocket::handshakeAnswer(std::string_view key1, std::string_view key2,
                                            std::span<const uint8_t> body) {
  Bytes challenge;
  const auto first = processKey(key1);
  const auto second = processKey(key2);
  // The peer computes the same digest, so the order is fixed: 4 bytes of the first key, 4 of the
  // second, then the 8 body bytes, 16 in all.
  challenge.insert(challenge.end(), first.begin(), first.end());
  challenge.insert(challenge.end(), second.begin(), second.end());
  challenge.insert(challenge.end(), body.begin(), body.end());
  return QLData::md5Digest(challenge);
}

std::shared_ptr<WebSocketDelegate> WebSocket::delegate() const {
  // Callers get a strong reference and use it after the lock is released, so the delegate lives
  // through the call and may itself call setDelegate().
  std::lock_guard lock(delegateLock_);
  return delegate_.lock();
}

void WebSocket::setDelegate(std::weak_ptr<WebSocketDelegate> delegate) {
  std::lock_guard lock(delegateLock_);
  delegate_ = std::move(delegate);
}

void WebSocket::setHeldBytesBudget(std::shared_ptr<HTTPMemoryBudget> budget) {
  // Set without a lock because messageCharge_ is otherwise used only on the queue, which is why
  // this must come before start().
  messageCharge_.setBudget(budget);
  std::lock_guard lock(outputLock_);
  outputCharge_.setBudget(std::move(budget));
}

void WebSocket::start() {
  websocketQueue_->async([self = shared_from_this()] {
    // A second start() would answer the handshake again and put a second read on the socket.
    if (self->isStarted_) return;
    self->isStarted_ = true;
    if (self->isVersion76_) {
      // Version 76 is answered only once its 8 body bytes are in, as the digest needs them;
      // version 75 has nothing more to wait for.
      self->readRequestBody();
    } else {
      self->sendResponseHeaders();
      self->didOpen();
    }
  });
}

void WebSocket::stop() {
  // Only disconnects; the closing work follows when the socket reports it to
  // socketDidDisconnect().
  websocketQueue_->async([self = shared_from_this()] { self->asyncSocket_->disconnect(); });
}

bool WebSocket::sendMessage(const std::string& message) {
  // A 0xFF inside the text would end the frame early; UTF-8 never holds one.
  if (!platform::isValidUtf8(message)) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@[%p]: Refused a message that is not UTF-8",
             kWebSocketLogName, static_cast<const void*>(this));
    return false;
  }
  Bytes frame;
  frame.reserve(message.size() + 2);
  // "Hello" becomes 7 bytes: 0x00, the 5 of the text, 0xFF.
  frame.push_back(0x00);
  frame.insert(frame.end(), message.begin(), message.end());
  frame.push_back(WebSocketFrameReader::kTerminator);
  {
    std::lock_guard lock(outputLock_);
    if (outputRefused_) return false;
    // The WebSocket's own bound is tested first, so a frame over it takes nothing from the shared
    // budget. Both counts include the two framing bytes.
    if (queuedOutput_ + frame.size() <= kMaxQueuedOutput && outputCharge_.add(frame.size())) {
      queuedOutput_ += frame.size();
      queuedFrames_.push_back(frame.size());
      // Under the lock, so that frames are queued in the order their sizes are.
      asyncSocket_->writeData(std::move(frame), kMessageWriteTimeout, kTagMessage);
      return true;
    }
    // Stays set, so later messages fail at once, without another warning or stop().
    outputRefused_ = true;
  }
  HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
           "%@[%p]: Peer does not take its messages; closing", kWebSocketLogName,
           static_cast<const void*>(this));
  stop();
  return false;
}

void WebSocket::readRequestBody() {
  PLATFORM_ASSERT(isVersion76_, "WebSocket version 75 doesn't contain a request body");
  // The time the peer may take for these bytes is bounded by the deadline timer.
  asyncSocket_->readDataToLength(8, -1, kTagHttpRequestBody);
}

std::string WebSocket::originResponseHeaderValue() const {
  if (const auto origin = request_.headerField("Origin")) return *origin;
  return "http://localhost:" + std::to_string(asyncSocket_->localPort());
}

std::string WebSocket::locationResponseHeaderValue() const {
  const std::string scheme = asyncSocket_->isSecure() ? "wss" : "ws";
  if (const auto host = request_.headerField("Host"))
    return scheme + "://" + *host + request_.url();
  return scheme + "://localhost:" + std::to_string(asyncSocket_->localPort()) + request_.url();
}

void WebSocket::sendResponseHeaders() {
  auto response =
      HTTPMessage::response(101, "Web Socket Protocol Handshake", HTTPMessage::kVersion11);
  response.setHeaderField("Upgrade", "WebSocket");
  response.setHeaderField("Connection", "Upgrade");
  // Version 75 uses the same two headers without the "Sec-" prefix.
  response.setHeaderField(isVersion76_ ? "Sec-WebSocket-Origin" : "WebSocket-Origin",
                          originResponseHeaderValue());
  response.setHeaderField(isVersion76_ ? "Sec-WebSocket-Location" : "WebSocket-Location",
                          locationResponseHeaderValue());
  asyncSocket_->writeData(response.messageData(), kHandshakeTimeout, kTagHttpResponseHeaders);
}

void WebSocket::sendResponseBody(std::span<const uint8_t> body) {
  PLATFORM_ASSERT(isVersion76_, "WebSocket version 75 doesn't contain a response body");
  PLATFORM_ASSERT(body.size() == 8, "Invalid requestBody length");
  // Both keys are present here, since having them is what makes a request version 76.
  asyncSocket_->writeData(
      handshakeAnswer(request_.headerField("Sec-WebSocket-Key1").value_or(""),
                      request_.headerField("Sec-WebSocket-Key2").value_or(""), body),
      kHandshakeTimeout, kTagHttpResponseBody);
}

void WebSocket::readFrameType() {
  asyncSocket_->readDataToLength(1, -1, kTagPrefix);
}

void WebSocket::readNextFrameUnlessOutputWaits() {
  // A peer that does not read what it asks for must not make us queue without end: its next
  // message waits until the output has drained.
  {
    std::lock_guard lock(outputLock_);
    // The lock is for queuedOutput_, which sendMessage() changes from other threads;
    // readingPaused_ itself is used only on the queue.
    readingPaused_ = queuedOutput_ >= kPauseReadingOutput;
  }
  if (!readingPaused_) readFrameType();
}

void WebSocket::socketDidReadData(const SocketPtr&, std::span<const uint8_t> data, long tag) {
  // Before opening, traffic must not extend the time, or a slow handshake could outlast
  // kHandshakeTimeout.
  if (isOpen_) setDeadline(kIdleTimeout);
  switch (tag) {
    case kTagHttpRequestBody:
      // The order matters: headers, then the digest, then didOpen(), whose delegate may send
      // messages that have to follow both.
      sendResponseHeaders();
      sendResponseBody(data);
      return didOpen();
    case kTagPrefix:
      // A read without data counts as 0xFF, a closing type byte.
      frameReader_.consumeFrameType(data.empty() ? 0xFF : data.front());
      if (frameReader_.step() == WebSocketFrameReader::Step::kClosed) return didClose();
      // The extra byte leaves room for the terminator, so a message of exactly kMaxMessageLength
      // bytes still fits.
      return asyncSocket_->readDataToData({WebSocketFrameReader::kTerminator}, -1,
                                          WebSocketFrameReader::kMaxMessageLength + 1,
                                          kTagMsgPlusSuffix);
    case kTagMsgPlusSuffix:
      // The budget covers unfinished messages only, so the charge ends before the message is
      // handed on.
      messageCharge_.clear();
      didReceiveMessage(frameReader_.consumeMessage(data));
      // Comes after delivery, so that replies sent by the delegate count when deciding whether to
      // pause.
      return readNextFrameUnlessOutputWaits();
    default:
      return;
  }
}

void WebSocket::socketDidReadPartialDataOfLength(const SocketPtr&, size_t partialLength, long tag) {
  // Each part that arrives adds to the charge; a refusal means the budget is used up.
  if (tag != kTagMsgPlusSuffix || isClosed_ || messageCharge_.add(partialLength)) return;
  HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
           "%@[%p]: Unfinished messages hold all the server may hold; closing", kWebSocketLogName,
           static_cast<const void*>(this));
  asyncSocket_->disconnect();
}

void WebSocket::socketDidWriteDataWithTag(const SocketPtr&, long tag) {
  if (isOpen_) setDeadline(kIdleTimeout);
  // Handshake writes were never counted in queuedFrames_, so they must not take a size off it.
  if (tag != kTagMessage) return;
  bool resume = false;
  {
    std::lock_guard lock(outputLock_);
    if (!queuedFrames_.empty()) {
      // The oldest size belongs to the frame just written. With frames of 7 and 100 bytes queued,
      // 107 wait, and 100 after the first completes.
      queuedOutput_ -= queuedFrames_.front();
      outputCharge_.remove(queuedFrames_.front());
      queuedFrames_.pop_front();
    }
    resume = readingPaused_ && queuedOutput_ < kPauseReadingOutput;
  }
  if (resume && !isClosed_) {
    // Cleared before reading, so that the next completed write does not start a second read.
    readingPaused_ = false;
    readFrameType();
  }
}

void WebSocket::socketDidDisconnect(const SocketPtr&, const std::optional<platform::Error>&) {
  didClose();
}

void WebSocket::didOpen() {
  isOpen_ = true;
  setDeadline(kIdleTimeout);
  // Reading may start before the delegate is told, because the result arrives on this same serial
  // queue, after this method has returned.
  readNextFrameUnlessOutputWaits();
  if (const auto target = delegate()) target->webSocketDidOpen(shared_from_this());
}

void WebSocket::didReceiveMessage(const std::optional<std::string>& message) {
  if (const auto target = delegate())
    target->webSocketDidReceiveMessage(shared_from_this(), message);
}

void WebSocket::didClose() {
  // Reached twice when a closing type byte is followed by the disconnect; the delegate and the
  // notification's observers must hear of it once.
  if (isClosed_) return;
  isClosed_ = true;
  deadlineTimer_->cancel();
  // The socket dropped what it had not written.
  messageCharge_.clear();
  {
    std::lock_guard lock(outputLock_);
    outputCharge_.clear();
  }
  const auto self = shared_from_this();  // the server drops its reference on the notification
  if (const auto target = delegate()) target->webSocketDidClose(self);
  platform::NotificationCenter::defaultCenter().post("WebSocketDidDie",
                                                     static_cast<const WebSocket*>(this));
}
