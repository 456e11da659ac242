/*
 * Binds the socket's IPv4 and IPv6 descriptors, connects one of them to a peer, and handles
 * multicast groups and broadcast. The public calls work inside runSync(), check flags_ first and,
 * multicast aside, create descriptors when there are none yet. Binding, multicast and broadcast
 * finish within the call; a connect request goes into the send queue and is completed by
 * maybeConnect() once it is the current item and its addresses are known. Binding must come before
 * connecting, and multicast needs a bound, unconnected socket. Settling on one family marks the
 * other inactive in flags_, which getAddress() then respects.
 */
#include <cerrno>
#include <tuple>

#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSocketFlags.h"
#include "internal/QueuedUdpSocketSupport.h"
#include "platform/core/Assert.h"
#include "platform/net/DatagramSocket.h"

using namespace queued_udp;
using Err = QueuedUdpSocketError;

// Tests the state without changing it, so a refused bind leaves the socket as it was. Once this
// passes, at least one family is enabled, and bindToPort() relies on that.
bool QueuedUdpSocket::preBind(ErrorOut error) const {
  if (!preOp(error)) return false;
  if (flags_ & kBound) {
    setError(error, Err::badConfigError("Cannot bind a socket more than once."));
    return false;
  }
  // A connect request still waiting in the send queue counts as well, because
  // queueConnectRequest() sets kConnecting as soon as it is made.
  if (flags_ & (kConnecting | kConnected)) {
    setError(error, Err::badConfigError(
                        "Cannot bind after connecting. If needed, bind first, then connect."));
    return false;
  }
  if ((config_ & kNoIPv4) && (config_ & kNoIPv6)) {
    setError(error, Err::badConfigError(kBothDisabled));
    return false;
  }
  return true;
}

bool QueuedUdpSocket::bindToPort(uint16_t port, ErrorOut error) {
  return bindToPort(port, std::nullopt, error);
}

// The block captures by reference because runSync() waits for it to finish. Each early return
// leaves result false.
bool QueuedUdpSocket::bindToPort(uint16_t port, const std::optional<std::string>& interface,
                                 ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (!preBind(error)) return;
    std::optional<Bytes> address4;
    std::optional<Bytes> address6;
    // Fills one address for each family the interface has. Without an interface and with port
    // 5000, both families get their wildcard address at port 5000.
    convertInterfaceDescription(interface, port, &address4, &address6);
    if (!address4 && !address6) return setError(error, Err::badParamError(kUnknownInterface));
    const bool ipv4Disabled = (config_ & kNoIPv4) != 0;
    const bool ipv6Disabled = (config_ & kNoIPv6) != 0;
    // An interface with just an IPv4 address cannot serve a socket whose IPv4 is disabled, and the
    // next test is the mirror case. Past both, at least one of useIPv4 and useIPv6 is true.
    if (ipv4Disabled && !address6)
      return setError(error, Err::badParamError("IPv4 has been disabled and specified interface "
                                                "doesn't support IPv6."));
    if (ipv6Disabled && !address4)
      return setError(error, Err::badParamError("IPv6 has been disabled and specified interface "
                                                "doesn't support IPv4."));
    const bool useIPv4 = !ipv4Disabled && address4;
    const bool useIPv6 = !ipv6Disabled && address6;
    // Descriptors may exist already, for instance from enableBroadcast(). They were then made for
    // the families enabled at that time, not for this interface, so the loop below checks both use
    // and isOpen().
    if (!(flags_ & kSocketsCreated) && !createSockets(useIPv4, useIPv6, error)) return;
    for (auto [use, descriptor, address] :
         {std::tuple{useIPv4, &socket4_, &address4}, std::tuple{useIPv6, &socket6_, &address6}}) {
      if (!use || !descriptor->isOpen()) continue;
      // When IPv4 binds and IPv6 then fails, the IPv4 descriptor is already bound and cannot be
      // unbound. Closing both lets the next attempt start with fresh descriptors instead of a
      // half-bound pair.
      if (const int failure = descriptor->socket->bind(**address)) {
        closeSockets();
        return setError(error, Err::errnoErrorWithReason(failure, "Error in bind() function"));
      }
    }
    flags_ |= kBound;
    // A family left out may still have an open descriptor from an earlier call; the flag keeps
    // getAddress() from choosing it.
    if (!useIPv4) flags_ |= kIPv4Inactive;
    if (!useIPv6) flags_ |= kIPv6Inactive;
    result = true;
  });
  return result;
}

// The family of the address decides which single descriptor is bound, and the other family becomes
// inactive on success.
bool QueuedUdpSocket::bindToAddress(const Bytes& localAddress, ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (!preBind(error)) return;
    const Family family = familyFromAddress(localAddress);
    if (family == Family::kUnspecified) return setError(error, Err::badParamError(kInvalidAddress));
    const bool ipv4 = family == Family::kIPv4;
    if (ipv4 && (config_ & kNoIPv4))
      return setError(error,
                      Err::badParamError("IPv4 has been disabled and an IPv4 address was passed."));
    if (!ipv4 && (config_ & kNoIPv6))
      return setError(error,
                      Err::badParamError("IPv6 has been disabled and an IPv6 address was passed."));
    if (!(flags_ & kSocketsCreated) && !createSockets(ipv4, !ipv4, error)) return;
    Descriptor& descriptor = descriptorOf(family);
    // EBADF stands for a missing descriptor, as when descriptors were made while this family was
    // disabled and it was enabled afterwards.
    const int failure =
        descriptor.isOpen() ? descriptor.socket->bind(normalizedAddress(localAddress)) : EBADF;
    if (failure) {
      closeSockets();
      return setError(error, Err::errnoErrorWithReason(failure, "Error in bind() function"));
    }
    flags_ |= kBound | (ipv4 ? kIPv6Inactive : kIPv4Inactive);
    result = true;
  });
  return result;
}

// Unlike preBind(), this accepts a bound socket, since bind followed by connect is the supported
// order.
bool QueuedUdpSocket::preConnect(ErrorOut error) const {
  if (!preOp(error)) return false;
  if (flags_ & (kConnecting | kConnected)) {
    setError(error, Err::badConfigError("Cannot connect a socket more than once."));
    return false;
  }
  if ((config_ & kNoIPv4) && (config_ & kNoIPv6)) {
    setError(error, Err::badConfigError(kBothDisabled));
    return false;
  }
  return true;
}

bool QueuedUdpSocket::connectToHost(const std::string& host, uint16_t port, ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (!preConnect(error)) return;
    if (host.empty()) return setError(error, Err::badParamError(kNilHost));
    if (!(flags_ & kSocketsCreated) && !createSockets(error)) return;
    auto packet = std::make_shared<QueuedUdpSpecialPacket>();
    packet->resolveInProgress = true;
    // The completion fills the packet it captured, not whatever is current by then, so a late
    // look-up cannot write into another request. It arrives as a separate task on the socket
    // queue, hence after the packet has been queued below.
    asyncResolveHost(host, port, [packet](QueuedUdpSocket& self, Resolved resolved) {
      packet->resolveInProgress = false;
      packet->addresses = std::move(resolved.addresses);
      packet->error = std::move(resolved.error);
      self.maybeConnect();
    });
    queueConnectRequest(std::move(packet));
    result = true;
  });
  return result;
}

bool QueuedUdpSocket::connectToAddress(const Bytes& address, ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (!preConnect(error)) return;
    if (address.empty())
      return setError(error,
                      Err::badParamError("The address param is nil. Should be a valid address."));
    // Checked here rather than later: a malformed address is the caller's input, not a bug.
    if (familyFromAddress(address) == Family::kUnspecified)
      return setError(error, Err::badParamError(kInvalidAddress));
    if (!(flags_ & kSocketsCreated) && !createSockets(error)) return;
    auto packet = std::make_shared<QueuedUdpSpecialPacket>();
    packet->addresses.push_back(normalizedAddress(address));
    queueConnectRequest(std::move(packet));
    result = true;
  });
  return result;
}

// kConnecting is set when the request is queued, not when its turn comes, so a second connect or a
// bind is refused during the wait.
void QueuedUdpSocket::queueConnectRequest(SpecialPacketPtr packet) {
  flags_ |= kConnecting;
  sendQueue_.push_back({nullptr, std::move(packet)});
  maybeDequeueSend();
}

// Returns without effect while datagrams are still ahead of the request or its look-up is running.
// Otherwise it settles the request: one outcome is reported, the item is ended and the queue moves
// on.
void QueuedUdpSocket::maybeConnect() {
  assertOnSocketQueue();
  if (!currentSend_.special || currentSend_.special->resolveInProgress) return;
  const auto packet = currentSend_.special;
  if (packet->error) {
    notifyDidNotConnect(*packet->error);
  } else {
    Bytes address;
    std::optional<Error> failure;
    // One address is picked and tried; if connecting to it fails, the remaining addresses are not
    // tried. On kUnspecified, getAddress() has filled failure, which is why it can be
    // dereferenced.
    const Family family = getAddress(&address, &failure, packet->addresses);
    if (family == Family::kUnspecified) {
      notifyDidNotConnect(*failure);
    } else if (!connectWithAddress(address, family, &failure)) {
      notifyDidNotConnect(*failure);
    } else {
      // Connecting a UDP socket also gives it a local address, so kBound is set even without an
      // earlier bind.
      flags_ |= kBound | kConnected;
      cachedConnectedAddress_ = address;
      cachedConnectedHost_ = hostFromAddress(address);
      cachedConnectedPort_ = portFromAddress(address);
      cachedConnectedFamily_ = family;
      notifyDidConnectToAddress(address);
    }
  }
  // Cleared on success and failure alike; after a failure preConnect() therefore accepts a new
  // attempt.
  flags_ &= ~kConnecting;
  endCurrentSend();
  maybeDequeueSend();
}

bool QueuedUdpSocket::connectWithAddress(const Bytes& address, Family family, ErrorOut error) {
  assertOnSocketQueue();
  const bool ipv4 = family == Family::kIPv4;
  Descriptor& descriptor = ipv4 ? socket4_ : socket6_;
  const int failure = descriptor.isOpen() ? descriptor.socket->connect(address) : EBADF;
  if (failure) {
    setError(error, Err::errnoErrorWithReason(failure, "Error in connect() function"));
    return false;
  }
  // Done after connect() has succeeded, so a failed attempt leaves both descriptors open for
  // another try or for unconnected sending.
  closeDescriptor(ipv4 ? socket6_ : socket4_);
  flags_ |= ipv4 ? kIPv6Inactive : kIPv4Inactive;
  return true;
}

bool QueuedUdpSocket::preJoin(ErrorOut error) const {
  if (!preOp(error)) return false;
  if (!(flags_ & kBound)) {
    setError(error, Err::badConfigError("Must bind a socket before joining a multicast group."));
    return false;
  }
  // Connecting sets kBound too, so the bound test above does not exclude a connected socket.
  if (flags_ & (kConnecting | kConnected)) {
    setError(error, Err::badConfigError("Cannot join a multicast group if connected."));
    return false;
  }
  return true;
}

bool QueuedUdpSocket::joinMulticastGroup(const std::string& group, ErrorOut error) {
  return joinMulticastGroup(group, std::nullopt, error);
}

bool QueuedUdpSocket::joinMulticastGroup(const std::string& group,
                                         const std::optional<std::string>& interface,
                                         ErrorOut error) {
  return performMulticastRequest(true, group, interface, error);
}

bool QueuedUdpSocket::leaveMulticastGroup(const std::string& group, ErrorOut error) {
  return leaveMulticastGroup(group, std::nullopt, error);
}

bool QueuedUdpSocket::leaveMulticastGroup(const std::string& group,
                                          const std::optional<std::string>& interface,
                                          ErrorOut error) {
  return performMulticastRequest(false, group, interface, error);
}

// Shared by join and leave, which differ in the final socket call alone. Either one, when it
// succeeds, narrows the socket to the group's family.
bool QueuedUdpSocket::performMulticastRequest(bool join, const std::string& group,
                                              const std::optional<std::string>& interface,
                                              ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (!preJoin(error)) return;
    std::optional<Bytes> group4;
    std::optional<Bytes> group6;
    // The group must be a numeric address, as no name look-up is made. Exactly one of group4 and
    // group6 is set on success, so at most one branch below can match.
    convertNumericHost(group, 0, &group4, &group6);
    if (!group4 && !group6)
      return setError(error, Err::badParamError("Unknown group. Specify valid group IP address."));
    std::optional<Bytes> interface4;
    std::optional<Bytes> interface6;
    convertInterfaceDescription(interface, 0, &interface4, &interface6);
    if (!interface4 && !interface6) return setError(error, Err::badParamError(kUnknownInterface));

    int failure = 0;
    if (socket4_.isOpen() && group4 && interface4) {
      const auto& socket = *socket4_.socket;
      failure =
          join ? socket.joinGroup4(*group4, *interface4) : socket.leaveGroup4(*group4, *interface4);
      if (!failure) {
        // The other family's descriptor is gone for good: later look-ups must not pick it.
        closeDescriptor(socket6_);
        flags_ |= kIPv6Inactive;
      }
    } else if (socket6_.isOpen() && group6 && interface6) {
      const auto& socket = *socket6_.socket;
      // IPv6 membership names the interface by index, whereas IPv4 uses the interface's address.
      const unsigned index = indexOfInterfaceAddress(*interface6);
      failure = join ? socket.joinGroup6(*group6, index) : socket.leaveGroup6(*group6, index);
      if (!failure) {
        closeDescriptor(socket4_);
        flags_ |= kIPv4Inactive;
      }
    } else {
      // Reached, for example, with an IPv6 group and an interface that has just an IPv4 address:
      // interface6 is empty, so neither branch applies.
      return setError(error, Err::badParamError(
                                 "Socket, group, and interface do not have matching IP versions"));
    }
    if (failure)
      return setError(error, Err::errnoErrorWithReason(failure, "Error in setsockopt() function"));
    result = true;
  });
  return result;
}

// Creates descriptors if needed but does not bind them, so bindToPort() can still follow.
bool QueuedUdpSocket::enableBroadcast(bool enable, ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (!preOp(error)) return;
    if (!(flags_ & kSocketsCreated) && !createSockets(error)) return;
    if (!socket4_.isOpen()) return;  // IPv6 has no broadcast
    if (const int failure = socket4_.socket->setBroadcast(enable))
      return setError(error, Err::errnoErrorWithReason(failure, "Error in setsockopt() function"));
    result = true;
  });
  return result;
}
