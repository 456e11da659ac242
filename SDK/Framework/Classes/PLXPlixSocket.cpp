/*
 * Runs one TLS connection as a small state machine and cuts its byte stream into length-prefixed
 * messages. connectToHost moves it from idle to connecting, socketDidSecure to connected, and the
 * peer's certificates then go to the delegate before the first read is issued. After that, header
 * and body reads alternate, each completion starting the next read. disconnect either tears down
 * at once or waits for pending writes, and teardown is the common exit that returns to idle and
 * tells the delegate.
 */
#include "SDK/Framework/Classes/PLXPlixSocket.h"

#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTimerAdditions.h"
#include "internal/PLXSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/security/TlsSettings.h"

using plx_support::logLine;

std::shared_ptr<PLXPlixSocket> PLXPlixSocket::create() {
  auto socket = std::make_shared<PLXPlixSocket>(platform::PassKey<PLXPlixSocket>());
  // Created after make_shared because it needs a shared pointer to this object as its delegate.
  // Passing the main queue keeps the socket callbacks on the thread that the public methods
  // assert, so state_ needs no lock.
  socket->asyncSocket_ = PLX_QueuedSocket::create(socket, platform::DispatchQueue::main());
  return socket;
}

PLXPlixSocket::PLXPlixSocket(platform::PassKey<PLXPlixSocket>) {}

PLXPlixSocket::~PLXPlixSocket() {
  // teardown cannot be used here: shared_from_this throws once the last owner is gone.
  delegate_.reset();
  if (asyncSocket_) asyncSocket_->disconnect();
}

bool PLXPlixSocket::connectToHost(const std::string& host, std::uint16_t port) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return connectToHost(host, port, kDefaultConnectTimeout);
}

bool PLXPlixSocket::connectToHost(const std::string& host, std::uint16_t port, double timeout) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (state_ != State::kIdle) return false;
  std::optional<platform::Error> error;
  if (asyncSocket_->connectToHost(host, port, &error))
    logLine(__PRETTY_FUNCTION__, "Connecting to \"%@\" on port %ul...", host, port);
  else
    logLine(__PRETTY_FUNCTION__, "Unable to connect to due to invalid configuration: %@", error);
  // A connection that could not start ends by the connect time-out.
  platform::TlsSettings settings;
  settings.validatesCertificateChain = false;
  asyncSocket_->startTLS(settings);
  state_ = State::kConnecting;
  // A time-out of 0.2 becomes 1.0 second. The timer gets a weak pointer, so a pending time-out
  // does not keep the socket alive.
  connectTimer_ = plx_scheduledTimerWithTimeInterval(std::max(timeout, kMinimumConnectTimeout),
                                                     weak_from_this(),
                                                     &PLXPlixSocket::connectTimerFired, false);
  plx_setTolerance(*connectTimer_, 1.0);
  return true;
}

bool PLXPlixSocket::disconnect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "disconnect");
  if (state_ == State::kIdle) return false;
  if (state_ == State::kDisconnecting) return true;
  // Counts frames handed to the socket and not yet reported as written. With none left there is
  // nothing to wait for, which also covers a disconnect during connecting.
  if (writesPending_ == 0) {
    teardown(std::nullopt);
    return true;
  }
  logLine(__PRETTY_FUNCTION__, "waiting for write buffer to drain");
  drainTimer_ = plx_scheduledTimerWithTimeInterval(kDrainTimeout, weak_from_this(),
                                                   &PLXPlixSocket::drainTimerFired, false);
  plx_setTolerance(*drainTimer_, 0.2);
  // From here sendMessage refuses new frames, so the pending count can only fall. Whichever comes
  // first, the last write or the drain timer, finishes the teardown.
  state_ = State::kDisconnecting;
  return true;
}

bool PLXPlixSocket::sendMessage(std::span<const std::uint8_t> message) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (state_ != State::kConnected || message.empty()) return false;
  if (message.size() > kMaxMessageLength) {
    logLine(__PRETTY_FUNCTION__,
            "Message too long, ignoring; message length is %lu, maximum length is %lu",
            message.size(), kMaxMessageLength);
    return false;
  }
  // The size check above makes this narrowing lossless. A 300-byte message gets the prefix 00 00
  // 01 2C.
  const auto length = static_cast<std::uint32_t>(message.size());
  auto frame = std::make_shared<Bytes>();
  frame->reserve(message.size() + 4);
  frame->push_back(static_cast<std::uint8_t>(length >> 24));
  frame->push_back(static_cast<std::uint8_t>((length >> 16) & 0xFF));
  frame->push_back(static_cast<std::uint8_t>((length >> 8) & 0xFF));
  frame->push_back(static_cast<std::uint8_t>(length & 0xFF));
  frame->insert(frame->end(), message.begin(), message.end());
  asyncSocket_->writeData(std::shared_ptr<const Bytes>(std::move(frame)), -1, 0);
  ++writesPending_;
  return true;
}

void PLXPlixSocket::socketDidConnectToHost(const SocketPtr& socket, const std::string& host,
                                           std::uint16_t port) {
  (void)host;
  (void)port;
  logLine(__PRETTY_FUNCTION__, "socketDidConnect; local port %d", socket->localPort());
  // A callback that arrives after teardown must not start a new timer.
  if (state_ != State::kConnecting) return;
  // TCP is up: a peer that never completes TLS must not keep the connection pending.
  if (connectTimer_) connectTimer_->invalidate();
  // Reuses connectTimer_, so socketDidSecure and teardown have a single timer to drop whichever
  // phase is running.
  connectTimer_ = plx_scheduledTimerWithTimeInterval(kHandshakeTimeout, weak_from_this(),
                                                     &PLXPlixSocket::handshakeTimerFired, false);
  plx_setTolerance(*connectTimer_, 1.0);
}

void PLXPlixSocket::socketDidSecure(const SocketPtr& socket) {
  logLine(__PRETTY_FUNCTION__, "socketDidSecure: when _state is %d", static_cast<int>(state_));
  if (state_ != State::kConnecting) return;
  connectTimer_.reset();
  state_ = State::kConnected;

  PLXPlixSocketDelegate::PeerTrust peerTrust;
  // The block fills a local by reference and the result is used right after, so this relies on
  // performBlock returning after the block has run.
  socket->performBlock([&] {
    for (const auto& der : socket->peerCertificateChain()) {
      auto certificate = platform::Certificate::fromDer(der);
      // Stops at the first certificate that does not parse and keeps those before it. If the leaf
      // itself fails, the list is empty and didObtainPeerTrust ends the connection.
      if (!certificate) break;
      peerTrust.push_back(std::move(certificate));
    }
  });
  platform::DispatchQueue::main()->async(
      [weakSelf = weak_from_this(), peerTrust = std::move(peerTrust)] {
        if (const auto self = weakSelf.lock()) self->didObtainPeerTrust(peerTrust);
      });
}

void PLXPlixSocket::didObtainPeerTrust(const PLXPlixSocketDelegate::PeerTrust& peerTrust) {
  // disconnect may have run between the posting of this call and its arrival.
  if (state_ != State::kConnected) return;
  if (peerTrust.empty()) {
    logLine(__PRETTY_FUNCTION__,
            "Failed to get the peer trust from the SSL connection.. disconnecting");
    teardown(PLXError(PLXError::kDeviceAuthentication));
    return;
  }
  // The delegate may drop its last reference to this socket during the callback, yet state_ is
  // read afterwards.
  const auto keepAlive = shared_from_this();
  if (const auto delegate = delegate_.lock())
    delegate->plixSocketDidConnectWithPeerSecTrust(*this, peerTrust);
  // Reading starts after the delegate has seen the certificates, so no message can reach it
  // earlier. It is skipped if the delegate's callback brought the socket back to idle.
  if (state_ == State::kConnected || state_ == State::kDisconnecting) readHeader();
}

void PLXPlixSocket::readHeader() {
  // Both kinds of read use tag 0, so this flag is what tells socketDidReadData which one finished.
  readHeaderPending_ = true;
  asyncSocket_->readDataToLength(incomingHeader_->size(), -1, incomingHeader_, 0, 0);
}

void PLXPlixSocket::socketDidReadData(const SocketPtr& socket, std::span<const uint8_t> data,
                                      long tag) {
  (void)socket;
  (void)data;
  (void)tag;
  if (state_ == State::kIdle) return;
  if (readHeaderPending_)
    didReadHeader();
  else
    didReadBody();
}

void PLXPlixSocket::didReadHeader() {
  const auto& header = *incomingHeader_;
  // The bytes 00 00 01 02 give 258. The casts come first because shifting a promoted int by 24
  // could overflow into its sign bit.
  const std::uint32_t length = static_cast<std::uint32_t>(header[0]) << 24 |
                               static_cast<std::uint32_t>(header[1]) << 16 |
                               static_cast<std::uint32_t>(header[2]) << 8 | header[3];
  logLine(__PRETTY_FUNCTION__, "prefix read, expected message length=%d", length);
  // The length comes from the peer: never allocate more than a message may hold.
  if (length > kMaxMessageLength) {
    logLine(__PRETTY_FUNCTION__,
            "Message too long, disconnecting; message length is %lu, maximum length is %lu",
            static_cast<unsigned long>(length), kMaxMessageLength);
    teardown(PLXError(PLXError::kNetwork));
    return;
  }
  incomingMessage_ = std::make_shared<Bytes>(length);
  // Switched before the body read is issued, so that its completion goes to didReadBody.
  readHeaderPending_ = false;
  // The socket drops a read of nothing, so an empty body is complete at once.
  if (length == 0)
    didReadBody();
  else
    asyncSocket_->readDataToLength(length, -1, incomingMessage_, 0, 0);
}

void PLXPlixSocket::didReadBody() {
  const auto keepAlive = shared_from_this();
  // Moved into a local, so the buffer lives until the delegate returns, even if the callback tears
  // the socket down.
  const auto message = std::move(incomingMessage_);
  if (const auto delegate = delegate_.lock())
    delegate->plixSocketDidReceiveMessage(*this, *message);
  // Still reads while disconnecting, so messages keep arriving until the writes have drained.
  if (state_ != State::kIdle) readHeader();
}

void PLXPlixSocket::socketDidWriteDataWithTag(const SocketPtr& socket, long tag) {
  (void)socket;
  (void)tag;
  // teardown zeroes the count, and a late completion must not wrap the unsigned value.
  if (writesPending_ > 0) --writesPending_;
  // A set drainTimer_ means that disconnect is waiting; without it, reaching zero is just an idle
  // write queue.
  if (writesPending_ == 0 && drainTimer_) {
    drainTimer_.reset();
    teardown(std::nullopt);
  }
}

void PLXPlixSocket::socketDidDisconnect(const SocketPtr& socket,
                                        const std::optional<platform::Error>& error) {
  (void)socket;
  logLine(__PRETTY_FUNCTION__, "socketDidDisconnect:withError: \"%@\" while state is %d", error,
          static_cast<int>(state_));
  // While disconnecting, nothing happens here and the drain timer ends the wait. An idle socket
  // has already been reported.
  if (state_ == State::kConnecting) {
    teardown(error);
  } else if (state_ == State::kConnected) {
    // The delegate drops this socket; the state stays for it to see.
    const auto keepAlive = shared_from_this();
    if (const auto delegate = delegate_.lock())
      delegate->plixSocketDidDisconnectWithError(*this, PLXError(PLXError::kNetwork));
  }
}

void PLXPlixSocket::connectTimerFired(platform::Timer& timer) {
  (void)timer;
  logLine(__PRETTY_FUNCTION__, "connect timer fired!");
  connectTimer_.reset();
  teardown(PLXError(PLXError::kTimeout));
}

void PLXPlixSocket::handshakeTimerFired(platform::Timer& timer) {
  (void)timer;
  logLine(__PRETTY_FUNCTION__, "TLS handshake timed out");
  connectTimer_.reset();
  // A stalled handshake is reported as a network error, while a stalled TCP connect is reported as
  // a time-out.
  teardown(PLXError(PLXError::kNetwork));
}

void PLXPlixSocket::drainTimerFired(platform::Timer& timer) {
  (void)timer;
  drainTimer_.reset();
  teardown(std::nullopt);
}

void PLXPlixSocket::teardown(const std::optional<platform::Error>& error) {
  logLine(__PRETTY_FUNCTION__, "doTeardownWithError");
  const auto keepAlive = shared_from_this();
  // Remembered before the reset because it selects the delegate callback: a failure to connect, or
  // the end of a connection.
  const State oldState = state_;
  // Idle comes before the socket is closed, so a resulting socketDidDisconnect matches neither of
  // its branches and the delegate is not told twice.
  state_ = State::kIdle;
  writesPending_ = 0;
  connectTimer_.reset();
  drainTimer_.reset();
  asyncSocket_->disconnect();
  logLine(__PRETTY_FUNCTION__, "notifying delegate that socket is disconnected");
  const auto delegate = delegate_.lock();
  if (!delegate) return;
  if (oldState == State::kConnecting)
    delegate->plixSocketDidFailToConnectWithError(*this, error);
  else
    delegate->plixSocketDidDisconnectWithError(*this, error);
}
