/*
 * Brings a socket into use, by connecting to a host or address or by listening for connections.
 * connectToHost first resolves the name on a global queue, while connectToAddress skips that step;
 * both go through connectWithAddress, whose blocking connect also runs on a global queue and
 * reports back to the socket queue. Such results carry the connectIndex_ they started under and
 * are dropped once it has moved on. Accepting opens a listener per usable address family and hands
 * each connection to the delegate as a new socket object. Both routes end by creating the read and
 * write sources.
 */
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "internal/PLX_QueuedSocketFlags.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/net/HostLookup.h"
#include "platform/net/NetworkInterfaces.h"

using platform::DispatchQueue;
using platform::DispatchSource;
using platform::StreamSocket;
using Err = PLX_QueuedSocketError;
using enum plx_queued_socket::Flag;
using enum plx_queued_socket::Config;

namespace {

constexpr int kListenBacklog = 1024;

constexpr const char* kUnknownInterface =
    "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address.";

// Callers may pass a null out pointer when the boolean result is enough for them.
void setError(PLX_QueuedSocket::ErrorOut out, const platform::Error& error) {
  if (out) *out = error;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connecting

bool PLX_QueuedSocket::interfaceAddresses(const std::optional<std::string>& description,
                                          uint16_t port, std::optional<SocketAddressData>* address4,
                                          std::optional<SocketAddressData>* address6) const {
  // The text is an interface name or address with an optional port after a colon. A nonzero port
  // argument wins: "en1:8082" gives port 8082 when the argument is 0, but 80 when the argument is
  // 80.
  std::string interface;
  if (description) {
    const std::string& text = *description;
    const size_t colon = text.find(':');
    interface = text.substr(0, colon);
    if (colon != std::string::npos && port == 0) {
      const std::string portText = text.substr(colon + 1, text.find(':', colon + 1) - colon - 1);
      char* end = nullptr;
      const long value = std::strtol(portText.c_str(), &end, 10);
      // The whole text must be a number in the port range. "8082" passes, while "80x", "0" and
      // "70000" all become 0, which lets the system choose a port instead of failing the call.
      port = (!portText.empty() && *end == '\0' && value >= 1 && value <= 65535)
                 ? static_cast<uint16_t>(value)
                 : 0;
    }
  }
  // Covers a missing description as well as text such as ":8082", which means every interface on
  // port 8082.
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
  // One family is enough for success, so callers must check which of the two addresses is set.
  return *address4 || *address6;
}

bool PLX_QueuedSocket::preConnectWithInterface(const std::optional<std::string>& interface,
                                               ErrorOut error) {
  // Nothing is stored until all checks have passed, so a refused attempt leaves the socket's state
  // as it was.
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
  // Set while connecting, connected or listening, and cleared by closeWithError, so one object
  // serves one use at a time.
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
    // Port 0 lets a port in the interface text take effect as the local port of the connection.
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
    // Kept for connectWithAddress, which may run only after the lookup; endConnectTimeout clears
    // them.
    connectInterface4_ = address4;
    connectInterface6_ = address6;
  }
  // Requests left from before must not run on the new connection. Those queued from here on wait
  // until didConnect starts them.
  readQueue_.clear();
  writeQueue_.clear();
  return true;
}

bool PLX_QueuedSocket::connectToHost(const std::string& host, uint16_t port, ErrorOut error) {
  // A negative timeout means no limit, as startConnectTimeout then creates no timer.
  return connectToHost(host, port, std::nullopt, -1, error);
}

bool PLX_QueuedSocket::connectToHost(const std::string& host, uint16_t port, double timeout,
                                     ErrorOut error) {
  return connectToHost(host, port, std::nullopt, timeout, error);
}

bool PLX_QueuedSocket::connectToHost(const std::string& host, uint16_t port,
                                     const std::optional<std::string>& interface, double timeout,
                                     ErrorOut error) {
  // A return inside the block leaves only the block, so each refusal below ends with this still
  // false.
  bool result = false;
  runSync([&] {
    if (host.empty()) {
      setError(error, Err::badParamError("Invalid host parameter (nil or \"\"). Should be a "
                                         "domain name or IP address string."));
      return;
    }
    if (!preConnectWithInterface(interface, error)) return;
    // Set before the lookup starts, so that a second connect is refused and disconnect() works in
    // the meantime. From here on failures reach the delegate through closeWithError, not the
    // caller.
    flags_ |= kSocketStarted;
    // The lookup can block, so it stays off the socket queue. The block holds the socket strongly
    // until the result is delivered and takes the index by value to recognise a stale attempt.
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
    // One timer spans both the lookup and the connect, as it runs until didConnect or a close ends
    // it.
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
  // A disabled family cannot stand in for the missing one, so the attempt ends here even though an
  // address was found.
  if (ipv4Disabled && !address6) {
    closeWithError(Err::otherError("IPv4 has been disabled and DNS lookup found no IPv6 address."));
    return;
  }
  if (ipv6Disabled && !address4) {
    closeWithError(Err::otherError("IPv6 has been disabled and DNS lookup found no IPv4 address."));
    return;
  }
  // connectWithAddress looks only at the preference, not at the disabled flags, so an address of a
  // disabled family has to be removed before the call.
  if (ipv4Disabled) address4.reset();
  if (ipv6Disabled) address6.reset();
  std::optional<Error> error;
  // connectToHost has already returned true, so this failure can only be reported by closing.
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
    // The address is judged before the common checks, so a malformed or disabled one is reported
    // ahead of a missing delegate.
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
    // A failure to open or bind goes straight back to the caller. The started flag is not set yet,
    // and the delegate hears nothing.
    if (!connectWithAddress(address4, address6, error)) return;
    // The connect result arrives through the socket queue, which this block occupies, so the flag
    // and the timer are in place before didConnect can run.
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
  // IPv6 is used when preferred or when it is the only address; with both present and no
  // preference IPv4 wins. At least one address must be set, since address4 is dereferenced
  // otherwise. Only the chosen address is tried, with no fallback to the other.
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
  // Binding before the connect fixes the local end. Address reuse matters only for a specific
  // local port, which may still be held by an earlier connection.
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
        // A failed duplicate skips the connect, and its error is reported in the same way as a
        // failed connect.
        const int connectError =
            connecting->error != 0 ? connecting->error : connecting->socket.connect(address);
        // Closes only the duplicate; the connection lives on through the descriptor kept in
        // socket4_ or socket6_.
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
  // A timeout or close has moved the index on, and the socket may already serve another attempt.
  if (index != connectIndex_) return;
  // From now on closeWithError skips the shutdown that is meant for a connect still in progress.
  flags_ |= kConnected;
  endConnectTimeout();
  // The peer may be gone already; the delegate then gets an empty host and port 0.
  const auto peer = openSocket().peerAddress();
  const std::string host = peer ? peer->host() : std::string();
  const uint16_t port = peer ? peer->port() : 0;
  // Queued before the next step can fail, so that the delegate hears of the connection before it
  // hears of a disconnect.
  notifyDelegate([host, port](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
    delegate.socketDidConnectToHost(self, host, port);
  });
  // Done only after the connect, because a duplicated descriptor shares this mode: set earlier, it
  // would make the connect return before it had finished.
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
  // The socket owns its timer, so a strong reference here would form a cycle and keep both alive.
  timer->setEventHandler([weak = weak_from_this(), handler](size_t) {
    if (auto self = weak.lock()) ((*self).*handler)();
  });
  timer->setTimer(seconds, 0, 0);
  timer->resume();
  return timer;
}

void PLX_QueuedSocket::startConnectTimeout(double timeout) {
  // Zero still creates a timer, one that is due at once; only negative values mean no limit.
  if (timeout >= 0) connectTimer_ = makeTimer(timeout, &PLX_QueuedSocket::doConnectTimeout);
}

void PLX_QueuedSocket::endConnectTimeout() {
  if (connectTimer_) {
    // Runs on success, failure and every close, so it must work without a timer too.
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
  // The error tells the delegate that this was a timeout and not a requested close, which carries
  // none.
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
  // Each step returns 0 or an error number, and the first failure ends the chain. Reuse has to be
  // set before bind, and bind has to come before listen. Non-blocking mode keeps an accept with
  // nothing waiting from stalling the socket queue.
  if ((errorNumber = socket.setNonBlocking()))
    failure = "Error enabling non-blocking IO on socket (fcntl)";
  else if ((errorNumber = socket.setReuseAddress()))
    failure = "Error enabling address reuse (setsockopt)";
  else if ((errorNumber = socket.bind(address)))
    failure = "Error in bind() function";
  else if ((errorNumber = socket.listen(kListenBacklog)))
    failure = "Error in listen() function";
  // The descriptor moves into the shared object only once every step has succeeded.
  if (!failure) return std::make_shared<StreamSocket>(std::move(opened.socket));
  setError(error, Err::errnoErrorWithReason(errorNumber, failure));
  return nullptr;
}

PLX_QueuedSocket::SourcePtr PLX_QueuedSocket::makeAcceptSource(const StreamSocketPtr& listener) {
  auto source = DispatchSource::createRead(listener->fd(), socketQueue_);
  // Tries at least once even if the count is 0, and otherwise up to the reported number: with 3
  // pending, doAccept runs three times unless one call returns false.
  source->setEventHandler([weak = weak_from_this(), listener](size_t pending) {
    auto self = weak.lock();
    if (!self) return;
    for (size_t i = 0; i < std::max<size_t>(pending, 1); ++i)
      if (!self->doAccept(*listener)) break;
  });
  // Holding the listener here keeps its descriptor open for as long as the source may watch it.
  // closeWithError relies on this handler to close it.
  source->setCancelHandler([listener] { listener->close(); });
  return source;
}

bool PLX_QueuedSocket::acceptOnInterface(const std::optional<std::string>& interface, uint16_t port,
                                         ErrorOut error) {
  bool result = false;
  runSync([&] {
    // Accepted connections are delivered only through the delegate, so listening without one is
    // refused.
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
    // The port argument takes precedence; a port in the interface text counts only when the
    // argument is 0.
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
    // A family is used if it is enabled and the interface has an address for it. The checks above
    // guarantee that at least one remains.
    const bool useIPv4 = !(config_ & kIPv4Disabled) && address4;
    const bool useIPv6 = !(config_ & kIPv6Disabled) && address6;
    // IPv4 goes first because, with port 0, the system picks its port during bind. That port, say
    // 50000, is then read back and given to the IPv6 address.
    if (useIPv4 && !(socket4_ = openListener(*address4, error))) return;
    if (useIPv6) {
      // Both families listen on one port.
      if (useIPv4 && address6->port() == 0) address6->setPort(socket4_->localAddress()->port());
      // With both families wanted, listening on just one does not count as success, so the IPv4
      // listener is given up as well.
      if (!(socket6_ = openListener(*address6, error))) {
        socket4_.reset();
        return;
      }
    }
    // Sources are made only after all listeners are open, so the failure paths above have none to
    // cancel.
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
  // Usually means that nothing is waiting any more; false ends the loop in the accept source.
  if (accepted.error != 0) return false;
  if (accepted.socket.setNonBlocking() != 0) return false;
  if (!delegateQueue_) return true;  // no one could ever take the connection
  // The family follows from which listener took the connection, compared by identity. It decides
  // which socket field the child fills.
  const bool isIPv4 = &listener == socket4_.get();
  auto connection = std::make_shared<StreamSocket>(std::move(accepted.socket));
  // The delegate chooses the child's queue, so the child has to be made on the delegate queue. The
  // connection is held by a shared pointer until then.
  delegateQueue_->async([self = shared_from_this(), delegateWeak = delegate_,
                         delegateQueue = delegateQueue_, connection, isIPv4,
                         address = peer.bytes()] {
    const auto delegate = delegateWeak.lock();
    // A null queue, from the delegate or for lack of one, is passed on to create.
    QueuePtr childQueue =
        delegate ? delegate->newSocketQueueForConnectionFromAddress(address, self) : nullptr;
    auto child = create(delegateWeak, delegateQueue, childQueue);
    (isIPv4 ? child->socket4_ : child->socket6_) = connection;
    // The child skips the connecting phase, so both flags are set by hand before any other code
    // can see it.
    child->flags_ = kSocketStarted | kConnected;
    // Queued before the delegate receives the child, so on a serial queue the sources exist before
    // any work the delegate posts to it.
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
  // A connected object holds exactly one of the two sockets.
  const StreamSocketPtr socket = socket4_ ? socket4_ : socket6_;
  readSource_ = DispatchSource::createRead(socket->fd(), socketQueue_);
  writeSource_ = DispatchSource::createWrite(socket->fd(), socketQueue_);
  // The sources belong to the socket, so their handlers hold it weakly. A read event with 0 bytes
  // available signals the end of the stream.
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
  // The count is shared by both handlers. The first cancel takes it from 2 to 1, the second from 1
  // to 0 and closes, so the descriptor is never closed while a source still watches it.
  const auto cancelHandler = [remaining, socket] {
    if (--*remaining == 0) socket->close();
  };
  readSource_->setCancelHandler(cancelHandler);
  writeSource_->setCancelHandler(cancelHandler);
  socketFDBytesAvailable_ = 0;
  flags_ &= ~kReadSourceSuspended;
  // Only the read source is started. The write source stays suspended and is flagged so, which
  // tells closeWithError that it has to resume it after cancelling.
  readSource_->resume();
  // A first write is tried at once, without waiting for the source.
  flags_ |= kSocketCanAcceptBytes | kWriteSourceSuspended;
}
