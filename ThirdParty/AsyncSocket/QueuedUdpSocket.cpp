/*
 * Runs the common machinery of an asynchronous UDP socket: its queues, delegate calls, settings
 * and closing. State belongs to one serial socket queue. Getters wait for that queue, while
 * setters run in place when already on it and are otherwise posted, so they may return before they
 * take effect. Delegate calls are gathered on the socket queue and handed to the delegate queue in
 * batches. Closing drops waiting sends and sockets, clears the flags and, if sockets existed,
 * tells the delegate last.
 */
#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"

#include "ThirdParty/AsyncSocket/QueuedUdpSocketFlags.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/DatagramSocket.h"

using namespace queued_udp;
using platform::DispatchQueue;
using Err = QueuedUdpSocketError;

// ---------------------------------------------------------------------------------------------
// Object and queues

std::shared_ptr<QueuedUdpSocket> QueuedUdpSocket::create(std::weak_ptr<Delegate> delegate,
                                                         QueuePtr delegateQueue,
                                                         QueuePtr socketQueue) {
  // A concurrent queue would let blocks overlap, and the fields have no lock of their own. Null is
  // allowed: the constructor then creates a serial queue.
  PLATFORM_ASSERT(!socketQueue || !socketQueue->isConcurrent(),
                  "The given socketQueue parameter must not be a concurrent queue.");
  auto socket = std::make_shared<QueuedUdpSocket>(PassKey(), std::move(delegate),
                                                  std::move(delegateQueue), std::move(socketQueue));
  // Registered here and not in the constructor, because weak_from_this() is empty until a
  // shared_ptr owns the object. The weak capture keeps the observer from holding the socket alive.
  socket->foregroundObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationWillEnterForegroundNotification,
      [weak = socket->weak_from_this()](const platform::Notification&) {
        if (const auto self = weak.lock()) self->applicationWillEnterForeground();
      });
  return socket;
}

QueuedUdpSocket::QueuedUdpSocket(PassKey, std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue,
                                 QueuePtr socketQueue)
    : delegate_(std::move(delegate)),
      delegateQueue_(std::move(delegateQueue)),
      socketQueue_(socketQueue ? std::move(socketQueue)
                               : DispatchQueue::createSerial("QueuedUdpSocket")) {
  // Tags the queue with this socket's address, which isOnSocketQueue later compares.
  socketQueue_->setSpecific(IsOnSocketQueueOrTargetQueueKey_, this);
}

QueuedUdpSocket::~QueuedUdpSocket() {
  // Dropped first, so that no foreground notice starts new work during the teardown.
  foregroundObserver_ = {};
  // No callback may name a socket that is going away.
  runSync([this] { closeWithError(std::nullopt, false); });
  // Cleared last, because the close above still relies on the tag to know which queue it is on.
  // Left in place, it would hold the address of a destroyed socket.
  socketQueue_->setSpecific(IsOnSocketQueueOrTargetQueueKey_, nullptr);
}

// True on the socket queue and also on a target queue that was marked for this socket.
bool QueuedUdpSocket::isOnSocketQueue() const {
  return DispatchQueue::currentSpecific(IsOnSocketQueueOrTargetQueueKey_) == this;
}

void QueuedUdpSocket::assertOnSocketQueue() const {
  PLATFORM_ASSERT(isOnSocketQueue(), kNotOnSocketQueue);
}

// Runs in place when already on the queue, since a serial queue that waits for itself would
// deadlock. The block has finished on return, so callers may capture locals by reference.
void QueuedUdpSocket::runSync(const std::function<void()>& block) const {
  if (isOnSocketQueue())
    block();
  else
    socketQueue_->sync(block);
}

// May return before the block has run, so the block must own what it uses. Callers capture
// shared_from_this() and copies of their arguments.
void QueuedUdpSocket::runOrPost(std::function<void()> block) {
  if (isOnSocketQueue())
    block();
  else
    socketQueue_->async(std::move(block));
}

// Copies one field while on the socket queue, so the caller holds a value that no later block can
// change under it.
template <class T>
T QueuedUdpSocket::readSync(T QueuedUdpSocket::*field) const {
  T result{};
  runSync([&] { result = this->*field; });
  return result;
}

// Meant for a socket queue that targets another queue. Code on the target then counts as being on
// the socket queue, and runSync runs in place instead of waiting for a queue that cannot move
// until the target is free.
void QueuedUdpSocket::markSocketQueueTargetQueue(const QueuePtr& queue) const {
  queue->setSpecific(IsOnSocketQueueOrTargetQueueKey_, this);
}

// Each marked queue needs this call before the socket goes away, since the destructor clears the
// tag of socketQueue_ alone.
void QueuedUdpSocket::unmarkSocketQueueTargetQueue(const QueuePtr& queue) const {
  queue->setSpecific(IsOnSocketQueueOrTargetQueueKey_, nullptr);
}

void QueuedUdpSocket::performBlock(const std::function<void()>& block) const {
  runSync(block);
}

// ---------------------------------------------------------------------------------------------
// Delegate

std::shared_ptr<QueuedUdpSocketDelegate> QueuedUdpSocket::delegate() const {
  std::shared_ptr<Delegate> result;
  // Gives null once the delegate has been destroyed, as the socket holds it only weakly.
  runSync([&] { result = delegate_.lock(); });
  return result;
}

void QueuedUdpSocket::setDelegate(std::weak_ptr<Delegate> delegate) {
  setDelegate(std::move(delegate), false);
}

void QueuedUdpSocket::synchronouslySetDelegate(std::weak_ptr<Delegate> delegate) {
  setDelegate(std::move(delegate), true);
}

// The block owns a reference to the socket, so a posted change cannot outlive it. Calls already
// gathered for the old delegate still go to that one.
void QueuedUdpSocket::setDelegate(std::weak_ptr<Delegate> delegate, bool synchronously) {
  auto block = [self = shared_from_this(), delegate = std::move(delegate)] {
    self->delegate_ = delegate;
  };
  synchronously ? runSync(block) : runOrPost(block);
}

QueuedUdpSocket::QueuePtr QueuedUdpSocket::delegateQueue() const {
  return readSync(&QueuedUdpSocket::delegateQueue_);
}

void QueuedUdpSocket::setDelegateQueue(QueuePtr queue) {
  setDelegateQueue(std::move(queue), false);
}

void QueuedUdpSocket::synchronouslySetDelegateQueue(QueuePtr queue) {
  setDelegateQueue(std::move(queue), true);
}

void QueuedUdpSocket::setDelegateQueue(QueuePtr queue, bool synchronously) {
  auto block = [self = shared_from_this(), queue = std::move(queue)] {
    self->delegateQueue_ = queue;
  };
  synchronously ? runSync(block) : runOrPost(block);
}

// Reads both in one block, so they form a matching pair, which two separate getters could not
// promise. Either pointer may be null if that value is not wanted.
void QueuedUdpSocket::getDelegate(std::shared_ptr<Delegate>* delegate,
                                  QueuePtr* delegateQueue) const {
  runSync([&] {
    if (delegate) *delegate = delegate_.lock();
    if (delegateQueue) *delegateQueue = delegateQueue_;
  });
}

void QueuedUdpSocket::setDelegate(std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue) {
  setDelegate(std::move(delegate), std::move(delegateQueue), false);
}

void QueuedUdpSocket::synchronouslySetDelegate(std::weak_ptr<Delegate> delegate,
                                               QueuePtr delegateQueue) {
  setDelegate(std::move(delegate), std::move(delegateQueue), true);
}

void QueuedUdpSocket::setDelegate(std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue,
                                  bool synchronously) {
  // Both fields change in one block, so no other work on the socket queue sees the new delegate
  // with the old queue.
  auto block = [self = shared_from_this(), delegate = std::move(delegate),
                delegateQueue = std::move(delegateQueue)] {
    self->delegate_ = delegate;
    self->delegateQueue_ = delegateQueue;
  };
  synchronously ? runSync(block) : runOrPost(block);
}

// Gathers one call for the delegate and must run on the socket queue. The delegate is fixed here
// by a strong reference, even if another is set before delivery. The call is dropped when there is
// no delegate, no delegate queue or no remaining owner of the socket.
void QueuedUdpSocket::notifyDelegate(DelegateCall call) {
  auto delegate = delegate_.lock();
  auto self = weak_from_this().lock();  // none while the socket is being destroyed
  if (!delegate || !delegateQueue_ || !self) return;
  // A batch goes to a single queue. If two calls wait for one queue and a third comes after the
  // delegate queue was changed, the two are sent to the old queue first and the third starts a new
  // batch.
  if (pendingCallbacksQueue_ != delegateQueue_) flushDelegateCallbacks();
  pendingCallbacksQueue_ = delegateQueue_;
  pendingCallbacks_.push_back({std::move(delegate), std::move(call)});
  // One scheduled flush covers everything gathered before it runs. The flag is cleared just ahead
  // of that flush, so the next call schedules another.
  if (callbackFlushScheduled_) return;
  callbackFlushScheduled_ = true;
  // Behind the work already queued: a burst of datagrams wakes the delegate queue once.
  socketQueue_->async([self = std::move(self)] {
    self->callbackFlushScheduled_ = false;
    self->flushDelegateCallbacks();
  });
}

void QueuedUdpSocket::flushDelegateCallbacks() {
  // Also covers the first notifyDelegate call, where pendingCallbacksQueue_ is still null and must
  // not be used.
  if (pendingCallbacks_.empty()) return;
  pendingCallbacksQueue_->async(
      [self = shared_from_this(), callbacks = std::move(pendingCallbacks_)] {
        // Calls run in the order they were gathered, and the block keeps the socket and each
        // delegate alive until then.
        for (const auto& callback : callbacks) callback.call(*callback.delegate, self);
      });
  // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
  pendingCallbacks_.clear();
}

// Like the other notify functions, this stores its arguments in the closure, because the call
// happens later on another queue.
void QueuedUdpSocket::notifyDidConnectToAddress(const Bytes& address) {
  notifyDelegate([address](Delegate& delegate, const auto& socket) {
    delegate.udpSocketDidConnectToAddress(socket, address);
  });
}

void QueuedUdpSocket::notifyDidNotConnect(const Error& error) {
  notifyDelegate([error](Delegate& delegate, const auto& socket) {
    delegate.udpSocketDidNotConnect(socket, error);
  });
}

void QueuedUdpSocket::notifyDidSendDataWithTag(long tag) {
  notifyDelegate([tag](Delegate& delegate, const auto& socket) {
    delegate.udpSocketDidSendDataWithTag(socket, tag);
  });
}

void QueuedUdpSocket::notifyDidNotSendDataWithTag(long tag, const Error& error) {
  notifyDelegate([tag, error](Delegate& delegate, const auto& socket) {
    delegate.udpSocketDidNotSendDataWithTag(socket, tag, error);
  });
}

// The closure shares ownership of the data and so keeps the bytes alive until delivery. The
// pointer must not be null, since it is dereferenced there.
void QueuedUdpSocket::notifyDidReceiveData(std::shared_ptr<const Bytes> data, Bytes address,
                                           FilterContext context) {
  notifyDelegate([data = std::move(data), address = std::move(address),
                  context = std::move(context)](Delegate& delegate, const auto& socket) {
    delegate.udpSocketDidReceiveData(socket, *data, address, context);
  });
}

// An empty error means a close that was asked for, as from close().
void QueuedUdpSocket::notifyDidCloseWithError(const std::optional<Error>& error) {
  notifyDelegate([error](Delegate& delegate, const auto& socket) {
    delegate.udpSocketDidClose(socket, error);
  });
}

// Without a delegate and its queue, notifyDelegate would drop every result unseen, so an operation
// should stop here. The error pointer may be null. The fields are read directly, so the caller
// must be on the socket queue.
bool QueuedUdpSocket::preOp(ErrorOut error) const {
  if (delegate_.expired()) {
    if (error)
      *error =
          Err::badConfigError("Attempting to use socket without a delegate. Set a delegate first.");
    return false;
  }
  if (!delegateQueue_) {
    if (error)
      *error = Err::badConfigError(
          "Attempting to use socket without a delegate queue. Set a delegate queue first.");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Configuration and state

bool QueuedUdpSocket::isIPv4Enabled() const {
  // The bit records that the family is turned off, so a configuration without it has IPv4 enabled.
  return (readSync(&QueuedUdpSocket::config_) & kNoIPv4) == 0;
}

void QueuedUdpSocket::setIPv4Enabled(bool enabled) {
  runOrPost([self = shared_from_this(), enabled] {
    enabled ? self->config_ &= ~kNoIPv4 : self->config_ |= kNoIPv4;
  });
}

bool QueuedUdpSocket::isIPv6Enabled() const {
  return (readSync(&QueuedUdpSocket::config_) & kNoIPv6) == 0;
}

void QueuedUdpSocket::setIPv6Enabled(bool enabled) {
  runOrPost([self = shared_from_this(), enabled] {
    enabled ? self->config_ &= ~kNoIPv6 : self->config_ |= kNoIPv6;
  });
}

bool QueuedUdpSocket::isIPv4Preferred() const {
  return (readSync(&QueuedUdpSocket::config_) & kPreferIPv4) != 0;
}

bool QueuedUdpSocket::isIPv6Preferred() const {
  return (readSync(&QueuedUdpSocket::config_) & kPreferIPv6) != 0;
}

bool QueuedUdpSocket::isIPVersionNeutral() const {
  return (readSync(&QueuedUdpSocket::config_) & (kPreferIPv4 | kPreferIPv6)) == 0;
}

void QueuedUdpSocket::setPreferIPv4() {
  runOrPost([self = shared_from_this()] {
    // Sets one preference and clears the other in the same step, so these setters never leave both
    // on. Neither bit set means neutral.
    self->config_ = (self->config_ | kPreferIPv4) & ~kPreferIPv6;
  });
}

void QueuedUdpSocket::setPreferIPv6() {
  runOrPost([self = shared_from_this()] {
    self->config_ = (self->config_ | kPreferIPv6) & ~kPreferIPv4;
  });
}

void QueuedUdpSocket::setIPVersionNeutral() {
  runOrPost([self = shared_from_this()] { self->config_ &= ~(kPreferIPv4 | kPreferIPv6); });
}

uint16_t QueuedUdpSocket::maxReceiveIPv4BufferSize() const {
  return readSync(&QueuedUdpSocket::max4ReceiveSize_);
}

void QueuedUdpSocket::setMaxReceiveIPv4BufferSize(uint16_t max) {
  runOrPost([self = shared_from_this(), max] { self->max4ReceiveSize_ = max; });
}

uint32_t QueuedUdpSocket::maxReceiveIPv6BufferSize() const {
  return readSync(&QueuedUdpSocket::max6ReceiveSize_);
}

void QueuedUdpSocket::setMaxReceiveIPv6BufferSize(uint32_t max) {
  runOrPost([self = shared_from_this(), max] { self->max6ReceiveSize_ = max; });
}

std::shared_ptr<void> QueuedUdpSocket::userData() const {
  return readSync(&QueuedUdpSocket::userData_);
}

void QueuedUdpSocket::setUserData(std::shared_ptr<void> userData) {
  runOrPost([self = shared_from_this(), userData = std::move(userData)] {
    // The socket shares ownership of the object until another is set, and closing leaves it in
    // place.
    if (self->userData_ != userData) self->userData_ = userData;
  });
}

bool QueuedUdpSocket::isConnected() const {
  return (readSync(&QueuedUdpSocket::flags_) & kConnected) != 0;
}

// Tells only that the kSocketsCreated bit is off, which closeWithError brings about by zeroing the
// flags.
bool QueuedUdpSocket::isClosed() const {
  return (readSync(&QueuedUdpSocket::flags_) & kSocketsCreated) == 0;
}

// Before the sockets exist this tells what the configuration allows, afterwards whether the IPv4
// socket is really open. The answer can therefore change from true to false if only IPv6 was
// opened. Both fields are read in one block so that they match.
bool QueuedUdpSocket::isIPv4() const {
  bool result = false;
  runSync(
      [&] { result = (flags_ & kSocketsCreated) ? socket4_.isOpen() : (config_ & kNoIPv4) == 0; });
  return result;
}

bool QueuedUdpSocket::isIPv6() const {
  bool result = false;
  runSync(
      [&] { result = (flags_ & kSocketsCreated) ? socket6_.isOpen() : (config_ & kNoIPv6) == 0; });
  return result;
}

// ---------------------------------------------------------------------------------------------
// Closing

void QueuedUdpSocket::close() {
  // From another queue this waits for the blocks queued ahead of it. On return the sockets are
  // closed, but the delegate hears of it later, on its own queue.
  runSync([this] { closeWithError(std::nullopt); });
}

// Ends the current send and discards those still waiting, without reporting them here. The
// destructor passes false for tellDelegate.
void QueuedUdpSocket::closeWithError(const std::optional<Error>& error, bool tellDelegate) {
  assertOnSocketQueue();
  if (currentSend_) endCurrentSend();
  sendQueue_.clear();
  // Read before the flags are zeroed below. A second close finds the bit off, so the delegate is
  // told once and not again.
  const bool hadSockets = (flags_ & kSocketsCreated) != 0;
  closeReadAndWriteStreams();
  closeSockets();
  flags_ = 0;
  pendingFilterOperations_ = 0;
  // Comes last, when the state is already reset.
  if (hadSockets && tellDelegate) notifyDidCloseWithError(error);
}

void QueuedUdpSocket::applicationWillEnterForeground() {
  // The notification may arrive on another thread, so the work moves to the socket queue, and the
  // strong reference keeps the socket alive until it has run.
  runOrPost([self = shared_from_this()] {
    self->resumeReceiveSource(self->socket4_);
    self->resumeReceiveSource(self->socket6_);
  });
}
