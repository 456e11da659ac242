/*
 * Supplies the socket's queue discipline and, built on it, its configuration, state queries and
 * address helpers. Members such as flags_, config_ and the socket pointers have no lock; they are
 * guarded by being used on the serial socket queue. Getters run a block there synchronously and
 * bring the result out through a captured reference, while plain setters run at once if already
 * there and are posted otherwise. Results travel the other way through notifyDelegate(), which
 * queues a task on the delegate queue.
 */
#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"

#include <memory>

#include "internal/PLX_QueuedSocketFlags.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"

using platform::DispatchQueue;
using platform::StreamSocket;
using enum plx_queued_socket::Flag;
using enum plx_queued_socket::Config;

namespace {

constexpr const char* kNotOnSocketQueue = "Must be dispatched on socketQueue";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Object and queues

std::shared_ptr<PLX_QueuedSocket> PLX_QueuedSocket::create(std::weak_ptr<Delegate> delegate,
                                                           QueuePtr delegateQueue,
                                                           QueuePtr socketQueue) {
  // A concurrent queue could run two blocks at once, and the members rely on that never happening.
  PLATFORM_ASSERT(!socketQueue || !socketQueue->isConcurrent(),
                  "The given socketQueue parameter must not be a concurrent queue.");
  // Later calls use shared_from_this(), which needs an object already owned by a shared_ptr.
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
  // The key is the address of a member of this object, so sockets that share one queue use
  // different keys and do not overwrite each other's marks.
  socketQueue_->setSpecific(IsOnSocketQueueOrTargetQueueKey_, this);
}

// Closing goes through runSync() because the last reference may be dropped on any queue, the
// socket queue included. The delegate must not be told: notifyDelegate() calls shared_from_this(),
// which throws once no owner is left.
PLX_QueuedSocket::~PLX_QueuedSocket() {
  // No callback may name a socket that is going away.
  runSync([this] { closeWithError(std::nullopt, false); });
  // The queue may outlive the socket and would otherwise keep a pointer to a destroyed object.
  socketQueue_->setSpecific(IsOnSocketQueueOrTargetQueueKey_, nullptr);
}

bool PLX_QueuedSocket::isOnSocketQueue() const {
  // The queue itself answers without a look-up; a marked target queue needs its specific.
  return socketQueue_->isCurrent() ||
         DispatchQueue::currentSpecific(IsOnSocketQueueOrTargetQueueKey_) == this;
}

void PLX_QueuedSocket::assertOnSocketQueue() const {
  PLATFORM_ASSERT(isOnSocketQueue(), kNotOnSocketQueue);
}

// Runs the block in place when already on the queue, since a synchronous wait of a serial queue on
// itself would never end. The block has finished on return, which is why callers may capture
// locals by reference.
void PLX_QueuedSocket::runSync(const std::function<void()>& block) const {
  if (isOnSocketQueue())
    block();
  else
    socketQueue_->sync(block);
}

// Off the queue the block outlives this call, so it must own what it captures; the setters capture
// a shared self for that. On the queue it runs at once, ahead of blocks already waiting.
void PLX_QueuedSocket::runOrPost(std::function<void()> block) {
  if (isOnSocketQueue())
    block();
  else
    socketQueue_->async(std::move(block));
}

// Goes through the queue even when called on it, so the block runs after the current one. The
// captured self keeps the socket alive until then.
void PLX_QueuedSocket::post(std::function<void(PLX_QueuedSocket&)> block) {
  socketQueue_->async([self = shared_from_this(), block = std::move(block)] { block(*self); });
}

// Reads delegate_ and delegateQueue_, so it belongs on the socket queue. The delegate is fixed
// now: one set afterwards does not get this call. The task holds both objects, so neither can
// vanish before it runs.
void PLX_QueuedSocket::notifyDelegate(
    std::function<void(Delegate&, const std::shared_ptr<PLX_QueuedSocket>&)> call) {
  auto delegate = delegate_.lock();
  // With no living delegate or no queue to call it on, the callback is dropped.
  if (!delegate || !delegateQueue_) return;
  delegateQueue_->async(
      [delegate, self = shared_from_this(), call = std::move(call)] { call(*delegate, self); });
}

const StreamSocket& PLX_QueuedSocket::openSocket() const {
  // Stands in when neither socket exists, so that callers can ask for an address or descriptor
  // without a null check.
  static const StreamSocket kNone;
  if (socket4_) return *socket4_;
  return socket6_ ? *socket6_ : kNone;
}

// Stores the same key and value as the constructor does, which is what isOnSocketQueue() looks
// for. The destructor clears the mark of socketQueue_ itself, so a queue marked here needs its own
// unmark call while the socket still lives.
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
  // Null when the delegate is gone; otherwise the returned pointer keeps it alive for the caller.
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

// Both ways share one block. Its self reference matters for the posted case, where the caller may
// let go of the socket before the change is made.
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
  // One block reads both values, so they belong to the same moment. Either output may be null when
  // it is not wanted.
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

// Delegate and queue change in a single block; two separate setters would let a callback in
// between pair the new delegate with the old queue.
void PLX_QueuedSocket::setDelegate(std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue,
                                   bool synchronously) {
  auto block = [self = shared_from_this(), delegate = std::move(delegate),
                queue = std::move(delegateQueue)] {
    self->delegate_ = delegate;
    self->delegateQueue_ = queue;
  };
  synchronously ? runSync(block) : runOrPost(block);
}

// The bits in config_ name departures from the defaults, so 0 means both families enabled, IPv4
// preferred and closing when the peer stops sending. The getters therefore test for a clear bit.
bool PLX_QueuedSocket::isIPv4Enabled() const {
  bool result = false;
  runSync([&] { result = (config_ & kIPv4Disabled) == 0; });
  return result;
}

// Off the queue this returns before the change is made. A getter called next from the same thread
// still sees it, because its block waits behind this one on the serial queue.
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

// Inverted: preferring IPv4 clears the bit, and passing false sets it.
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

// Passing false sets kAllowHalfDuplex, the opposite sense of the parameter.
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

// The socket shares ownership of the object until another is set or the socket is destroyed.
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

// Stays empty when the socket in use reports no peer address; connectedPort() gives 0 in that
// case.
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
    // Both sockets are asked and the later one wins, so an IPv6 address replaces an IPv4 one.
    // connectedHost() differs: it asks only the socket that openSocket() picks, IPv4 first.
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

// Tells whether an IPv4 socket is held, not whether it is connected, and can be true together with
// isIPv6().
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
    // The flag keeps the chain empty until the socket counts as secure, and the pointer test
    // guards the call when no TLS session is held.
    if ((flags_ & kSocketSecure) && sslContext_) result = sslContext_->peerCertificateChain();
  });
  return result;
}

// Does not hop to the queue as the other getters do: a descriptor carried off it could be closed,
// and its number reused, before the caller used it.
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
// Address helpers

std::optional<std::string> PLX_QueuedSocket::hostFromAddress(const Bytes& address) {
  std::string host;
  // The null argument marks the part that is not wanted, here the port.
  if (!getHost(&host, nullptr, address)) return std::nullopt;
  return host;
}

uint16_t PLX_QueuedSocket::portFromAddress(const Bytes& address) {
  uint16_t port = 0;
  // 0 also stands for an address that cannot be read, so it cannot be told from a real port of 0.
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
  // The braces give a vector of one byte with the value 0; parentheses would give an empty one.
  return {0};
}
