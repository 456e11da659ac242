#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/net/HostLookup.h"
#include "platform/net/NetworkInterfaces.h"

using platform::DispatchQueue;
using platform::DispatchSource;
using platform::StreamSocket;
using platform::TlsIoResult;
using Err = PLX_QueuedSocketError;

namespace {

enum Flag : uint32_t {
  kSocketStarted = 1u << 0,
  kConnected = 1u << 1,
  kForbidReadsWrites = 1u << 2,
  kReadsPaused = 1u << 3,
  kWritesPaused = 1u << 4,
  kDisconnectAfterReads = 1u << 5,
  kDisconnectAfterWrites = 1u << 6,
  kSocketCanAcceptBytes = 1u << 7,
  kReadSourceSuspended = 1u << 8,
  kWriteSourceSuspended = 1u << 9,
  kQueuedTLS = 1u << 10,
  kStartingReadTLS = 1u << 11,
  kStartingWriteTLS = 1u << 12,
  kSocketSecure = 1u << 13,
  kReadEOF = 1u << 14,
  kReadStreamClosed = 1u << 15,
};

enum Config : uint16_t {
  kIPv4Disabled = 1u << 0,
  kIPv6Disabled = 1u << 1,
  kPreferIPv6 = 1u << 2,
  kAllowHalfDuplex = 1u << 3,
};

constexpr size_t kMaxTlsWriteSlice = 32768;
constexpr int kListenBacklog = 1024;
constexpr const char* kNotOnSocketQueue = "Must be dispatched on socketQueue";
constexpr const char* kUnknownInterface =
    "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address.";

const char* setupStepMessage(platform::TlsSetupStep step) {
  switch (step) {
    case platform::TlsSetupStep::kCreateContext:
      return "Error in SSLCreateContext";
    case platform::TlsSetupStep::kIoFunctions:
      return "Error in SSLSetIOFuncs";
    case platform::TlsSetupStep::kPeerName:
      return "Error in SSLSetPeerDomainName";
    case platform::TlsSetupStep::kCertificate:
      return "Error in SSLSetCertificate";
    case platform::TlsSetupStep::kProtocolVersion:
      return "Error in SSLSetProtocolVersionMinMax";
    case platform::TlsSetupStep::kCipherSuites:
      return "Error in SSLSetEnabledCiphers";
  }
  return "Error in SSLCreateContext";
}

void setError(PLX_QueuedSocket::ErrorOut out, const platform::Error& error) {
  if (out) *out = error;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Object and queues

std::shared_ptr<PLX_QueuedSocket> PLX_QueuedSocket::create(std::weak_ptr<Delegate> delegate,
                                                           QueuePtr delegateQueue,
                                                           QueuePtr socketQueue) {
  PLATFORM_ASSERT(!socketQueue || !socketQueue->isConcurrent(),
                  "The given socketQueue parameter must not be a concurrent queue.");
  return std::make_shared<PLX_QueuedSocket>(platform::PassKey<PLX_QueuedSocket>(),
                                            std::move(delegate), std::move(delegateQueue),
                                            std::move(socketQueue));
}

PLX_QueuedSocket::PLX_QueuedSocket(platform::PassKey<PLX_QueuedSocket>,
                                   std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue,
                                   QueuePtr socketQueue)
    : delegate_(std::move(delegate)),
      delegateQueue_(std::move(delegateQueue)),
      socketQueue_(socketQueue ? std::move(socketQueue)
                               : DispatchQueue::createSerial("QueuedSocket")) {
  socketQueue_->setSpecific(IsOnSocketQueueOrTargetQueueKey_, this);
}

PLX_QueuedSocket::~PLX_QueuedSocket() {
  // No callback may name a socket that is going away.
  runSync([this] { closeWithError(std::nullopt, false); });
  socketQueue_->setSpecific(IsOnSocketQueueOrTargetQueueKey_, nullptr);
}

bool PLX_QueuedSocket::isOnSocketQueue() const {
  return DispatchQueue::currentSpecific(IsOnSocketQueueOrTargetQueueKey_) == this;
}

void PLX_QueuedSocket::assertOnSocketQueue() const {
  PLATFORM_ASSERT(isOnSocketQueue(), kNotOnSocketQueue);
}

void PLX_QueuedSocket::runSync(const std::function<void()>& block) const {
  if (isOnSocketQueue())
    block();
  else
    socketQueue_->sync(block);
}

void PLX_QueuedSocket::runOrPost(std::function<void()> block) {
  if (isOnSocketQueue())
    block();
  else
    socketQueue_->async(std::move(block));
}

void PLX_QueuedSocket::post(std::function<void(PLX_QueuedSocket&)> block) {
  socketQueue_->async([self = shared_from_this(), block = std::move(block)] { block(*self); });
}

void PLX_QueuedSocket::notifyDelegate(
    std::function<void(Delegate&, const std::shared_ptr<PLX_QueuedSocket>&)> call) {
  auto delegate = delegate_.lock();
  if (!delegate || !delegateQueue_) return;
  delegateQueue_->async(
      [delegate, self = shared_from_this(), call = std::move(call)] { call(*delegate, self); });
}

const StreamSocket& PLX_QueuedSocket::openSocket() const {
  static const StreamSocket kNone;
  if (socket4_) return *socket4_;
  return socket6_ ? *socket6_ : kNone;
}

void PLX_QueuedSocket::markSocketQueueTargetQueue(const QueuePtr& queue) const {
  queue->setSpecific(IsOnSocketQueueOrTargetQueueKey_, this);
}

void PLX_QueuedSocket::unmarkSocketQueueTargetQueue(const QueuePtr& queue) const {
  queue->setSpecific(IsOnSocketQueueOrTargetQueueKey_, nullptr);
}

void PLX_QueuedSocket::performBlock(const std::function<void()>& block) const {
  runSync(block);
}

// ---------------------------------------------------------------------------------------------
// Delegate and configuration

std::shared_ptr<PLX_QueuedSocketDelegate> PLX_QueuedSocket::delegate() const {
  std::shared_ptr<Delegate> result;
  runSync([&] { result = delegate_.lock(); });
  return result;
}

void PLX_QueuedSocket::setDelegate(std::weak_ptr<Delegate> delegate) {
  setDelegate(std::move(delegate), false);
}

void PLX_QueuedSocket::synchronouslySetDelegate(std::weak_ptr<Delegate> delegate) {
  setDelegate(std::move(delegate), true);
}

void PLX_QueuedSocket::setDelegate(std::weak_ptr<Delegate> delegate, bool synchronously) {
  auto block = [self = shared_from_this(), delegate = std::move(delegate)] {
    self->delegate_ = delegate;
  };
  synchronously ? runSync(block) : runOrPost(block);
}

PLX_QueuedSocket::QueuePtr PLX_QueuedSocket::delegateQueue() const {
  QueuePtr result;
  runSync([&] { result = delegateQueue_; });
  return result;
}

void PLX_QueuedSocket::setDelegateQueue(QueuePtr queue) {
  setDelegateQueue(std::move(queue), false);
}

void PLX_QueuedSocket::synchronouslySetDelegateQueue(QueuePtr queue) {
  setDelegateQueue(std::move(queue), true);
}

void PLX_QueuedSocket::setDelegateQueue(QueuePtr queue, bool synchronously) {
  auto block = [self = shared_from_this(), queue = std::move(queue)] {
    self->delegateQueue_ = queue;
  };
  synchronously ? runSync(block) : runOrPost(block);
}

void PLX_QueuedSocket::getDelegate(std::shared_ptr<Delegate>* delegate,
                                   QueuePtr* delegateQueue) const {
  runSync([&] {
    if (delegate) *delegate = delegate_.lock();
    if (delegateQueue) *delegateQueue = delegateQueue_;
  });
}

void PLX_QueuedSocket::setDelegate(std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue) {
  setDelegate(std::move(delegate), std::move(delegateQueue), false);
}

void PLX_QueuedSocket::synchronouslySetDelegate(std::weak_ptr<Delegate> delegate,
                                                QueuePtr delegateQueue) {
  setDelegate(std::move(delegate), std::move(delegateQueue), true);
}

void PLX_QueuedSocket::setDelegate(std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue,
                                   bool synchronously) {
  auto block = [self = shared_from_this(), delegate = std::move(delegate),
                queue = std::move(delegateQueue)] {
    self->delegate_ = delegate;
    self->delegateQueue_ = queue;
  };
  synchronously ? runSync(block) : runOrPost(block);
}

bool PLX_QueuedSocket::isIPv4Enabled() const {
  bool result = false;
  runSync([&] { result = (config_ & kIPv4Disabled) == 0; });
  return result;
}

void PLX_QueuedSocket::setIPv4Enabled(bool enabled) {
  runOrPost([self = shared_from_this(), enabled] {
    enabled ? self->config_ &= ~kIPv4Disabled : self->config_ |= kIPv4Disabled;
  });
}

bool PLX_QueuedSocket::isIPv6Enabled() const {
  bool result = false;
  runSync([&] { result = (config_ & kIPv6Disabled) == 0; });
  return result;
}

void PLX_QueuedSocket::setIPv6Enabled(bool enabled) {
  runOrPost([self = shared_from_this(), enabled] {
    enabled ? self->config_ &= ~kIPv6Disabled : self->config_ |= kIPv6Disabled;
  });
}

bool PLX_QueuedSocket::isIPv4PreferredOverIPv6() const {
  bool result = false;
  runSync([&] { result = (config_ & kPreferIPv6) == 0; });
  return result;
}

void PLX_QueuedSocket::setPreferIPv4OverIPv6(bool preferred) {
  runOrPost([self = shared_from_this(), preferred] {
    preferred ? self->config_ &= ~kPreferIPv6 : self->config_ |= kPreferIPv6;
  });
}

bool PLX_QueuedSocket::autoDisconnectOnClosedReadStream() const {
  bool result = false;
  runSync([&] { result = (config_ & kAllowHalfDuplex) == 0; });
  return result;
}

void PLX_QueuedSocket::setAutoDisconnectOnClosedReadStream(bool autoDisconnect) {
  runOrPost([self = shared_from_this(), autoDisconnect] {
    autoDisconnect ? self->config_ &= ~kAllowHalfDuplex : self->config_ |= kAllowHalfDuplex;
  });
}

std::shared_ptr<void> PLX_QueuedSocket::userData() const {
  std::shared_ptr<void> result;
  runSync([&] { result = userData_; });
  return result;
}

void PLX_QueuedSocket::setUserData(std::shared_ptr<void> userData) {
  runOrPost([self = shared_from_this(), userData = std::move(userData)] {
    if (self->userData_ != userData) self->userData_ = userData;
  });
}

// ---------------------------------------------------------------------------------------------
// State

bool PLX_QueuedSocket::isDisconnected() const {
  bool result = false;
  runSync([&] { result = (flags_ & kSocketStarted) == 0; });
  return result;
}

bool PLX_QueuedSocket::isConnected() const {
  bool result = false;
  runSync([&] { result = (flags_ & kConnected) != 0; });
  return result;
}

std::optional<std::string> PLX_QueuedSocket::connectedHost() const {
  std::optional<std::string> result;
  runSync([&] {
    if (const auto address = openSocket().peerAddress()) result = address->host();
  });
  return result;
}

uint16_t PLX_QueuedSocket::connectedPort() const {
  uint16_t result = 0;
  runSync([&] {
    if (const auto address = openSocket().peerAddress()) result = address->port();
  });
  return result;
}

std::optional<std::string> PLX_QueuedSocket::localHost() const {
  std::optional<std::string> result;
  runSync([&] {
    if (const auto address = openSocket().localAddress()) result = address->host();
  });
  return result;
}

uint16_t PLX_QueuedSocket::localPort() const {
  uint16_t result = 0;
  runSync([&] {
    if (const auto address = openSocket().localAddress()) result = address->port();
  });
  return result;
}

std::optional<PLX_QueuedSocket::Bytes> PLX_QueuedSocket::connectedAddress() const {
  std::optional<Bytes> result;
  runSync([&] {
    for (const auto& socket : {socket4_, socket6_})
      if (const auto address = socket ? socket->peerAddress() : std::nullopt)
        result = address->bytes();
  });
  return result;
}

std::optional<PLX_QueuedSocket::Bytes> PLX_QueuedSocket::localAddress() const {
  std::optional<Bytes> result;
  runSync([&] {
    for (const auto& socket : {socket4_, socket6_})
      if (const auto address = socket ? socket->localAddress() : std::nullopt)
        result = address->bytes();
  });
  return result;
}

bool PLX_QueuedSocket::isIPv4() const {
  bool result = false;
  runSync([&] { result = socket4_ != nullptr; });
  return result;
}

bool PLX_QueuedSocket::isIPv6() const {
  bool result = false;
  runSync([&] { result = socket6_ != nullptr; });
  return result;
}

bool PLX_QueuedSocket::isSecure() const {
  bool result = false;
  runSync([&] { result = (flags_ & kSocketSecure) != 0; });
  return result;
}

std::vector<PLX_QueuedSocket::Bytes> PLX_QueuedSocket::peerCertificateChain() const {
  std::vector<Bytes> result;
  runSync([&] {
    if ((flags_ & kSocketSecure) && sslContext_) result = sslContext_->peerCertificateChain();
  });
  return result;
}

int PLX_QueuedSocket::socketFD() const {
  return isOnSocketQueue() ? openSocket().fd() : -1;
}

int PLX_QueuedSocket::socket4FD() const {
  return isOnSocketQueue() && socket4_ ? socket4_->fd() : -1;
}

int PLX_QueuedSocket::socket6FD() const {
  return isOnSocketQueue() && socket6_ ? socket6_->fd() : -1;
}

// ---------------------------------------------------------------------------------------------
// Connecting

bool PLX_QueuedSocket::interfaceAddresses(const std::optional<std::string>& description,
                                          uint16_t port, std::optional<SocketAddressData>* address4,
                                          std::optional<SocketAddressData>* address6) const {
  std::string interface;
  if (description) {
    const std::string& text = *description;
    const size_t colon = text.find(':');
    interface = text.substr(0, colon);
    if (colon != std::string::npos && port == 0) {
      const std::string portText = text.substr(colon + 1, text.find(':', colon + 1) - colon - 1);
      char* end = nullptr;
      const long value = std::strtol(portText.c_str(), &end, 10);
      port = (!portText.empty() && *end == '\0' && value >= 1 && value <= 65535)
                 ? static_cast<uint16_t>(value)
                 : 0;
    }
  }
  if (interface.empty()) {
    *address4 = SocketAddressData::ipv4Any(port);
    *address6 = SocketAddressData::ipv6Any(port);
  } else if (interface == "localhost" || interface == "loopback") {
    *address4 = SocketAddressData::ipv4Loopback(port);
    *address6 = SocketAddressData::ipv6Loopback(port);
  } else {
    const auto found = platform::NetworkInterfaces::addressesOf(interface, port);
    *address4 = found.address4;
    *address6 = found.address6;
  }
  return *address4 || *address6;
}

bool PLX_QueuedSocket::preConnectWithInterface(const std::optional<std::string>& interface,
                                               ErrorOut error) {
  assertOnSocketQueue();
  if (!delegate_.lock()) {
    setError(error, Err::badConfigError(
                        "Attempting to connect without a delegate. Set a delegate first."));
    return false;
  }
  if (!delegateQueue_) {
    setError(error, Err::badConfigError("Attempting to connect without a delegate queue. Set a "
                                        "delegate queue first."));
    return false;
  }
  if (flags_ & kSocketStarted) {
    setError(error, Err::badConfigError("Attempting to connect while connected or accepting "
                                        "connections. Disconnect first."));
    return false;
  }
  if ((config_ & kIPv4Disabled) && (config_ & kIPv6Disabled)) {
    setError(error, Err::badConfigError("Both IPv4 and IPv6 have been disabled. Must enable at "
                                        "least one protocol first."));
    return false;
  }
  if (interface) {
    std::optional<SocketAddressData> address4, address6;
    if (!interfaceAddresses(interface, 0, &address4, &address6)) {
      setError(error, Err::badParamError(kUnknownInterface));
      return false;
    }
    if ((config_ & kIPv4Disabled) && !address6) {
      setError(error, Err::badParamError(
                          "IPv4 has been disabled and specified interface doesn't support IPv6."));
      return false;
    }
    if ((config_ & kIPv6Disabled) && !address4) {
      setError(error, Err::badParamError(
                          "IPv6 has been disabled and specified interface doesn't support IPv4."));
      return false;
    }
    connectInterface4_ = address4;
    connectInterface6_ = address6;
  }
  readQueue_.clear();
  writeQueue_.clear();
  return true;
}

bool PLX_QueuedSocket::connectToHost(const std::string& host, uint16_t port, ErrorOut error) {
  return connectToHost(host, port, std::nullopt, -1, error);
}

bool PLX_QueuedSocket::connectToHost(const std::string& host, uint16_t port, double timeout,
                                     ErrorOut error) {
  return connectToHost(host, port, std::nullopt, timeout, error);
}

bool PLX_QueuedSocket::connectToHost(const std::string& host, uint16_t port,
                                     const std::optional<std::string>& interface, double timeout,
                                     ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (host.empty()) {
      setError(error, Err::badParamError("Invalid host parameter (nil or \"\"). Should be a "
                                         "domain name or IP address string."));
      return;
    }
    if (!preConnectWithInterface(interface, error)) return;
    flags_ |= kSocketStarted;
    DispatchQueue::global()->async([self = shared_from_this(), host, port, index = connectIndex_] {
      // "localhost" and "loopback" never reach the resolver.
      platform::HostLookup::Result found;
      if (host == "localhost" || host == "loopback") {
        found.address4 = SocketAddressData::ipv4Loopback(port);
        found.address6 = SocketAddressData::ipv6Loopback(port);
      } else {
        found = platform::HostLookup::lookup(host, port);
      }
      self->socketQueue_->async([self, index, found] {
        if (found.errorCode != 0)
          self->lookupDidFail(index, Err::gaiError(found.errorCode));
        else
          self->lookupDidSucceed(index, found.address4, found.address6);
      });
    });
    startConnectTimeout(timeout);
    result = true;
  });
  return result;
}

void PLX_QueuedSocket::lookupDidSucceed(int index, std::optional<SocketAddressData> address4,
                                        std::optional<SocketAddressData> address6) {
  assertOnSocketQueue();
  if (index != connectIndex_) return;  // timed out or closed meanwhile
  const bool ipv4Disabled = config_ & kIPv4Disabled;
  const bool ipv6Disabled = config_ & kIPv6Disabled;
  if (ipv4Disabled && !address6) {
    closeWithError(Err::otherError("IPv4 has been disabled and DNS lookup found no IPv6 address."));
    return;
  }
  if (ipv6Disabled && !address4) {
    closeWithError(Err::otherError("IPv6 has been disabled and DNS lookup found no IPv4 address."));
    return;
  }
  if (ipv4Disabled) address4.reset();
  if (ipv6Disabled) address6.reset();
  std::optional<Error> error;
  if (!connectWithAddress(address4, address6, &error)) closeWithError(error);
}

void PLX_QueuedSocket::lookupDidFail(int index, const Error& error) {
  assertOnSocketQueue();
  if (index != connectIndex_) return;
  endConnectTimeout();
  closeWithError(error);
}

bool PLX_QueuedSocket::connectToAddress(const Bytes& address, ErrorOut error) {
  return connectToAddress(address, std::nullopt, -1, error);
}

bool PLX_QueuedSocket::connectToAddress(const Bytes& address, double timeout, ErrorOut error) {
  return connectToAddress(address, std::nullopt, timeout, error);
}

bool PLX_QueuedSocket::connectToAddress(const Bytes& address,
                                        const std::optional<std::string>& interface, double timeout,
                                        ErrorOut error) {
  bool result = false;
  runSync([&] {
    const SocketAddressData remote(address);
    if (!remote.isIPv4() && !remote.isIPv6()) {
      setError(error, Err::badParamError("A valid IPv4 or IPv6 address was not given"));
      return;
    }
    if (remote.isIPv4() && (config_ & kIPv4Disabled)) {
      setError(error, Err::badParamError("IPv4 has been disabled and an IPv4 address was passed."));
      return;
    }
    if (remote.isIPv6() && (config_ & kIPv6Disabled)) {
      setError(error, Err::badParamError("IPv6 has been disabled and an IPv6 address was passed."));
      return;
    }
    if (!preConnectWithInterface(interface, error)) return;
    std::optional<SocketAddressData> address4, address6;
    (remote.isIPv4() ? address4 : address6) = remote;
    if (!connectWithAddress(address4, address6, error)) return;
    flags_ |= kSocketStarted;
    startConnectTimeout(timeout);
    result = true;
  });
  return result;
}

bool PLX_QueuedSocket::connectWithAddress(const std::optional<SocketAddressData>& address4,
                                          const std::optional<SocketAddressData>& address6,
                                          ErrorOut error) {
  assertOnSocketQueue();
  const bool useIPv6 = address6 && ((config_ & kPreferIPv6) || !address4);
  const SocketAddressData& address = useIPv6 ? *address6 : *address4;
  const auto& interface = useIPv6 ? connectInterface6_ : connectInterface4_;
  auto opened =
      StreamSocket::open(useIPv6 ? StreamSocket::Family::kIPv6 : StreamSocket::Family::kIPv4);
  if (opened.error != 0) {
    setError(error, Err::errnoErrorWithReason(opened.error, "Error in socket() function"));
    return false;
  }
  const StreamSocket& socket = opened.socket;
  if (interface) {
    if (interface->port() != 0) socket.setReuseAddress();
    if (const int bindError = socket.bind(*interface)) {
      setError(error, Err::errnoErrorWithReason(bindError, "Error in bind() function"));
      return false;
    }
  }
  // The blocking connect works on a duplicate, so a close meanwhile can never let it reach a
  // descriptor number that was reused.
  auto connecting = std::make_shared<StreamSocket::Result>(socket.duplicate());
  (useIPv6 ? socket6_ : socket4_) = std::make_shared<StreamSocket>(std::move(opened.socket));
  DispatchQueue::global()->async(
      [self = shared_from_this(), connecting, address, index = connectIndex_] {
        const int connectError =
            connecting->error != 0 ? connecting->error : connecting->socket.connect(address);
        connecting->socket.close();
        self->socketQueue_->async([self, connectError, index] {
          if (connectError == 0)
            self->didConnect(index);
          else
            self->didNotConnect(
                index, Err::errnoErrorWithReason(connectError, "Error in connect() function"));
        });
      });
  return true;
}

void PLX_QueuedSocket::didConnect(int index) {
  assertOnSocketQueue();
  if (index != connectIndex_) return;
  flags_ |= kConnected;
  endConnectTimeout();
  const auto peer = openSocket().peerAddress();
  const std::string host = peer ? peer->host() : std::string();
  const uint16_t port = peer ? peer->port() : 0;
  notifyDelegate([host, port](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
    delegate.socketDidConnectToHost(self, host, port);
  });
  if (openSocket().setNonBlocking() != 0) {
    closeWithError(Err::otherError("Error enabling non-blocking IO on socket (fcntl)"));
    return;
  }
  setupReadAndWriteSourcesForNewlyConnectedSocket();
  // Requests queued before the connection start now.
  maybeDequeueRead();
  maybeDequeueWrite();
}

void PLX_QueuedSocket::didNotConnect(int index, const Error& error) {
  assertOnSocketQueue();
  if (index != connectIndex_) return;
  closeWithError(error);
}

PLX_QueuedSocket::SourcePtr PLX_QueuedSocket::makeTimer(double seconds,
                                                        void (PLX_QueuedSocket::*handler)()) {
  auto timer = DispatchSource::createTimer(socketQueue_);
  timer->setEventHandler([weak = weak_from_this(), handler](size_t) {
    if (auto self = weak.lock()) ((*self).*handler)();
  });
  timer->setTimer(seconds, 0, 0);
  timer->resume();
  return timer;
}

void PLX_QueuedSocket::startConnectTimeout(double timeout) {
  if (timeout >= 0) connectTimer_ = makeTimer(timeout, &PLX_QueuedSocket::doConnectTimeout);
}

void PLX_QueuedSocket::endConnectTimeout() {
  if (connectTimer_) {
    connectTimer_->cancel();
    connectTimer_.reset();
  }
  // Results of the attempt still on their way are void from now on.
  ++connectIndex_;
  connectInterface4_.reset();
  connectInterface6_.reset();
}

void PLX_QueuedSocket::doConnectTimeout() {
  endConnectTimeout();
  closeWithError(Err::connectTimeoutError());
}

// ---------------------------------------------------------------------------------------------
// Accepting

bool PLX_QueuedSocket::acceptOnPort(uint16_t port, ErrorOut error) {
  return acceptOnInterface(std::nullopt, port, error);
}

PLX_QueuedSocket::StreamSocketPtr PLX_QueuedSocket::openListener(const SocketAddressData& address,
                                                                 ErrorOut error) {
  auto opened = StreamSocket::open(address.isIPv6() ? StreamSocket::Family::kIPv6
                                                    : StreamSocket::Family::kIPv4);
  if (opened.error != 0) {
    setError(error, Err::errnoErrorWithReason(opened.error, "Error in socket() function"));
    return nullptr;
  }
  const StreamSocket& socket = opened.socket;
  int errorNumber = 0;
  const char* failure = nullptr;
  if ((errorNumber = socket.setNonBlocking()))
    failure = "Error enabling non-blocking IO on socket (fcntl)";
  else if ((errorNumber = socket.setReuseAddress()))
    failure = "Error enabling address reuse (setsockopt)";
  else if ((errorNumber = socket.bind(address)))
    failure = "Error in bind() function";
  else if ((errorNumber = socket.listen(kListenBacklog)))
    failure = "Error in listen() function";
  if (!failure) return std::make_shared<StreamSocket>(std::move(opened.socket));
  setError(error, Err::errnoErrorWithReason(errorNumber, failure));
  return nullptr;
}

PLX_QueuedSocket::SourcePtr PLX_QueuedSocket::makeAcceptSource(const StreamSocketPtr& listener) {
  auto source = DispatchSource::createRead(listener->fd(), socketQueue_);
  source->setEventHandler([weak = weak_from_this(), listener](size_t pending) {
    auto self = weak.lock();
    if (!self) return;
    for (size_t i = 0; i < std::max<size_t>(pending, 1); ++i)
      if (!self->doAccept(*listener)) break;
  });
  source->setCancelHandler([listener] { listener->close(); });
  return source;
}

bool PLX_QueuedSocket::acceptOnInterface(const std::optional<std::string>& interface, uint16_t port,
                                         ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (!delegate_.lock()) {
      setError(error, Err::badConfigError(
                          "Attempting to accept without a delegate. Set a delegate first."));
      return;
    }
    if (!delegateQueue_) {
      setError(error, Err::badConfigError("Attempting to accept without a delegate queue. Set a "
                                          "delegate queue first."));
      return;
    }
    if ((config_ & kIPv4Disabled) && (config_ & kIPv6Disabled)) {
      setError(error, Err::badConfigError("Both IPv4 and IPv6 have been disabled. Must enable "
                                          "at least one protocol first."));
      return;
    }
    if (flags_ & kSocketStarted) {
      setError(error, Err::badConfigError("Attempting to accept while connected or accepting "
                                          "connections. Disconnect first."));
      return;
    }
    readQueue_.clear();
    writeQueue_.clear();
    std::optional<SocketAddressData> address4, address6;
    if (!interfaceAddresses(interface, port, &address4, &address6)) {
      setError(error, Err::badParamError(kUnknownInterface));
      return;
    }
    if ((config_ & kIPv4Disabled) && !address6) {
      setError(error, Err::badParamError(
                          "IPv4 has been disabled and specified interface doesn't support IPv6."));
      return;
    }
    if ((config_ & kIPv6Disabled) && !address4) {
      setError(error, Err::badParamError(
                          "IPv6 has been disabled and specified interface doesn't support IPv4."));
      return;
    }
    const bool useIPv4 = !(config_ & kIPv4Disabled) && address4;
    const bool useIPv6 = !(config_ & kIPv6Disabled) && address6;
    if (useIPv4 && !(socket4_ = openListener(*address4, error))) return;
    if (useIPv6) {
      // Both families listen on one port.
      if (useIPv4 && address6->port() == 0) address6->setPort(socket4_->localAddress()->port());
      if (!(socket6_ = openListener(*address6, error))) {
        socket4_.reset();
        return;
      }
    }
    if (useIPv4) accept4Source_ = makeAcceptSource(socket4_);
    if (useIPv6) accept6Source_ = makeAcceptSource(socket6_);
    for (const auto& source : {accept4Source_, accept6Source_})
      if (source) source->resume();
    flags_ |= kSocketStarted;
    result = true;
  });
  return result;
}

bool PLX_QueuedSocket::doAccept(const StreamSocket& listener) {
  assertOnSocketQueue();
  SocketAddressData peer;
  auto accepted = listener.accept(&peer);
  if (accepted.error != 0) return false;
  if (accepted.socket.setNonBlocking() != 0) return false;
  if (!delegateQueue_) return true;  // no one could ever take the connection
  const bool isIPv4 = &listener == socket4_.get();
  auto connection = std::make_shared<StreamSocket>(std::move(accepted.socket));
  delegateQueue_->async([self = shared_from_this(), delegateWeak = delegate_,
                         delegateQueue = delegateQueue_, connection, isIPv4,
                         address = peer.bytes()] {
    const auto delegate = delegateWeak.lock();
    QueuePtr childQueue =
        delegate ? delegate->newSocketQueueForConnectionFromAddress(address, self) : nullptr;
    auto child = create(delegateWeak, delegateQueue, childQueue);
    (isIPv4 ? child->socket4_ : child->socket6_) = connection;
    child->flags_ = kSocketStarted | kConnected;
    child->socketQueue_->async([child] {
      // A close before this ran has closed the socket already.
      if (child->flags_ & kConnected) child->setupReadAndWriteSourcesForNewlyConnectedSocket();
    });
    if (delegate) delegate->socketDidAcceptNewSocket(self, child);
  });
  return true;
}

void PLX_QueuedSocket::setupReadAndWriteSourcesForNewlyConnectedSocket() {
  assertOnSocketQueue();
  const StreamSocketPtr socket = socket4_ ? socket4_ : socket6_;
  readSource_ = DispatchSource::createRead(socket->fd(), socketQueue_);
  writeSource_ = DispatchSource::createWrite(socket->fd(), socketQueue_);
  readSource_->setEventHandler([weak = weak_from_this()](size_t available) {
    auto self = weak.lock();
    if (!self) return;
    self->socketFDBytesAvailable_ = available;
    available > 0 ? self->doReadData() : self->doReadEOF();
  });
  writeSource_->setEventHandler([weak = weak_from_this()](size_t) {
    auto self = weak.lock();
    if (!self) return;
    self->flags_ |= kSocketCanAcceptBytes;
    self->doWriteData();
  });
  // The socket closes once both sources are gone.
  auto remaining = std::make_shared<std::atomic<int>>(2);
  const auto cancelHandler = [remaining, socket] {
    if (--*remaining == 0) socket->close();
  };
  readSource_->setCancelHandler(cancelHandler);
  writeSource_->setCancelHandler(cancelHandler);
  socketFDBytesAvailable_ = 0;
  flags_ &= ~kReadSourceSuspended;
  readSource_->resume();
  // A first write is tried at once, without waiting for the source.
  flags_ |= kSocketCanAcceptBytes | kWriteSourceSuspended;
}

// ---------------------------------------------------------------------------------------------
// Reading

void PLX_QueuedSocket::queueRead(std::shared_ptr<PLX_QueuedReadPacket> packet) {
  post([packet = std::move(packet)](PLX_QueuedSocket& self) {
    if ((self.flags_ & kSocketStarted) && !(self.flags_ & kForbidReadsWrites)) {
      self.readQueue_.push_back(ReadItem{packet, nullptr});
      self.maybeDequeueRead();
    }
  });
}

void PLX_QueuedSocket::readDataWithTimeout(double timeout, long tag) {
  readDataWithTimeout(timeout, nullptr, 0, 0, tag);
}

void PLX_QueuedSocket::readDataWithTimeout(double timeout, std::shared_ptr<Bytes> buffer,
                                           size_t offset, long tag) {
  readDataWithTimeout(timeout, std::move(buffer), offset, 0, tag);
}

void PLX_QueuedSocket::readDataWithTimeout(double timeout, std::shared_ptr<Bytes> buffer,
                                           size_t offset, size_t maxLength, long tag) {
  if (buffer && offset > buffer->size()) return;
  queueRead(std::make_shared<PLX_QueuedReadPacket>(std::move(buffer), offset, maxLength, timeout, 0,
                                                   std::nullopt, tag));
}

void PLX_QueuedSocket::readDataToLength(size_t length, double timeout, long tag) {
  readDataToLength(length, timeout, nullptr, 0, tag);
}

void PLX_QueuedSocket::readDataToLength(size_t length, double timeout,
                                        std::shared_ptr<Bytes> buffer, size_t offset, long tag) {
  if (length == 0 || (buffer && offset > buffer->size())) return;
  queueRead(std::make_shared<PLX_QueuedReadPacket>(std::move(buffer), offset, 0, timeout, length,
                                                   std::nullopt, tag));
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout, long tag) {
  readDataToData(data, timeout, nullptr, 0, 0, tag);
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout,
                                      std::shared_ptr<Bytes> buffer, size_t offset, long tag) {
  readDataToData(data, timeout, std::move(buffer), offset, 0, tag);
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout, size_t maxLength,
                                      long tag) {
  readDataToData(data, timeout, nullptr, 0, maxLength, tag);
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout,
                                      std::shared_ptr<Bytes> buffer, size_t offset,
                                      size_t maxLength, long tag) {
  if (data.empty() || (maxLength > 0 && maxLength < data.size())) return;
  if (buffer && offset > buffer->size()) return;
  queueRead(std::make_shared<PLX_QueuedReadPacket>(std::move(buffer), offset, maxLength, timeout, 0,
                                                   data, tag));
}

float PLX_QueuedSocket::progressOfReadReturningTag(long* tag, size_t* done, size_t* total) const {
  float result = NAN;
  runSync([&] {
    const auto& packet = currentRead_.packet;
    if (tag) *tag = packet ? packet->tag : 0;
    if (done) *done = packet ? packet->bytesDone : 0;
    if (total) *total = packet ? packet->readLength : 0;
    if (packet)
      result = packet->readLength > 0
                   ? static_cast<float>(packet->bytesDone) / static_cast<float>(packet->readLength)
                   : 1.0f;
  });
  return result;
}

void PLX_QueuedSocket::maybeDequeueRead() {
  assertOnSocketQueue();
  if (currentRead_ || !(flags_ & kConnected)) return;
  if (!readQueue_.empty()) {
    currentRead_ = std::move(readQueue_.front());
    readQueue_.pop_front();
    if (currentRead_.tls) {
      flags_ |= kStartingReadTLS;
      maybeStartTLS();
    } else {
      setupReadTimerWithTimeout(currentRead_.packet->timeout);
      doReadData();
    }
  } else if (flags_ & kDisconnectAfterReads) {
    const bool writesPending = writeQueue_.size() > 0 || static_cast<bool>(currentWrite_);
    if (!(flags_ & kDisconnectAfterWrites) || !writesPending) closeWithError(std::nullopt);
  } else if (flags_ & kSocketSecure) {
    flushSSLBuffers();
    // Watch the descriptor so that a close by the peer is noticed.
    if (preBuffer_.availableBytes() == 0) resumeReadSource();
  }
}

void PLX_QueuedSocket::suspendReadSource() {
  if (!(flags_ & kReadSourceSuspended) && readSource_) {
    readSource_->suspend();
    flags_ |= kReadSourceSuspended;
  }
}

void PLX_QueuedSocket::resumeReadSource() {
  if ((flags_ & kReadSourceSuspended) && readSource_) {
    readSource_->resume();
    flags_ &= ~kReadSourceSuspended;
  }
}

size_t PLX_QueuedSocket::tlsBytesAvailable() const {
  return sslPreBuffer_->availableBytes() + sslContext_->bufferedReadSize();
}

size_t PLX_QueuedSocket::takeFromPreBuffer(PLX_QueuedReadPacket& packet, bool* found) {
  const size_t n = packet.term ? packet.readLengthForTermWithPreBuffer(preBuffer_, found)
                               : packet.readLengthForNonTermWithHint(preBuffer_.availableBytes());
  packet.ensureCapacityForAdditionalDataOfLength(n);
  std::memcpy(packet.buffer->data() + packet.startOffset + packet.bytesDone,
              preBuffer_.readBuffer(), n);
  preBuffer_.didRead(n);
  packet.bytesDone += n;
  return n;
}

void PLX_QueuedSocket::doReadData() {
  assertOnSocketQueue();
  if (!currentRead_ || (flags_ & kReadsPaused)) {
    if (flags_ & kSocketSecure) flushSSLBuffers();
    // A readable descriptor with nothing to serve would fire without end.
    if (socketFDBytesAvailable_ > 0) suspendReadSource();
    return;
  }
  size_t estimate = socketFDBytesAvailable_;
  if (flags_ & kSocketSecure) estimate += tlsBytesAvailable();
  const bool hasBytes = estimate > 0;
  if (!hasBytes && preBuffer_.availableBytes() == 0) {
    resumeReadSource();
    return;
  }
  if (flags_ & kStartingReadTLS) {
    if (flags_ & kStartingWriteTLS)
      ssl_continueSSLHandshake();
    else
      suspendReadSource();
    return;
  }

  const std::shared_ptr<PLX_QueuedReadPacket> packet = currentRead_.packet;
  bool done = false;
  bool waiting = false;
  bool socketEOF = flags_ & kReadEOF;
  std::optional<Error> error;
  size_t totalBytesReadForCurrentRead = 0;

  const auto judgeProgress = [&] {
    if (packet->readLength > 0)
      done = packet->bytesDone == packet->readLength;
    else if (packet->term) {
      if (!done && packet->maxLength > 0 && packet->bytesDone >= packet->maxLength)
        error = Err::readMaxedOutError();
    } else
      done = packet->maxLength > 0 && packet->bytesDone == packet->maxLength;
  };

  if (preBuffer_.availableBytes() > 0) {
    totalBytesReadForCurrentRead += takeFromPreBuffer(*packet, &done);
    judgeProgress();
  }

  if (!done && !error && !socketEOF && hasBytes) {
    PLATFORM_ASSERT(preBuffer_.availableBytes() == 0, "Invalid logic");
    bool readIntoPreBuffer = false;
    const size_t bytesToRead = packet->term
                                   ? packet->readLengthForTermWithHint(estimate, &readIntoPreBuffer)
                                   : packet->readLengthForNonTermWithHint(estimate);
    uint8_t* buffer;
    if (readIntoPreBuffer) {
      preBuffer_.ensureCapacityForWrite(bytesToRead);
      buffer = preBuffer_.writeBuffer();
    } else {
      packet->ensureCapacityForAdditionalDataOfLength(bytesToRead);
      buffer = packet->buffer->data() + packet->startOffset + packet->bytesDone;
    }

    size_t bytesRead = 0;
    if (flags_ & kSocketSecure) {
      platform::TlsStatus status = platform::kTlsSuccess;
      while (status == platform::kTlsSuccess && bytesRead < bytesToRead) {
        size_t processed = 0;
        status = sslContext_->read(buffer + bytesRead, bytesToRead - bytesRead, &processed);
        bytesRead += processed;
      }
      if (status == platform::kTlsWouldBlock) {
        waiting = true;
      } else if (status == platform::kTlsClosedGracefully || status == platform::kTlsClosedAbort) {
        socketEOF = true;
        sslErrCode_ = status;
      } else if (status != platform::kTlsSuccess) {
        error = Err::sslError(status, sslContext_->failureReason());
      }
    } else {
      const auto result = openSocket().read(buffer, bytesToRead);
      if (result.error != 0) {
        if (result.wouldBlock())
          waiting = true;
        else
          error = Err::errnoErrorWithReason(result.error, "Error in read() function");
        socketFDBytesAvailable_ = 0;
      } else if (result.bytes == 0) {
        socketEOF = true;
        socketFDBytesAvailable_ = 0;
      } else {
        bytesRead = result.bytes;
        if (bytesRead < bytesToRead || bytesRead >= socketFDBytesAvailable_)
          socketFDBytesAvailable_ = 0;
        else
          socketFDBytesAvailable_ -= bytesRead;
        if (socketFDBytesAvailable_ == 0) waiting = true;
      }
    }

    if (bytesRead > 0) {
      if (packet->readLength > 0) {
        PLATFORM_ASSERT(!readIntoPreBuffer, "Invalid logic");
        packet->bytesDone += bytesRead;
        totalBytesReadForCurrentRead += bytesRead;
        done = packet->bytesDone == packet->readLength;
      } else if (packet->term) {
        if (readIntoPreBuffer) {
          preBuffer_.didWrite(bytesRead);
          totalBytesReadForCurrentRead += takeFromPreBuffer(*packet, &done);
        } else {
          const ssize_t overflow =
              packet->searchForTermAfterPreBuffering(static_cast<ssize_t>(bytesRead));
          size_t kept = bytesRead;
          if (overflow > 0) {
            // The bytes after the terminator belong to the next read.
            kept = bytesRead - static_cast<size_t>(overflow);
            preBuffer_.ensureCapacityForWrite(static_cast<size_t>(overflow));
            std::memcpy(preBuffer_.writeBuffer(), buffer + kept, static_cast<size_t>(overflow));
            preBuffer_.didWrite(static_cast<size_t>(overflow));
          }
          done = overflow >= 0;
          packet->bytesDone += kept;
          totalBytesReadForCurrentRead += kept;
        }
        if (!done && packet->maxLength > 0 && packet->bytesDone >= packet->maxLength)
          error = Err::readMaxedOutError();
      } else {
        packet->bytesDone += bytesRead;
        totalBytesReadForCurrentRead += bytesRead;
        done = true;
      }
    }
  }

  // A read of whatever is available is done with what the pre-buffer gave.
  if (!done && packet->readLength == 0 && !packet->term && totalBytesReadForCurrentRead > 0)
    done = true;

  if (done) {
    completeCurrentRead();
    if (!error && (!socketEOF || preBuffer_.availableBytes() > 0)) maybeDequeueRead();
  } else if (totalBytesReadForCurrentRead > 0) {
    notifyDelegate([length = totalBytesReadForCurrentRead, tag = packet->tag](
                       Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
      delegate.socketDidReadPartialDataOfLength(self, length, tag);
    });
  }

  if (error)
    closeWithError(error);
  else if (!(flags_ & kConnected))
    return;  // closed by a read served above
  else if (socketEOF)
    doReadEOF();
  else if (waiting)
    resumeReadSource();
  else if (!done && (flags_ & kSocketSecure) && tlsBytesAvailable() > 0)
    // The pass ended on its length estimate with records still held: no event would come.
    post([](PLX_QueuedSocket& self) { self.doReadData(); });
  else if (!done)
    // Everything known to be available is used up, some of it perhaps decrypted ahead while
    // the source was suspended: the rest must come from the descriptor.
    resumeReadSource();
}

void PLX_QueuedSocket::doReadEOF() {
  assertOnSocketQueue();
  flags_ |= kReadEOF;
  if (flags_ & kSocketSecure) flushSSLBuffers();

  bool shouldDisconnect = true;
  std::optional<Error> error;
  if (flags_ & (kStartingReadTLS | kStartingWriteTLS)) {
    error = Err::sslError(platform::kTlsClosedAbort);
  } else if ((flags_ & kReadStreamClosed) || preBuffer_.availableBytes() > 0) {
    shouldDisconnect = false;  // queued reads can still be served
  } else if (config_ & kAllowHalfDuplex) {
    if (openSocket().isWritableNow()) {
      shouldDisconnect = false;
      flags_ |= kReadStreamClosed;
      notifyDelegate([](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
        delegate.socketDidCloseReadStream(self);
      });
    }
  }

  if (!shouldDisconnect) {
    suspendReadSource();
    return;
  }
  if (!error) {
    error = (sslErrCode_ != 0 && sslErrCode_ != platform::kTlsClosedGracefully)
                ? Err::sslError(sslErrCode_)
                : Err::connectionClosedError();
  }
  closeWithError(error);
}

void PLX_QueuedSocket::completeCurrentRead() {
  assertOnSocketQueue();
  const auto packet = currentRead_.packet;
  PLATFORM_ASSERT(packet, "Trying to complete current read when there is no current read.");
  auto result = std::make_shared<Bytes>();
  if (packet->bufferOwner) {
    packet->buffer->resize(packet->bytesDone);
    *result = std::move(*packet->buffer);
  } else {
    const size_t readSize = packet->startOffset + packet->bytesDone;
    if (packet->buffer->size() > packet->originalBufferLength)
      packet->buffer->resize(std::max(readSize, packet->originalBufferLength));
    const auto begin = packet->buffer->begin() + static_cast<std::ptrdiff_t>(packet->startOffset);
    result->assign(begin, begin + static_cast<std::ptrdiff_t>(packet->bytesDone));
  }
  notifyDelegate([result, tag = packet->tag](Delegate& delegate,
                                             const std::shared_ptr<PLX_QueuedSocket>& self) {
    delegate.socketDidReadData(self, *result, tag);
  });
  endCurrentRead();
}

void PLX_QueuedSocket::endCurrentRead() {
  if (readTimer_) {
    readTimer_->cancel();
    readTimer_.reset();
  }
  currentRead_ = ReadItem{};
}

void PLX_QueuedSocket::setupReadTimerWithTimeout(double timeout) {
  if (timeout >= 0) readTimer_ = makeTimer(timeout, &PLX_QueuedSocket::doReadTimeout);
}

void PLX_QueuedSocket::doReadTimeout() {
  flags_ |= kReadsPaused;
  const auto delegate = delegate_.lock();
  const auto packet = currentRead_.packet;
  if (!delegate || !delegateQueue_ || !packet) {
    doReadTimeoutWithExtension(0);
    return;
  }
  delegateQueue_->async([delegate, self = shared_from_this(), tag = packet->tag,
                         elapsed = packet->timeout, done = packet->bytesDone] {
    const double extension = delegate->socketShouldTimeoutReadWithTag(self, tag, elapsed, done);
    self->socketQueue_->async([self, extension] { self->doReadTimeoutWithExtension(extension); });
  });
}

void PLX_QueuedSocket::doReadTimeoutWithExtension(double extension) {
  assertOnSocketQueue();
  if (!currentRead_.packet) return;
  if (extension > 0) {
    currentRead_.packet->timeout += extension;
    if (readTimer_) readTimer_->setTimer(extension, 0, 0);
    flags_ &= ~kReadsPaused;
    doReadData();
  } else {
    closeWithError(Err::readTimeoutError());
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

void PLX_QueuedSocket::writeData(Bytes data, double timeout, long tag) {
  if (data.empty()) return;
  writeData(std::make_shared<const Bytes>(std::move(data)), timeout, tag);
}

void PLX_QueuedSocket::writeData(std::shared_ptr<const Bytes> data, double timeout, long tag) {
  if (!data || data->empty()) return;
  auto packet = std::make_shared<PLX_QueuedWritePacket>(std::move(data), timeout, tag);
  post([packet](PLX_QueuedSocket& self) {
    if ((self.flags_ & kSocketStarted) && !(self.flags_ & kForbidReadsWrites)) {
      self.writeQueue_.push_back(WriteItem{packet, nullptr});
      self.maybeDequeueWrite();
    }
  });
}

float PLX_QueuedSocket::progressOfWriteReturningTag(long* tag, size_t* done, size_t* total) const {
  float result = NAN;
  runSync([&] {
    const auto& packet = currentWrite_.packet;
    const size_t length = packet ? packet->buffer->size() : 0;
    if (tag) *tag = packet ? packet->tag : 0;
    if (done) *done = packet ? packet->bytesDone : 0;
    if (total) *total = length;
    if (packet) result = static_cast<float>(packet->bytesDone) / static_cast<float>(length);
  });
  return result;
}

void PLX_QueuedSocket::maybeDequeueWrite() {
  assertOnSocketQueue();
  if (currentWrite_ || !(flags_ & kConnected)) return;
  if (!writeQueue_.empty()) {
    currentWrite_ = std::move(writeQueue_.front());
    writeQueue_.pop_front();
    if (currentWrite_.tls) {
      flags_ |= kStartingWriteTLS;
      maybeStartTLS();
    } else {
      setupWriteTimerWithTimeout(currentWrite_.packet->timeout);
      doWriteData();
    }
  } else if (flags_ & kDisconnectAfterWrites) {
    const bool readsPending = readQueue_.size() > 0 || static_cast<bool>(currentRead_);
    if (!(flags_ & kDisconnectAfterReads) || !readsPending) closeWithError(std::nullopt);
  }
}

void PLX_QueuedSocket::suspendWriteSource() {
  if (!(flags_ & kWriteSourceSuspended) && writeSource_) {
    writeSource_->suspend();
    flags_ |= kWriteSourceSuspended;
  }
}

void PLX_QueuedSocket::resumeWriteSource() {
  if ((flags_ & kWriteSourceSuspended) && writeSource_) {
    writeSource_->resume();
    flags_ &= ~kWriteSourceSuspended;
  }
}

void PLX_QueuedSocket::doWriteData() {
  assertOnSocketQueue();
  if (!currentWrite_ || (flags_ & kWritesPaused)) {
    if (flags_ & kSocketCanAcceptBytes) suspendWriteSource();
    return;
  }
  if (!(flags_ & kSocketCanAcceptBytes)) {
    resumeWriteSource();
    return;
  }
  if (flags_ & kStartingWriteTLS) {
    // The handshake resumes the source itself when it has bytes the descriptor refuses.
    suspendWriteSource();
    if (flags_ & kStartingReadTLS) ssl_continueSSLHandshake();
    return;
  }

  const std::shared_ptr<PLX_QueuedWritePacket> packet = currentWrite_.packet;
  const Bytes& bytes = *packet->buffer;
  bool waiting = false;
  std::optional<Error> error;
  size_t bytesWritten = 0;

  if (flags_ & kSocketSecure) {
    if (sslWriteCachedLength_ > 0) {
      // The session holds this slice from the last pass; the same call sends it on.
      size_t processed = 0;
      const auto status =
          sslContext_->write(bytes.data() + packet->bytesDone, sslWriteCachedLength_, &processed);
      if (status == platform::kTlsWouldBlock) {
        waiting = true;
      } else if (status != platform::kTlsSuccess) {
        error = Err::sslError(status, sslContext_->failureReason());
      } else {
        bytesWritten = sslWriteCachedLength_;
        sslWriteCachedLength_ = 0;
      }
    }
    while (!waiting && !error && packet->bytesDone + bytesWritten < bytes.size()) {
      const size_t slice =
          std::min(bytes.size() - packet->bytesDone - bytesWritten, kMaxTlsWriteSlice);
      size_t processed = 0;
      const auto status =
          sslContext_->write(bytes.data() + packet->bytesDone + bytesWritten, slice, &processed);
      if (status == platform::kTlsWouldBlock) {
        waiting = true;
        sslWriteCachedLength_ = slice;
      } else if (status != platform::kTlsSuccess) {
        error = Err::sslError(status, sslContext_->failureReason());
      } else {
        bytesWritten += processed;
      }
    }
  } else {
    const auto result =
        openSocket().write(bytes.data() + packet->bytesDone, bytes.size() - packet->bytesDone);
    if (result.error != 0) {
      if (result.wouldBlock())
        waiting = true;
      else
        error = Err::errnoErrorWithReason(result.error, "Error in write() function");
    } else {
      bytesWritten = result.bytes;
    }
  }

  if (waiting) {
    flags_ &= ~kSocketCanAcceptBytes;
    resumeWriteSource();
  }
  packet->bytesDone += bytesWritten;
  const bool done = packet->bytesDone == bytes.size();
  if (done) {
    completeCurrentWrite();
    if (!error) maybeDequeueWrite();
  } else {
    if (!waiting && !error) {
      // The descriptor took only part: wait for room.
      flags_ &= ~kSocketCanAcceptBytes;
      resumeWriteSource();
    }
    if (bytesWritten > 0) {
      notifyDelegate([bytesWritten, tag = packet->tag](
                         Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
        delegate.socketDidWritePartialDataOfLength(self, bytesWritten, tag);
      });
    }
  }
  if (error) closeWithError(error);
}

void PLX_QueuedSocket::completeCurrentWrite() {
  assertOnSocketQueue();
  const auto packet = currentWrite_.packet;
  PLATFORM_ASSERT(packet, "Trying to complete current write when there is no current write.");
  notifyDelegate(
      [tag = packet->tag](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
        delegate.socketDidWriteDataWithTag(self, tag);
      });
  endCurrentWrite();
}

void PLX_QueuedSocket::endCurrentWrite() {
  if (writeTimer_) {
    writeTimer_->cancel();
    writeTimer_.reset();
  }
  currentWrite_ = WriteItem{};
}

void PLX_QueuedSocket::setupWriteTimerWithTimeout(double timeout) {
  if (timeout >= 0) writeTimer_ = makeTimer(timeout, &PLX_QueuedSocket::doWriteTimeout);
}

void PLX_QueuedSocket::doWriteTimeout() {
  flags_ |= kWritesPaused;
  const auto delegate = delegate_.lock();
  const auto packet = currentWrite_.packet;
  if (!delegate || !delegateQueue_ || !packet) {
    doWriteTimeoutWithExtension(0);
    return;
  }
  delegateQueue_->async([delegate, self = shared_from_this(), tag = packet->tag,
                         elapsed = packet->timeout, done = packet->bytesDone] {
    const double extension = delegate->socketShouldTimeoutWriteWithTag(self, tag, elapsed, done);
    self->socketQueue_->async([self, extension] { self->doWriteTimeoutWithExtension(extension); });
  });
}

void PLX_QueuedSocket::doWriteTimeoutWithExtension(double extension) {
  assertOnSocketQueue();
  if (!currentWrite_.packet) return;
  if (extension > 0) {
    currentWrite_.packet->timeout += extension;
    if (writeTimer_) writeTimer_->setTimer(extension, 0, 0);
    flags_ &= ~kWritesPaused;
    doWriteData();
  } else {
    closeWithError(Err::writeTimeoutError());
  }
}

// ---------------------------------------------------------------------------------------------
// TLS

void PLX_QueuedSocket::startTLS(platform::TlsSettings settings) {
  auto marker = std::make_shared<PLX_QueuedSpecialPacket>(std::move(settings));
  post([marker](PLX_QueuedSocket& self) {
    if ((self.flags_ & kSocketStarted) && !(self.flags_ & kForbidReadsWrites) &&
        !(self.flags_ & kQueuedTLS)) {
      self.readQueue_.push_back(ReadItem{nullptr, marker});
      self.writeQueue_.push_back(WriteItem{nullptr, marker});
      self.flags_ |= kQueuedTLS;
      self.maybeDequeueRead();
      self.maybeDequeueWrite();
    }
  });
}

void PLX_QueuedSocket::maybeStartTLS() {
  // Only once every earlier read and write has finished.
  if ((flags_ & kStartingReadTLS) && (flags_ & kStartingWriteTLS)) ssl_startTLS();
}

void PLX_QueuedSocket::ssl_startTLS() {
  assertOnSocketQueue();
  const platform::TlsSettings& settings = currentRead_.tls->tlsSettings;
  platform::TlsSetupStep step = platform::TlsSetupStep::kCreateContext;
  const auto context = platform::TlsContext::create(settings, &step);
  if (context) {
    // The session is a member: its I/O callbacks cannot outlive this socket.
    sslContext_ = platform::TlsSession::create(
        context,
        [this](uint8_t* buffer, size_t length) { return sslReadWithBuffer(buffer, length); },
        [this](const uint8_t* bytes, size_t length) { return sslWriteWithBuffer(bytes, length); },
        &step);
  }
  if (!sslContext_) {
    closeWithError(Err::otherError(setupStepMessage(step)));
    return;
  }
  // Handshake bytes that came with earlier data go to the TLS input.
  sslPreBuffer_ = std::make_unique<PLX_QueuedSocketPreBuffer>(4096);
  const size_t held = preBuffer_.availableBytes();
  if (held > 0) {
    sslPreBuffer_->ensureCapacityForWrite(held);
    std::memcpy(sslPreBuffer_->writeBuffer(), preBuffer_.readBuffer(), held);
    sslPreBuffer_->didWrite(held);
    preBuffer_.didRead(held);
  }
  sslErrCode_ = 0;
  ssl_continueSSLHandshake();
}

void PLX_QueuedSocket::ssl_continueSSLHandshake() {
  assertOnSocketQueue();
  const platform::TlsStatus status = sslContext_->handshake();
  if (status == platform::kTlsWouldBlock) return;
  if (status != platform::kTlsSuccess) {
    closeWithError(Err::sslError(status, sslContext_->failureReason()));
    return;
  }
  flags_ &= ~(kStartingReadTLS | kStartingWriteTLS);
  flags_ |= kSocketSecure;
  notifyDelegate([](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
    delegate.socketDidSecure(self);
  });
  endCurrentRead();
  endCurrentWrite();
  maybeDequeueRead();
  maybeDequeueWrite();
}

TlsIoResult PLX_QueuedSocket::sslReadWithBuffer(uint8_t* buffer, size_t length) {
  PLATFORM_ASSERT(isOnSocketQueue(), "What the deuce?");
  if (socketFDBytesAvailable_ == 0 && sslPreBuffer_->availableBytes() == 0) {
    resumeReadSource();
    return {0, TlsIoResult::Status::kWouldBlock};
  }
  size_t totalRead = 0;
  if (const size_t held = sslPreBuffer_->availableBytes(); held > 0) {
    const size_t taken = std::min(length, held);
    std::memcpy(buffer, sslPreBuffer_->readBuffer(), taken);
    sslPreBuffer_->didRead(taken);
    totalRead = taken;
    if (totalRead == length) return {totalRead, TlsIoResult::Status::kOk};
  }
  bool socketError = false;
  if (socketFDBytesAvailable_ > 0) {
    const size_t wanted = length - totalRead;
    // Read ahead the whole estimate when less is wanted: records arrive in small pieces.
    const bool readAhead = wanted < socketFDBytesAvailable_;
    const size_t bytesToRead = readAhead ? socketFDBytesAvailable_ : wanted;
    uint8_t* target = buffer + totalRead;
    if (readAhead) {
      sslPreBuffer_->ensureCapacityForWrite(bytesToRead);
      target = sslPreBuffer_->writeBuffer();
    }
    const auto result = openSocket().read(target, bytesToRead);
    if (result.bytes == 0) {
      socketError = !result.wouldBlock();
      socketFDBytesAvailable_ = 0;
    } else {
      const size_t count = result.bytes;
      socketFDBytesAvailable_ =
          count >= socketFDBytesAvailable_ ? 0 : socketFDBytesAvailable_ - count;
      if (readAhead) {
        sslPreBuffer_->didWrite(count);
        const size_t taken = std::min(count, wanted);
        std::memcpy(buffer + totalRead, sslPreBuffer_->readBuffer(), taken);
        sslPreBuffer_->didRead(taken);
        totalRead += taken;
      } else {
        totalRead += count;
      }
    }
  }
  if (totalRead == length) return {totalRead, TlsIoResult::Status::kOk};
  if (socketError) return {totalRead, TlsIoResult::Status::kClosed};
  return {totalRead, TlsIoResult::Status::kWouldBlock};
}

TlsIoResult PLX_QueuedSocket::sslWriteWithBuffer(const uint8_t* bytes, size_t length) {
  PLATFORM_ASSERT(isOnSocketQueue(), "What the deuce?");
  if (!(flags_ & kSocketCanAcceptBytes)) {
    resumeWriteSource();
    return {0, TlsIoResult::Status::kWouldBlock};
  }
  const auto result = openSocket().write(bytes, length);
  if (result.bytes == 0) {
    flags_ &= ~kSocketCanAcceptBytes;
    if (result.error != 0 && !result.wouldBlock()) return {0, TlsIoResult::Status::kClosed};
    resumeWriteSource();
    return {0, TlsIoResult::Status::kWouldBlock};
  }
  const size_t count = result.bytes;
  return {count, count == length ? TlsIoResult::Status::kOk : TlsIoResult::Status::kWouldBlock};
}

void PLX_QueuedSocket::flushSSLBuffers() {
  assertOnSocketQueue();
  PLATFORM_ASSERT(flags_ & kSocketSecure, "Cannot flush ssl buffers on non-secure socket");
  if (preBuffer_.availableBytes() > 0) return;
  // Decrypt ahead, so that the peer's TLS close is seen even with no read pending.
  size_t estimate = socketFDBytesAvailable_ + tlsBytesAvailable();
  while (estimate > 0) {
    preBuffer_.ensureCapacityForWrite(estimate);
    size_t processed = 0;
    const auto status = sslContext_->read(preBuffer_.writeBuffer(), estimate, &processed);
    preBuffer_.didWrite(processed);
    if (status != platform::kTlsSuccess) break;
    estimate = socketFDBytesAvailable_ + tlsBytesAvailable();
  }
}

// ---------------------------------------------------------------------------------------------
// Closing

void PLX_QueuedSocket::disconnect() {
  runSync([this] {
    if (flags_ & kSocketStarted) closeWithError(std::nullopt);
  });
}

void PLX_QueuedSocket::disconnectAfterReading() {
  post([](PLX_QueuedSocket& self) {
    if (!(self.flags_ & kSocketStarted)) return;
    self.flags_ |= kForbidReadsWrites | kDisconnectAfterReads;
    self.maybeClose();
  });
}

void PLX_QueuedSocket::disconnectAfterWriting() {
  post([](PLX_QueuedSocket& self) {
    if (!(self.flags_ & kSocketStarted)) return;
    self.flags_ |= kForbidReadsWrites | kDisconnectAfterWrites;
    self.maybeClose();
  });
}

void PLX_QueuedSocket::disconnectAfterReadingAndWriting() {
  post([](PLX_QueuedSocket& self) {
    if (!(self.flags_ & kSocketStarted)) return;
    self.flags_ |= kForbidReadsWrites | kDisconnectAfterReads | kDisconnectAfterWrites;
    self.maybeClose();
  });
}

void PLX_QueuedSocket::maybeClose() {
  assertOnSocketQueue();
  const bool readsPending = !readQueue_.empty() || static_cast<bool>(currentRead_);
  const bool writesPending = !writeQueue_.empty() || static_cast<bool>(currentWrite_);
  bool shouldClose = false;
  if (flags_ & kDisconnectAfterReads)
    shouldClose = !readsPending && (!(flags_ & kDisconnectAfterWrites) || !writesPending);
  else if (flags_ & kDisconnectAfterWrites)
    shouldClose = !writesPending;
  if (shouldClose) closeWithError(std::nullopt);
}

void PLX_QueuedSocket::closeWithError(const std::optional<Error>& error, bool tellDelegate) {
  assertOnSocketQueue();
  endConnectTimeout();
  if (currentRead_) endCurrentRead();
  if (currentWrite_) endCurrentWrite();
  readQueue_.clear();
  writeQueue_.clear();
  preBuffer_.reset();

  if (sslPreBuffer_) sslPreBuffer_->reset();
  sslErrCode_ = 0;
  sslWriteCachedLength_ = 0;
  if (sslContext_) {
    sslContext_->close();
    sslContext_.reset();
  }

  if (!(flags_ & kConnected)) {
    // Ends a connect that still blocks on its own copy of the descriptor.
    for (const auto& socket : {socket4_, socket6_})
      if (socket) socket->shutdownBoth();
  }
  if (!accept4Source_ && !accept6Source_ && !readSource_ && !writeSource_) {
    for (const auto& socket : {socket4_, socket6_})
      if (socket) socket->close();
  } else {
    // The cancel handlers close the sockets.
    for (SourcePtr* source : {&accept4Source_, &accept6Source_}) {
      if (*source) (*source)->cancel();
      source->reset();
    }
    if (readSource_) {
      readSource_->cancel();
      if (flags_ & kReadSourceSuspended) readSource_->resume();
      readSource_.reset();
    }
    if (writeSource_) {
      writeSource_->cancel();
      if (flags_ & kWriteSourceSuspended) writeSource_->resume();
      writeSource_.reset();
    }
  }
  socket4_.reset();
  socket6_.reset();

  const bool wasStarted = flags_ & kSocketStarted;
  socketFDBytesAvailable_ = 0;
  flags_ = 0;
  if (wasStarted && tellDelegate) {
    notifyDelegate([error](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
      delegate.socketDidDisconnect(self, error);
    });
  }
}

// ---------------------------------------------------------------------------------------------
// Address helpers

std::optional<std::string> PLX_QueuedSocket::hostFromAddress(const Bytes& address) {
  std::string host;
  if (!getHost(&host, nullptr, address)) return std::nullopt;
  return host;
}

uint16_t PLX_QueuedSocket::portFromAddress(const Bytes& address) {
  uint16_t port = 0;
  return getHost(nullptr, &port, address) ? port : 0;
}

bool PLX_QueuedSocket::getHost(std::string* host, uint16_t* port, const Bytes& address) {
  return platform::hostAndPortFromAddressBytes(address, host, port);
}

PLX_QueuedSocket::Bytes PLX_QueuedSocket::CRLFData() {
  return {'\r', '\n'};
}
PLX_QueuedSocket::Bytes PLX_QueuedSocket::CRData() {
  return {'\r'};
}
PLX_QueuedSocket::Bytes PLX_QueuedSocket::LFData() {
  return {'\n'};
}
PLX_QueuedSocket::Bytes PLX_QueuedSocket::ZeroData() {
  return {0};
}
