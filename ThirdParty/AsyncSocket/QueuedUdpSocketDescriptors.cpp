/*
 * Creates and closes the descriptors with their readiness sources, resolves and selects addresses,
 * and answers address queries. createSockets() opens what is needed and attaches a write and a
 * read source, whose handlers run on the socket queue and drive doSend() and doReceive(). Host
 * look-ups run on the global queue and hand their result back to the socket queue, where
 * getAddress() picks an address that flags_, config_ and the open descriptors allow. Local and
 * peer addresses are cached on first successful query. Closing goes through closeDescriptor(),
 * which resets the whole record.
 */
#include <cerrno>

#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSocketFlags.h"
#include "internal/QueuedUdpSocketSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/net/DatagramSocket.h"
#include "platform/net/HostLookup.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/SocketAddress.h"
#include "platform/net/SocketAddressData.h"

using namespace queued_udp;
using platform::DatagramSocket;
using platform::DispatchQueue;
using platform::DispatchSource;
using platform::SocketAddressData;
using Err = QueuedUdpSocketError;

int QueuedUdpSocket::Descriptor::fd() const {
  return socket ? socket->fd() : -1;
}

// Whatever is not kIPv4 yields the IPv6 descriptor, kUnspecified included, so callers need a
// definite family.
QueuedUdpSocket::Descriptor& QueuedUdpSocket::descriptorOf(Family family) {
  return family == Family::kIPv4 ? socket4_ : socket6_;
}

// ---------------------------------------------------------------------------------------------
// Descriptors and their sources

bool QueuedUdpSocket::createSockets(ErrorOut error) {
  return createSockets((config_ & kNoIPv4) == 0, (config_ & kNoIPv6) == 0, error);
}

// Both descriptors are opened into locals before a member is touched. If IPv4 opens and IPv6
// fails, the local IPv4 one is released on return and the socket still has no descriptors, with
// kSocketsCreated unset.
bool QueuedUdpSocket::createSockets(bool useIPv4, bool useIPv6, ErrorOut error) {
  assertOnSocketQueue();
  PLATFORM_ASSERT(!(flags_ & kSocketsCreated), "Sockets have already been created");
  std::shared_ptr<DatagramSocket> socket4;
  std::shared_ptr<DatagramSocket> socket6;
  if (useIPv4 && !(socket4 = openDescriptor(Family::kIPv4, error))) return false;
  if (useIPv6 && !(socket6 = openDescriptor(Family::kIPv6, error))) return false;
  socket4_.socket = std::move(socket4);
  socket6_.socket = std::move(socket6);
  if (socket4_.isOpen()) setupSourcesForDescriptor(Family::kIPv4);
  if (socket6_.isOpen()) setupSourcesForDescriptor(Family::kIPv6);
  flags_ |= kSocketsCreated;
  return true;
}

// Returns null with *error filled on failure. Address reuse is set here because it has to be in
// place before bind() to have an effect.
std::shared_ptr<DatagramSocket> QueuedUdpSocket::openDescriptor(Family family, ErrorOut error) {
  int failure = 0;
  auto socket = DatagramSocket::open(
      family == Family::kIPv4 ? DatagramSocket::Family::kIPv4 : DatagramSocket::Family::kIPv6,
      &failure);
  if (!socket) {
    setError(error, Err::errnoErrorWithReason(failure, "Error in socket() function"));
    return nullptr;
  }
  // Non-blocking from the start; broken pipes never raise a signal (every send says so).
  if ((failure = socket->setReuseAddress(true))) {
    setError(error,
             Err::errnoErrorWithReason(failure, "Error enabling address reuse (setsockopt)"));
    return nullptr;
  }
  return std::make_shared<DatagramSocket>(std::move(*socket));
}

void QueuedUdpSocket::setupSourcesForDescriptor(Family family) {
  Descriptor& descriptor = descriptorOf(family);
  const int fd = descriptor.fd();
  descriptor.sendSource = DispatchSource::createWrite(fd, socketQueue_);
  descriptor.receiveSource = DispatchSource::createRead(fd, socketQueue_);
  // The handlers hold the socket weakly: it owns its sources and they own their handlers, so a
  // strong pointer would be a cycle that keeps the socket alive for good.
  const auto weak = weak_from_this();

  descriptor.sendSource->setEventHandler([weak, family](size_t) {
    const auto self = weak.lock();
    if (!self) return;
    Descriptor& d = self->descriptorOf(family);
    d.writable = true;
    const auto& packet = self->currentSend_.packet;
    // Nothing can go out through this descriptor now: no datagram is current, it still waits for
    // its address or filter, or it belongs to the other family. The source is suspended because it
    // would keep firing as long as the descriptor stays writable; writable remembers the news
    // meanwhile.
    if (!packet || packet->resolveInProgress || packet->filterInProgress ||
        packet->addressFamily != family) {
      self->suspendSendSource(d);
      return;
    }
    if (self->doSend()) self->maybeDequeueSend();
  });
  descriptor.receiveSource->setEventHandler([weak, family](size_t) {
    const auto self = weak.lock();
    if (!self) return;
    // Even with no bytes: that is an empty datagram (or an error report), never an end.
    self->descriptorOf(family).readable = true;
    self->doReceive();
  });
  // The descriptor closes when the last of its two cancel handlers lets it go, so no handler
  // can act on a reused descriptor number.
  const auto keepOpen = descriptor.socket;
  descriptor.sendSource->setCancelHandler([keepOpen] {});
  descriptor.receiveSource->setCancelHandler([keepOpen] {});

  // Both start suspended and stay so until something needs them.
  descriptor.writable = true;
  descriptor.sendPaused = true;
  descriptor.receivePaused = true;
  descriptor.readable = false;
}

// Repeated calls do nothing while sendPaused is set, so suspend() and resume() strictly alternate
// on a source, starting with a resume. Calls that bypass these helpers would break that balance.
// The receive pair works the same way.
void QueuedUdpSocket::suspendSendSource(Descriptor& descriptor) {
  if (descriptor.sendSource && !descriptor.sendPaused) {
    descriptor.sendSource->suspend();
    descriptor.sendPaused = true;
  }
}

void QueuedUdpSocket::resumeSendSource(Descriptor& descriptor) {
  if (descriptor.sendSource && descriptor.sendPaused) {
    descriptor.sendSource->resume();
    descriptor.sendPaused = false;
  }
}

void QueuedUdpSocket::suspendReceiveSource(Descriptor& descriptor) {
  if (descriptor.receiveSource && !descriptor.receivePaused) {
    descriptor.receiveSource->suspend();
    descriptor.receivePaused = true;
  }
}

void QueuedUdpSocket::resumeReceiveSource(Descriptor& descriptor) {
  if (descriptor.receiveSource && descriptor.receivePaused) {
    descriptor.receiveSource->resume();
    descriptor.receivePaused = false;
  }
}

// Relies on an open descriptor having both sources, which createSockets() ensures. The streams go
// first, while the descriptor they work on is still open.
void QueuedUdpSocket::closeDescriptor(Descriptor& descriptor) {
  if (!descriptor.isOpen()) return;
  for (const auto& stream : {descriptor.streams.read, descriptor.streams.write})
    if (stream) stream->close();
  // Cancel handlers run also for suspended sources; the last one closes the descriptor.
  descriptor.sendSource->cancel();
  descriptor.receiveSource->cancel();
  // Resets the cached local address, the pause and readiness flags and the streams in one go. From
  // here fd() answers -1, even if the cancel handlers have yet to run.
  descriptor = Descriptor{};
}

// Clears kSocketsCreated so that the next operation can create descriptors again. The bound,
// connected and inactive flags are left alone; bind failures come here before those are set.
void QueuedUdpSocket::closeSockets() {
  closeDescriptor(socket4_);
  closeDescriptor(socket6_);
  flags_ &= ~kSocketsCreated;
}

// ---------------------------------------------------------------------------------------------
// Addresses

void QueuedUdpSocket::asyncResolveHost(const std::string& host, uint16_t port,
                                       std::function<void(QueuedUdpSocket&, Resolved)> completion) {
  // Posting to the socket queue keeps the completion out of the caller's own turn, even for an
  // empty host, so the caller can finish its set-up first. If the socket is gone by then the
  // result is dropped; otherwise the posted task keeps it alive until the completion has run.
  auto finish = [weak = weak_from_this(), completion = std::move(completion)](Resolved resolved) {
    const auto self = weak.lock();
    if (!self) return;
    self->socketQueue_->async([self, completion, resolved = std::move(resolved)]() mutable {
      completion(*self, std::move(resolved));
    });
  };
  if (host.empty()) return finish({{}, Err::badParamError(kNilHost)});
  DispatchQueue::global()->async([host, port, finish = std::move(finish)] {
    Resolved resolved;
    // These two names skip the look-up and offer both loopback addresses, leaving the choice of
    // family to getAddress().
    if (host == "localhost" || host == "loopback") {
      resolved.addresses = {SocketAddressData::ipv4Loopback(port).bytes(),
                            SocketAddressData::ipv6Loopback(port).bytes()};
    } else {
      // An empty list without an error is turned into a failure, so the completion gets either an
      // error or at least one address. getAddress() asserts exactly that.
      auto list = platform::lookupDatagramAddresses(host, port);
      if (list.error != 0)
        resolved.error = Err::gaiError(list.error);
      else if (list.addresses.empty())
        resolved.error = Err::gaiError(platform::HostLookup::kNonRecoverableFailure);
      else
        resolved.addresses = std::move(list.addresses);
    }
    finish(std::move(resolved));
  });
}

// Picks one address from a non-empty list of valid ones, in normalized form, and returns its
// family. kUnspecified means refusal, with the reason in *error.
QueuedUdpAddressFamily QueuedUdpSocket::getAddress(Bytes* address, ErrorOut error,
                                                   const std::vector<Bytes>& addresses) const {
  assertOnSocketQueue();
  PLATFORM_ASSERT(!addresses.empty(), "Expected at least one address");
  bool has4 = false;
  bool has6 = false;
  for (const auto& candidate : addresses) {
    const Family family = familyFromAddress(candidate);
    PLATFORM_ASSERT(family != Family::kUnspecified, "Addresses array contains invalid address");
    (family == Family::kIPv4 ? has4 : has6) = true;
  }
  const auto refuse = [&](const char* message) {
    setError(error, Err::otherError(message));
    return Family::kUnspecified;
  };
  // The four tests up to the inactive ones exist for their precise messages; the usable test
  // further down is what finally decides.
  if ((config_ & kNoIPv4) && !has6)
    return refuse("IPv4 has been disabled and DNS lookup found no IPv6 address(es).");
  if ((config_ & kNoIPv6) && !has4)
    return refuse("IPv6 has been disabled and DNS lookup found no IPv4 address(es).");
  if ((flags_ & kIPv4Inactive) && !has6)
    return refuse(
        "IPv4 has been deactivated due to bind/connect, and DNS lookup found no IPv6 address(es).");
  if ((flags_ & kIPv6Inactive) && !has4)
    return refuse(
        "IPv6 has been deactivated due to bind/connect, and DNS lookup found no IPv4 address(es).");

  // Only a family that is enabled, active and (once there are descriptors) open can carry it.
  const bool created = (flags_ & kSocketsCreated) != 0;
  const bool usable4 =
      has4 && !(config_ & kNoIPv4) && !(flags_ & kIPv4Inactive) && (!created || socket4_.isOpen());
  const bool usable6 =
      has6 && !(config_ & kNoIPv6) && !(flags_ & kIPv6Inactive) && (!created || socket6_.isOpen());
  // Catches what the tests above let through. If IPv4 was disabled when the descriptors were made
  // and enabled later, an IPv4-only list passes them all, yet socket4_ is closed and usable4 is
  // false.
  if (!usable4 && !usable6)
    return refuse("DNS lookup found no address(es) of an IP version the socket can use.");
  PLATFORM_ASSERT(!((config_ & kPreferIPv4) && (config_ & kPreferIPv6)), "Invalid config state");

  // A preference counts when its family is usable; otherwise the sole usable family wins, and with
  // both usable the list order decides. For a list of IPv6 then IPv4 with both usable, no
  // preference gives the IPv6 address and kPreferIPv4 the second entry.
  Family chosen;
  if ((config_ & kPreferIPv4) && usable4)
    chosen = Family::kIPv4;
  else if ((config_ & kPreferIPv6) && usable6)
    chosen = Family::kIPv6;
  else if (!usable6)
    chosen = Family::kIPv4;
  else if (!usable4)
    chosen = Family::kIPv6;
  else
    chosen = Family::kUnspecified;  // the first of the list decides
  for (const auto& candidate : addresses) {
    const Family family = familyFromAddress(candidate);
    if (chosen == Family::kUnspecified || family == chosen) {
      *address = normalizedAddress(candidate);
      return family;
    }
  }
  // Not reached in practice: a chosen family is usable and so has an entry in the list, and
  // without a chosen one the first entry is returned.
  return Family::kUnspecified;
}

// Reports failure by leaving both outputs untouched, so callers must pass them in empty and treat
// two empty results as an unknown interface.
void QueuedUdpSocket::convertInterfaceDescription(const std::optional<std::string>& interface,
                                                  uint16_t port, std::optional<Bytes>* address4,
                                                  std::optional<Bytes>* address6) {
  if (!interface) {
    *address4 = SocketAddressData::ipv4Any(port).bytes();
    *address6 = SocketAddressData::ipv6Any(port).bytes();
  } else if (*interface == "localhost" || *interface == "loopback") {
    *address4 = SocketAddressData::ipv4Loopback(port).bytes();
    *address6 = SocketAddressData::ipv6Loopback(port).bytes();
  } else {
    // An interface with addresses of one family fills that output alone, and callers use this to
    // tell which families it can serve.
    const auto found = platform::NetworkInterfaces::addressesOf(*interface, port);
    if (found.address4) *address4 = found.address4->bytes();
    if (found.address6) *address6 = found.address6->bytes();
  }
}

// A name that is not a numeric address leaves both outputs as they were; a numeric one sets the
// output of its own family.
void QueuedUdpSocket::convertNumericHost(const std::string& host, uint16_t port,
                                         std::optional<Bytes>* address4,
                                         std::optional<Bytes>* address6) {
  const auto address = SocketAddressData::fromNumericHost(host, port);
  if (!address) return;
  (address->isIPv4() ? *address4 : *address6) = address->bytes();
}

unsigned QueuedUdpSocket::indexOfInterfaceAddress(const Bytes& address) {
  return platform::NetworkInterfaces::indexOfAddress(SocketAddressData(normalizedAddress(address)));
}

// Compares parsed family, host and port instead of raw bytes, because the given address may be
// longer than the normalized one in the cache. An address that cannot be parsed does not match.
bool QueuedUdpSocket::isConnectedToAddress(const Bytes& address) const {
  assertOnSocketQueue();
  PLATFORM_ASSERT(flags_ & kConnected, "Not connected");
  PLATFORM_ASSERT(cachedConnectedAddress_, "Expected cached connected address");
  const auto peer = platform::SocketAddress::fromBytes(*cachedConnectedAddress_);
  const auto other = platform::SocketAddress::fromBytes(address);
  return peer && other && peer->family == other->family && peer->address == other->address &&
         peer->port == other->port;
}

// Waits for kBound, since an address read earlier would be cached without its final port. A failed
// read caches nothing and is tried again on the next query; a cached one stays until
// closeDescriptor() resets the record.
void QueuedUdpSocket::maybeUpdateCachedLocalAddressInfo(const Descriptor& descriptor) const {
  if (descriptor.cachedLocalAddress || !(flags_ & kBound) || !descriptor.isOpen()) return;
  const auto local = descriptor.socket->localAddress();
  if (!local || familyFromAddress(*local) == Family::kUnspecified) return;
  descriptor.cachedLocalAddress = *local;
  descriptor.cachedLocalHost = hostFromAddress(*local);
  descriptor.cachedLocalPort = portFromAddress(*local);
}

// Usually returns at once, as maybeConnect() fills this cache itself. Connecting closes the other
// family's descriptor, so the open one is the connected one.
void QueuedUdpSocket::maybeUpdateCachedConnectedAddressInfo() const {
  if (cachedConnectedAddress_ || !(flags_ & kConnected)) return;
  const Descriptor& descriptor = socket4_.isOpen() ? socket4_ : socket6_;
  const auto peer = descriptor.isOpen() ? descriptor.socket->peerAddress() : std::nullopt;
  if (!peer || familyFromAddress(*peer) == Family::kUnspecified) return;
  cachedConnectedAddress_ = *peer;
  cachedConnectedHost_ = hostFromAddress(*peer);
  cachedConnectedPort_ = portFromAddress(*peer);
  cachedConnectedFamily_ = familyFromAddress(*peer);
}

// Cuts an address to the size of its family's structure: a 128-byte buffer holding an IPv4 address
// becomes its first kIPv4Size bytes. Unrecognized input comes back unchanged, so callers that need
// a valid address check the family first.
QueuedUdpSocket::Bytes QueuedUdpSocket::normalizedAddress(const Bytes& address) {
  switch (familyFromAddress(address)) {
    case Family::kIPv4:
      return Bytes(address.begin(), address.begin() + SocketAddressData::kIPv4Size);
    case Family::kIPv6:
      return Bytes(address.begin(), address.begin() + SocketAddressData::kIPv6Size);
    case Family::kUnspecified:
      break;
  }
  return address;
}

// ---------------------------------------------------------------------------------------------
// Queries

template <class T>
T QueuedUdpSocket::localInfo(Family family, T Descriptor::*field) const {
  T result{};
  runSync([&] {
    const Descriptor& descriptor = family == Family::kIPv4   ? socket4_
                                   : family == Family::kIPv6 ? socket6_
                                   : socket4_.isOpen()       ? socket4_
                                                             : socket6_;
    maybeUpdateCachedLocalAddressInfo(descriptor);
    result = descriptor.*field;
  });
  return result;
}

template <class T>
T QueuedUdpSocket::connectedInfo(const T& field) const {
  T result{};
  runSync([&] {
    maybeUpdateCachedConnectedAddressInfo();
    result = field;
  });
  return result;
}

std::optional<QueuedUdpSocket::Bytes> QueuedUdpSocket::localAddress() const {
  return localInfo(Family::kUnspecified, &Descriptor::cachedLocalAddress);
}

std::optional<std::string> QueuedUdpSocket::localHost() const {
  return localInfo(Family::kUnspecified, &Descriptor::cachedLocalHost);
}

uint16_t QueuedUdpSocket::localPort() const {
  return localInfo(Family::kUnspecified, &Descriptor::cachedLocalPort);
}

std::optional<QueuedUdpSocket::Bytes> QueuedUdpSocket::localAddressIPv4() const {
  return localInfo(Family::kIPv4, &Descriptor::cachedLocalAddress);
}

std::optional<std::string> QueuedUdpSocket::localHostIPv4() const {
  return localInfo(Family::kIPv4, &Descriptor::cachedLocalHost);
}

uint16_t QueuedUdpSocket::localPortIPv4() const {
  return localInfo(Family::kIPv4, &Descriptor::cachedLocalPort);
}

std::optional<QueuedUdpSocket::Bytes> QueuedUdpSocket::localAddressIPv6() const {
  return localInfo(Family::kIPv6, &Descriptor::cachedLocalAddress);
}

std::optional<std::string> QueuedUdpSocket::localHostIPv6() const {
  return localInfo(Family::kIPv6, &Descriptor::cachedLocalHost);
}

uint16_t QueuedUdpSocket::localPortIPv6() const {
  return localInfo(Family::kIPv6, &Descriptor::cachedLocalPort);
}

std::optional<QueuedUdpSocket::Bytes> QueuedUdpSocket::connectedAddress() const {
  return connectedInfo(cachedConnectedAddress_);
}

std::optional<std::string> QueuedUdpSocket::connectedHost() const {
  return connectedInfo(cachedConnectedHost_);
}

uint16_t QueuedUdpSocket::connectedPort() const {
  return connectedInfo(cachedConnectedPort_);
}

// ---------------------------------------------------------------------------------------------
// Address helpers

std::optional<std::string> QueuedUdpSocket::hostFromAddress(const Bytes& address) {
  std::string host;
  if (!getHost(&host, nullptr, nullptr, address)) return std::nullopt;
  return host;
}

// An unreadable address gives 0, the same as an address whose port is 0; getHost() tells the two
// apart.
uint16_t QueuedUdpSocket::portFromAddress(const Bytes& address) {
  uint16_t port = 0;
  getHost(nullptr, &port, nullptr, address);
  return port;
}

// Doubles as the validity test for addresses in the socket's code: kUnspecified means the bytes
// could not be read as either family.
QueuedUdpAddressFamily QueuedUdpSocket::familyFromAddress(const Bytes& address) {
  Family family = Family::kUnspecified;
  getHost(nullptr, nullptr, &family, address);
  return family;
}

bool QueuedUdpSocket::isIPv4Address(const Bytes& address) {
  return familyFromAddress(address) == Family::kIPv4;
}

bool QueuedUdpSocket::isIPv6Address(const Bytes& address) {
  return familyFromAddress(address) == Family::kIPv6;
}

// The other address helpers come down to this one. Any output may be null, and those given are
// written on failure too, with an empty host, port 0 and kUnspecified.
bool QueuedUdpSocket::getHost(std::string* host, uint16_t* port, Family* family,
                              const Bytes& address) {
  const auto parsed = platform::SocketAddress::fromBytes(address);
  if (host) *host = parsed ? parsed->address : std::string();
  if (port) *port = parsed ? parsed->port : 0;
  if (family)
    *family = !parsed                                                    ? Family::kUnspecified
              : parsed->family == platform::SocketAddress::Family::kIPv4 ? Family::kIPv4
                                                                         : Family::kIPv6;
  return parsed.has_value();
}

bool QueuedUdpSocket::getHost(std::string* host, uint16_t* port, const Bytes& address) {
  return getHost(host, port, nullptr, address);
}
