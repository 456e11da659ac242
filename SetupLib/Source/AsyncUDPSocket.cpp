/*
 * Runs a UDP socket over up to two descriptors, one for IPv4 and one for IPv6, on the run loop
 * where it was created. Sends and receives wait in two queues; a posted step takes one entry of a
 * queue at a time, tries it at once and falls back to a readiness watch if it would block.
 * Completion, failure or time-out ends the current entry, tells the delegate and schedules the
 * next step. Binding, connecting or joining a group can close the family that does not fit.
 * Closing drops whatever is queued and reports to the delegate in a later run loop pass.
 */
#include "SetupLib/Source/AsyncUDPSocket.h"

#include <cerrno>
#include <span>
#include <utility>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/net/SocketAddress.h"

using platform::DatagramSocket;
using platform::Error;
using platform::SocketAddressBytes;

namespace {

// Raw address bytes are assigned to a family by their length alone, so an address of another
// length is rejected.
constexpr size_t kIPv4AddressSize = 16;
constexpr size_t kIPv6AddressSize = 28;

Error socketError(long code, const char* description) {
  return Error::make(AsyncUDPSocket::kErrorDomain, code, description);
}

Error cfSocketError() {
  return socketError(AsyncUDPSocket::kCFSocketError, "General CFSocket error");
}

Error ipv4UnavailableError() {
  return socketError(AsyncUDPSocket::kIPv4UnavailableError,
                     "IPv4 is unavailable due to binding/connecting using IPv6 only");
}

Error ipv6UnavailableError() {
  return socketError(AsyncUDPSocket::kIPv6UnavailableError,
                     "IPv6 is unavailable due to binding/connecting using IPv4 only or is not "
                     "supported on this platform");
}

Error resolverError(int error) {
  return Error::make(AsyncUDPSocket::kNetDBErrorDomain, error, platform::resolverErrorText(error));
}

Error posixError(int error) {
  return Error::make(AsyncUDPSocket::kPOSIXErrorDomain, error, platform::systemErrorText(error));
}

bool wouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// The code is fixed at -1, so the description alone tells which option failed.
Error optionError(const char* description) {
  return Error::make(AsyncUDPSocket::kPOSIXStreamErrorDomain, -1, description);
}

}  // namespace

// The families are opened here and not in the constructor, because their watches need
// weak_from_this, which works only once a shared pointer owns the object. A family that fails to
// open is left without a socket, and later calls that need it fail.
std::shared_ptr<AsyncUDPSocket> AsyncUDPSocket::create(
    std::weak_ptr<AsyncUDPSocketDelegate> delegate, long userData, bool enableIPv4,
    bool enableIPv6) {
  auto socket = std::make_shared<AsyncUDPSocket>(platform::PassKey<AsyncUDPSocket>(),
                                                 std::move(delegate), userData);
  if (enableIPv4) socket->openFamily(socket->ipv4_, DatagramSocket::Family::kIPv4);
  if (enableIPv6) socket->openFamily(socket->ipv6_, DatagramSocket::Family::kIPv6);
  return socket;
}

std::shared_ptr<AsyncUDPSocket> AsyncUDPSocket::createIPv4() {
  return create({}, 0, true, false);
}

std::shared_ptr<AsyncUDPSocket> AsyncUDPSocket::createIPv6() {
  return create({}, 0, false, true);
}

// Captures the current run loop, so the socket must be created on the thread that will use it.
AsyncUDPSocket::AsyncUDPSocket(platform::PassKey<AsyncUDPSocket>,
                               std::weak_ptr<AsyncUDPSocketDelegate> delegate, long userData)
    : delegate_(std::move(delegate)),
      userData_(userData),
      runLoop_(&platform::RunLoop::current()) {}

AsyncUDPSocket::~AsyncUDPSocket() {
  // The delayed steps and time-outs cancel with their handles; the watches go before their fds.
  closeFamily(ipv4_);
  closeFamily(ipv6_);
}

void AsyncUDPSocket::openFamily(Family& family, DatagramSocket::Family kind) {
  family.socket = DatagramSocket::open(kind);
  if (!family.socket) return;
  // The watch captures which family it serves as a flag and looks the member up after locking the
  // weak reference, so it holds nothing that could outlive the socket.
  const bool isV4 = &family == &ipv4_;
  std::weak_ptr<AsyncUDPSocket> weakSelf = weak_from_this();
  // The watch starts with no events wanted; enableCallbacks adds them when an operation has to
  // wait.
  family.watch = runLoop_->watchFd(family.socket->fd(), 0, [weakSelf, isV4](unsigned events) {
    if (const auto self = weakSelf.lock())
      self->onFdEvents(isV4 ? self->ipv4_ : self->ipv6_, events);
  });
}

// Also called for a family that never opened or is already closed. Clearing the flags stops an old
// readiness signal from counting for anything later.
void AsyncUDPSocket::closeFamily(Family& family) {
  family.watch.cancel();
  family.socket.reset();
  family.wanted = 0;
  family.canAcceptBytes = family.bytesAvailable = false;
}

// The platform reports readiness once; interest is re-armed only when a read or write would wait.
// A receive under way reads at once and soon waits again, so read interest stays for it: that
// saves switching it off and on around every datagram.
void AsyncUDPSocket::onFdEvents(Family& family, unsigned events) {
  // Delegate calls below may release the last outside reference to this socket.
  const auto self = shared_from_this();
  if (events & platform::kFdWrite) {
    family.canAcceptBytes = true;
    family.wanted &= ~platform::kFdWrite;
  }
  if (events & platform::kFdRead) {
    // With no receive under way, the flag stays set until the next receive reads this family, and
    // that read then counts as signalled.
    family.bytesAvailable = true;
    if (!currentReceive_) family.wanted &= ~platform::kFdRead;
  }
  family.watch.setEvents(family.wanted);
  if (events & platform::kFdWrite) doSend(family);
  // The send above may have led the delegate to close the socket, so the family is checked again
  // before reading.
  if ((events & platform::kFdRead) && family.socket) doReceive(family);
}

void AsyncUDPSocket::enableCallbacks(Family& family, unsigned events) {
  // Adds to the events already wanted, so waiting to write does not cancel a wait to read.
  family.wanted |= events;
  family.watch.setEvents(family.wanted);
}

void AsyncUDPSocket::assertUsable(const char* action) const {
  // Closing sets runLoop_ to null; letting null pass here leaves it to the next assertion to give
  // the real reason.
  PLATFORM_ASSERT(runLoop_ == nullptr || runLoop_->isCurrent(),
                  platform::format("%@ must be called on the socket's run loop", action));
  PLATFORM_ASSERT(!closed_, "The socket is closed.");
}

// Returns false so that callers can store the error and leave in one statement; a null out means
// the caller does not want the details.
bool AsyncUDPSocket::fail(Error* out, Error error) const {
  if (out) *out = std::move(error);
  return false;
}

// ----- Configuration

bool AsyncUDPSocket::bindToPort(std::uint16_t port, Error* error) {
  return bindToAddress(std::nullopt, port, error);
}

// Binds each open family for which the address resolved and closes a family for which it did not.
// If both resolved but only IPv6 is open, the IPv4 result is skipped and the bind still succeeds.
bool AsyncUDPSocket::bindToAddress(const std::optional<std::string>& address, std::uint16_t port,
                                   Error* error) {
  assertUsable("bindToAddress");
  PLATFORM_ASSERT(!bound_, "Cannot bind a socket more than once.");
  PLATFORM_ASSERT(!connected_,
                  "Cannot bind after connecting. If needed, bind first, then connect.");
  const auto resolved = platform::resolveDatagramAddresses(address, port, true);
  if (resolved.error != 0) return fail(error, resolverError(resolved.error));
  // Address reuse has to be set before the bind to have an effect on it.
  for (Family* family : {&ipv4_, &ipv6_})
    if (family->socket) family->socket->setReuseAddress(true);
  if (resolved.ipv4) {
    if (!ipv4_.socket && !resolved.ipv6) return fail(error, ipv4UnavailableError());
    if (ipv4_.socket && !bindFamily(ipv4_, *resolved.ipv4, error)) return false;
    // An address with only an IPv4 form closes the IPv6 socket, which would otherwise stay open
    // without being bound.
    if (!resolved.ipv6) closeFamily(ipv6_);
  }
  if (resolved.ipv6) {
    if (!ipv6_.socket && !resolved.ipv4) return fail(error, ipv6UnavailableError());
    if (ipv6_.socket && !bindFamily(ipv6_, *resolved.ipv6, error)) return false;
    if (!resolved.ipv4) closeFamily(ipv4_);
  }
  bound_ = true;
  return true;
}

bool AsyncUDPSocket::bindFamily(Family& family, const SocketAddressBytes& address, Error* error) {
  if (family.socket->bind(address) != 0) return fail(error, cfSocketError());
  return true;
}

// IPv4 is preferred when the host resolves to both families and both sockets are open. The name is
// resolved before the call returns, so a slow lookup holds up the run loop.
bool AsyncUDPSocket::connectToHost(const std::string& host, std::uint16_t port, Error* error) {
  assertUsable("connectToHost");
  PLATFORM_ASSERT(!connected_, "Cannot connect a socket more than once.");
  const auto resolved = platform::resolveDatagramAddresses(host, port, false);
  if (resolved.error != 0) return fail(error, resolverError(resolved.error));
  if (resolved.ipv4 && ipv4_.socket) return connectFamily(ipv4_, ipv6_, *resolved.ipv4, error);
  if (resolved.ipv6 && ipv6_.socket) return connectFamily(ipv6_, ipv4_, *resolved.ipv6, error);
  // Reached when no resolved family has an open socket; a host with an IPv4 address gets the IPv4
  // error even if it has an IPv6 one too.
  return fail(error, resolved.ipv4 ? ipv4UnavailableError() : ipv6UnavailableError());
}

bool AsyncUDPSocket::connectToAddress(const SocketAddressBytes& address, Error* error) {
  assertUsable("connectToAddress");
  PLATFORM_ASSERT(!connected_, "Cannot connect a socket more than once.");
  if (address.size() == kIPv4AddressSize) {
    if (!ipv4_.socket) return fail(error, ipv4UnavailableError());
    return connectFamily(ipv4_, ipv6_, address, error);
  }
  if (address.size() == kIPv6AddressSize) {
    if (!ipv6_.socket) return fail(error, ipv6UnavailableError());
    return connectFamily(ipv6_, ipv4_, address, error);
  }
  return fail(error, socketError(kBadParamError, "remoteAddr parameter is not a valid address"));
}

bool AsyncUDPSocket::connectFamily(Family& family, Family& other, const SocketAddressBytes& address,
                                   Error* error) {
  if (family.socket->connect(address) != 0) return fail(error, cfSocketError());
  connected_ = true;
  // Only one family stays open after connecting, which is why packets without an address need no
  // further choice in familyForPacket.
  closeFamily(other);
  return true;
}

bool AsyncUDPSocket::joinMulticastGroup(const std::string& group, Error* error) {
  return joinMulticastGroup(group, std::nullopt, error);
}

// Joins on the first family that has an open socket, a group address and an interface address,
// trying IPv4 first, and closes the other family on success. The interface is resolved before the
// group, so if both are invalid the error names 'address'.
bool AsyncUDPSocket::joinMulticastGroup(const std::string& group,
                                        const std::optional<std::string>& address, Error* error) {
  assertUsable("joinMulticastGroup");
  PLATFORM_ASSERT(bound_, "Must bind a socket before joining a multicast group.");
  PLATFORM_ASSERT(!connected_, "Cannot join a multicast group if connected.");
  const auto interface = platform::resolveDatagramAddresses(address, 0, true);
  if (interface.error != 0) {
    return fail(error, socketError(kBadParamError,
                                   platform::format("Invalid parameter 'address': %@",
                                                    platform::resolverErrorText(interface.error))
                                       .c_str()));
  }
  const auto groups = platform::resolveDatagramAddresses(group, 0, true);
  if (groups.error != 0) {
    return fail(error, socketError(kBadParamError,
                                   platform::format("Invalid parameter 'group': %@",
                                                    platform::resolverErrorText(groups.error))
                                       .c_str()));
  }
  if (ipv4_.socket && groups.ipv4 && interface.ipv4) {
    if (ipv4_.socket->joinGroup4(*groups.ipv4, *interface.ipv4) != 0)
      return fail(error, optionError("Unable to join IPv4 multicast group"));
    closeFamily(ipv6_);
    return true;
  }
  if (ipv6_.socket && groups.ipv6 && interface.ipv6) {
    if (ipv6_.socket->joinGroup6(*groups.ipv6) != 0)
      return fail(error, optionError("Unable to join IPv6 multicast group"));
    closeFamily(ipv4_);
    return true;
  }
  return fail(error, socketError(kBadParamError,
                                 "Invalid group and/or address, not matching existing socket(s)"));
}

bool AsyncUDPSocket::enableBroadcast(bool enable, Error* error) {
  assertUsable("enableBroadcast");
  // IPv6 has no broadcast, so without an IPv4 socket there is nothing to set and the call
  // succeeds.
  if (!ipv4_.socket) return true;
  if (ipv4_.socket->setBroadcast(enable) != 0)
    return fail(error, optionError("Unable to enable broadcast message sending"));
  return true;
}

bool AsyncUDPSocket::setMulticastInterface(const std::string& address, Error* error) {
  assertUsable("setMulticastInterface");
  const auto interface = platform::resolveDatagramAddresses(address, 0, true);
  if (interface.error != 0) return fail(error, resolverError(interface.error));
  // Works on IPv4 only; an address without an IPv4 form gives the same error as a missing socket.
  if (!ipv4_.socket || !interface.ipv4) return fail(error, ipv4UnavailableError());
  if (ipv4_.socket->setMulticastInterface4(*interface.ipv4) != 0)
    return fail(error, optionError("Unable to set the IPv4 multicast interface"));
  return true;
}

// ----- Sending

bool AsyncUDPSocket::sendData(const std::vector<std::uint8_t>& data, double timeout, long tag) {
  // This form has no address and so needs a connected socket; the two forms below take an address
  // and refuse a connected one.
  if (data.empty() || isRefusing() || !connected_) return false;
  return queueSend({data, std::nullopt, timeout, tag});
}

bool AsyncUDPSocket::sendData(const std::vector<std::uint8_t>& data, const std::string& host,
                              std::uint16_t port, double timeout, long tag) {
  if (data.empty() || isRefusing() || connected_) return false;
  // A failed lookup is not reported separately: with no resolved address the call ends in false.
  const auto resolved = platform::resolveDatagramAddresses(host, port, false);
  if (resolved.ipv4 && ipv4_.socket) return queueSend({data, resolved.ipv4, timeout, tag});
  if (resolved.ipv6 && ipv6_.socket) return queueSend({data, resolved.ipv6, timeout, tag});
  return false;
}

bool AsyncUDPSocket::sendData(const std::vector<std::uint8_t>& data,
                              const SocketAddressBytes& address, double timeout, long tag) {
  if (data.empty() || isRefusing() || connected_) return false;
  if (address.size() == kIPv4AddressSize && !ipv4_.socket) return false;
  if (address.size() == kIPv6AddressSize && !ipv6_.socket) return false;
  if (address.size() != kIPv4AddressSize && address.size() != kIPv6AddressSize) return false;
  return queueSend({data, address, timeout, tag});
}

// True means only that the packet is queued. The outcome comes later through the delegate.
bool AsyncUDPSocket::queueSend(SendPacket packet) {
  sendQueue_.push_back(std::move(packet));
  scheduleSend();
  return true;
}

void AsyncUDPSocket::scheduleSend() {
  // One pending step is enough however many packets are queued, because each finished send
  // schedules the next. After closing, runLoop_ is null, so the closed_ check has to come before
  // it is used.
  if (sendStep_.isPending() || closed_) return;
  std::weak_ptr<AsyncUDPSocket> weakSelf = weak_from_this();
  sendStep_ = runLoop_->postAfter(0, [weakSelf] {
    if (const auto self = weakSelf.lock()) self->maybeDequeueSend();
  });
}

// Takes the next packet only when none is under way, so packets go out in the order they were
// queued.
void AsyncUDPSocket::maybeDequeueSend() {
  if (currentSend_ || closed_) return;
  if (sendQueue_.empty()) {
    // If closing also waits for receives and some remain, the close is left to
    // maybeDequeueReceive. Whichever queue runs dry last closes the socket.
    const bool receivesDone = !closeAfterReceives_ || (receiveQueue_.empty() && !currentReceive_);
    if (closeAfterSends_ && receivesDone) close();
    return;
  }
  currentSend_ = std::move(sendQueue_.front());
  sendQueue_.pop_front();
  // A negative timeout means no limit. The timer starts before the first attempt, so that a send
  // finishing at once can cancel it.
  if (currentSend_->timeout >= 0) {
    std::weak_ptr<AsyncUDPSocket> weakSelf = weak_from_this();
    sendTimer_ = runLoop_->postAfter(currentSend_->timeout, [weakSelf] {
      if (const auto self = weakSelf.lock()) self->doSendTimeout();
    });
  }
  doSend(familyForPacket(*currentSend_));
}

// With one family open, that one takes the packet; with both open, the address length decides, so
// 16 bytes go to IPv4 and 28 to IPv6.
AsyncUDPSocket::Family& AsyncUDPSocket::familyForPacket(const SendPacket& packet) {
  if (!ipv6_.socket) return ipv4_;
  if (!ipv4_.socket) return ipv6_;
  return packet.address && packet.address->size() == kIPv4AddressSize ? ipv4_ : ipv6_;
}

void AsyncUDPSocket::doSend(Family& family) {
  // A write signal may arrive for the family that the current packet does not use, or after the
  // send has ended; neither may send anything.
  if (!currentSend_ || &familyForPacket(*currentSend_) != &family || !family.socket) return;
  // Sending straight away saves a readiness check; a full buffer waits for the platform's word.
  // Once the platform has said the socket is writable, a refusal is a failure.
  const bool signalled = std::exchange(family.canAcceptBytes, false);
  const auto& packet = *currentSend_;
  const int error = packet.address ? family.socket->send(packet.buffer, *packet.address)
                                   : family.socket->send(packet.buffer, std::nullopt);
  if (!signalled && wouldBlock(error)) {
    enableCallbacks(family, platform::kFdRead | platform::kFdWrite);
    return;
  }
  if (error != 0) {
    failCurrentSend(posixError(error));
  } else {
    // The first send makes the system assign a local port, so from here on the socket counts as
    // bound and its local address may be cached.
    bound_ = true;
    completeCurrentSend();
  }
  // Does nothing if the delegate has just closed the socket.
  scheduleSend();
}

void AsyncUDPSocket::completeCurrentSend() {
  PLATFORM_ASSERT(currentSend_, "Trying to complete current send when there is no current send.");
  // The tag is copied first because endCurrentSend destroys the packet, and self keeps the socket
  // alive if the delegate lets go of it. The send ends before the delegate is told, so the
  // delegate finds no send under way.
  const long tag = currentSend_->tag;
  const auto self = shared_from_this();
  endCurrentSend();
  if (const auto delegate = delegate_.lock()) delegate->onUDPSocketDidSendData(*this, tag);
}

void AsyncUDPSocket::failCurrentSend(const Error& error) {
  PLATFORM_ASSERT(currentSend_, "Trying to fail current send when there is no current send.");
  const long tag = currentSend_->tag;
  const auto self = shared_from_this();
  endCurrentSend();
  if (const auto delegate = delegate_.lock())
    delegate->onUDPSocketDidNotSendData(*this, tag, error);
}

void AsyncUDPSocket::endCurrentSend() {
  PLATFORM_ASSERT(currentSend_, "Trying to end current send when there is no current send.");
  // A timer left running would fire while the next packet is current and fail that one instead.
  sendTimer_.cancel();
  currentSend_.reset();
}

void AsyncUDPSocket::doSendTimeout() {
  if (!currentSend_) return;
  failCurrentSend(socketError(kSendTimeoutError, "Send operation timed out"));
  scheduleSend();
}

// ----- Receiving

void AsyncUDPSocket::receiveWithTimeout(double timeout, long tag) {
  // A refused receive is dropped without a word to the delegate.
  if (isRefusing()) return;
  receiveQueue_.push_back({timeout, tag});
  scheduleReceive();
}

void AsyncUDPSocket::scheduleReceive() {
  if (receiveStep_.isPending() || closed_) return;
  std::weak_ptr<AsyncUDPSocket> weakSelf = weak_from_this();
  receiveStep_ = runLoop_->postAfter(0, [weakSelf] {
    if (const auto self = weakSelf.lock()) self->maybeDequeueReceive();
  });
}

// Mirrors maybeDequeueSend: one receive at a time, and an empty queue may trigger the delayed
// close.
void AsyncUDPSocket::maybeDequeueReceive() {
  if (currentReceive_ || closed_) return;
  if (receiveQueue_.empty()) {
    const bool sendsDone = !closeAfterSends_ || (sendQueue_.empty() && !currentSend_);
    if (closeAfterReceives_ && sendsDone) close();
    return;
  }
  currentReceive_ = receiveQueue_.front();
  receiveQueue_.pop_front();
  // As with sends, a negative timeout waits without limit.
  if (currentReceive_->timeout >= 0) {
    std::weak_ptr<AsyncUDPSocket> weakSelf = weak_from_this();
    receiveTimer_ = runLoop_->postAfter(currentReceive_->timeout, [weakSelf] {
      if (const auto self = weakSelf.lock()) self->doReceiveTimeout();
    });
  }
  // Alternate which family is read first so that neither starves the other.
  Family& first = readIPv4First_ ? ipv4_ : ipv6_;
  Family& second = readIPv4First_ ? ipv6_ : ipv4_;
  readIPv4First_ = !readIPv4First_;
  // The first read may call the delegate, which may release the socket before the second one runs.
  // If the first read ends the receive, the second does nothing.
  const auto self = shared_from_this();
  doReceive(first);
  doReceive(second);
}

// Reads until the current receive ends or the family has to wait. One receive may consume several
// datagrams, because those from other senders or refused by the delegate do not complete it.
void AsyncUDPSocket::doReceive(Family& family) {
  while (currentReceive_ && family.socket && !closed_) {
    // Reading straight away saves a readiness check; an empty socket waits for the platform's word.
    // Once the platform has said a datagram is there, finding none (say, a corrupt one the kernel
    // dropped) is a failed read.
    const bool signalled = std::exchange(family.bytesAvailable, false);
    DatagramSocket::Datagram datagram;
    const int error = receiveInto(family, datagram);
    if (!signalled && wouldBlock(error)) {
      enableCallbacks(family, platform::kFdRead);
      return;
    }
    if (error != 0) {
      failCurrentReceive(posixError(error));
      scheduleReceive();
      return;
    }
    const auto sender = platform::SocketAddress::fromBytes(datagram.sender);
    // A sender that cannot be parsed is passed on as an empty host and port 0.
    const std::string host = sender ? sender->address : std::string();
    const std::uint16_t port = sender ? sender->port : 0;
    // A datagram from anyone but the connected peer is discarded; the same receive goes on, and
    // its timer keeps running.
    if (connected_ && !isConnectedToHost(host, port)) continue;
    if (maybeCompleteCurrentReceive(datagram.bytes, host, port)) {
      scheduleReceive();
      return;
    }
  }
}

// The receive buffer is kept between reads and never cleared: recvfrom fills what is delivered.
int AsyncUDPSocket::receiveInto(Family& family, DatagramSocket::Datagram& datagram) {
  // The buffer only grows. If the limit drops from 9000 to 1500, the 9000-byte buffer stays, but
  // the span below offers just 1500 bytes of it.
  if (receiveBufferSize_ < maxReceiveBufferSize_) {
    receiveBuffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(maxReceiveBufferSize_);
    receiveBufferSize_ = maxReceiveBufferSize_;
  }
  std::size_t length = 0;
  const int error = family.socket->receive(std::span(receiveBuffer_.get(), maxReceiveBufferSize_),
                                           &length, &datagram.sender);
  // Copies just the delivered bytes, so older contents of the reused buffer never reach the
  // delegate.
  if (error == 0) datagram.bytes.assign(receiveBuffer_.get(), receiveBuffer_.get() + length);
  return error;
}

bool AsyncUDPSocket::maybeCompleteCurrentReceive(const std::vector<std::uint8_t>& data,
                                                 const std::string& host, std::uint16_t port) {
  PLATFORM_ASSERT(currentReceive_,
                  "Trying to complete current receive when there is no current receive.");
  const auto self = shared_from_this();
  const long tag = currentReceive_->tag;
  const auto delegate = delegate_.lock();
  // By returning false the delegate turns the datagram down and the receive stays current. Without
  // a delegate the data is dropped and the receive counts as complete.
  if (delegate && !delegate->onUDPSocketDidReceiveData(*this, data, tag, host, port)) return false;
  // The delegate may have closed the socket, which ends the receive.
  if (currentReceive_) endCurrentReceive();
  return true;
}

void AsyncUDPSocket::failCurrentReceive(const Error& error) {
  PLATFORM_ASSERT(currentReceive_,
                  "Trying to fail current receive when there is no current receive.");
  // The order is the same as for a failed send: copy the tag, end the receive, then tell the
  // delegate, who may queue another receive from the callback.
  const long tag = currentReceive_->tag;
  const auto self = shared_from_this();
  endCurrentReceive();
  if (const auto delegate = delegate_.lock())
    delegate->onUDPSocketDidNotReceiveData(*this, tag, error);
}

void AsyncUDPSocket::endCurrentReceive() {
  PLATFORM_ASSERT(currentReceive_,
                  "Trying to end current receive when there is no current receive.");
  // Stops this receive's timer from ending the next one.
  receiveTimer_.cancel();
  currentReceive_.reset();
}

void AsyncUDPSocket::doReceiveTimeout() {
  if (!currentReceive_) return;
  failCurrentReceive(socketError(kReceiveTimeoutError, "Receive operation timed out"));
  scheduleReceive();
}

// ----- Closing

void AsyncUDPSocket::close() {
  if (closed_) return;
  // Pending operations are ended, not failed, so the delegate gets no callback for each of them
  // and hears only of the close.
  if (currentSend_) endCurrentSend();
  if (currentReceive_) endCurrentReceive();
  sendQueue_.clear();
  receiveQueue_.clear();
  cancelDelayedSteps();
  closeFamily(ipv4_);
  closeFamily(ipv6_);
  closed_ = true;
  std::weak_ptr<AsyncUDPSocket> weakSelf = weak_from_this();
  // Posted so that the delegate is not called from inside close(). The weak reference means that a
  // socket destroyed before then reports nothing.
  closeReport_ = runLoop_->postAfter(0, [weakSelf] {
    const auto self = weakSelf.lock();
    if (!self) return;
    if (const auto delegate = self->delegate_.lock()) delegate->onUDPSocketDidClose(*self);
  });
  // Must follow the post above, which still needs the run loop. Later steps check closed_ before
  // they touch this pointer.
  runLoop_ = nullptr;
}

void AsyncUDPSocket::cancelDelayedSteps() {
  sendStep_.cancel();
  receiveStep_.cancel();
  closeStep_.cancel();
}

// Packets already queued still go out. Receives are not waited for, so any still pending when the
// last send finishes are dropped by close().
void AsyncUDPSocket::closeAfterSending() {
  if (closed_) return;
  refusing_ = closeAfterSends_ = true;
  maybeScheduleClose();
}

void AsyncUDPSocket::closeAfterReceiving() {
  if (closed_) return;
  refusing_ = closeAfterReceives_ = true;
  maybeScheduleClose();
}

// Waits for both queues; for example, with one send and one receive pending, the socket closes
// after the second of them ends.
void AsyncUDPSocket::closeAfterSendingAndReceiving() {
  if (closed_) return;
  refusing_ = closeAfterSends_ = closeAfterReceives_ = true;
  maybeScheduleClose();
}

void AsyncUDPSocket::maybeScheduleClose() {
  const bool sendsDone = sendQueue_.empty() && !currentSend_;
  const bool receivesDone = receiveQueue_.empty() && !currentReceive_;
  // With work left, no close is posted here: the dequeue steps check the same flags once their
  // queue is empty. Only a socket that is already idle needs the step below, since no dequeue may
  // be due.
  if ((closeAfterSends_ && !sendsDone) || (closeAfterReceives_ && !receivesDone)) return;
  std::weak_ptr<AsyncUDPSocket> weakSelf = weak_from_this();
  closeStep_ = runLoop_->postAfter(0, [weakSelf] {
    if (const auto self = weakSelf.lock()) self->close();
  });
}

// ----- Information

// The IPv4 socket's address when it exists, else the IPv6 socket's: its own or its peer's.
std::optional<platform::SocketAddress> AsyncUDPSocket::currentAddress(bool peer) const {
  const Family& family = ipv4_.socket ? ipv4_ : ipv6_;
  if (!family.socket) return std::nullopt;
  const auto bytes = peer ? family.socket->peerAddress() : family.socket->localAddress();
  if (!bytes) return std::nullopt;
  return platform::SocketAddress::fromBytes(*bytes);
}

// The address is cached only once the socket is bound, because an unbound one can still be given
// another. Until then each call asks the system again.
std::optional<std::string> AsyncUDPSocket::localHost() {
  if (cachedLocalHost_) return cachedLocalHost_;
  const auto address = currentAddress(false);
  if (address && bound_) cachedLocalHost_ = address->address;
  return address ? std::optional(address->address) : std::nullopt;
}

std::uint16_t AsyncUDPSocket::localPort() {
  // Port 0 stands for "not cached yet", since a bound socket has a nonzero port.
  if (cachedLocalPort_ != 0) return cachedLocalPort_;
  const auto address = currentAddress(false);
  if (address && bound_) cachedLocalPort_ = address->port;
  return address ? address->port : 0;
}

std::optional<std::string> AsyncUDPSocket::connectedHost() {
  if (cachedConnectedHost_) return cachedConnectedHost_;
  const auto address = currentAddress(true);
  // Cached only when connected, after which the peer stays the same because a second connect is
  // not allowed.
  if (address && connected_) cachedConnectedHost_ = address->address;
  return address ? std::optional(address->address) : std::nullopt;
}

std::uint16_t AsyncUDPSocket::connectedPort() {
  if (cachedConnectedPort_ != 0) return cachedConnectedPort_;
  const auto address = currentAddress(true);
  if (address && connected_) cachedConnectedPort_ = address->port;
  return address ? address->port : 0;
}

// Compares text forms, which works because both sides come from SocketAddress::fromBytes. While
// connected this runs for each datagram, so the cached peer saves repeated system calls.
bool AsyncUDPSocket::isConnectedToHost(const std::string& host, std::uint16_t port) {
  const auto connected = connectedHost();
  return connected && *connected == host && connectedPort() == port;
}

// Follows the same IPv4-first choice as currentAddress and gives 0 when no socket is open.
int AsyncUDPSocket::maximumTransmissionUnit() const {
  const Family& family = ipv4_.socket ? ipv4_ : ipv6_;
  return family.socket ? family.socket->maximumTransmissionUnit() : 0;
}
