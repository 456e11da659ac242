/*
 * Sends datagrams one at a time in the order they were queued. Each send call wraps its data in a
 * packet and posts it to the socket queue, where maybeDequeueSend takes the front entry and
 * doPreSend settles its destination and runs the filter before doSend writes it. currentSend_
 * holds the entry in progress and stays set while a look-up, a filter or a full descriptor holds
 * it up. Whatever ends the wait finishes that entry with endCurrentSend and then calls
 * maybeDequeueSend again.
 */
#include <cerrno>

#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSocketFlags.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/net/DatagramSocket.h"

using namespace queued_udp;
using Err = QueuedUdpSocketError;

// ---------------------------------------------------------------------------------------------
// Queueing

void QueuedUdpSocket::sendData(Data data, long tag) {
  // A negative timeout means no time limit, since doSend arms its timer only for values of zero or
  // more.
  sendData(std::move(data), -1.0, tag);
}

void QueuedUdpSocket::sendData(Data data, double timeout, long tag) {
  // Null or empty data is dropped without queueing, so no notification follows for its tag.
  if (!data || data->empty()) return;
  queueSend(std::make_shared<QueuedUdpSendPacket>(std::move(data), timeout, tag));
}

void QueuedUdpSocket::sendData(Data data, const std::string& host, uint16_t port, double timeout,
                               long tag) {
  if (!data || data->empty()) return;
  auto packet = std::make_shared<QueuedUdpSendPacket>(std::move(data), timeout, tag);
  // Set before the look-up starts, so that a datagram reaching the front early waits in doPreSend
  // instead of being refused for having no destination.
  packet->resolveInProgress = true;
  // The look-up starts now, while earlier datagrams are still going out; its result comes
  // back through the socket queue, before or after the datagram has joined the queue.
  asyncResolveHost(host, port, [packet](QueuedUdpSocket& socket, Resolved resolved) {
    packet->resolveInProgress = false;
    packet->resolvedAddresses = std::move(resolved.addresses);
    packet->resolveError = std::move(resolved.error);
    // Only the datagram now in progress is restarted here. One still in the queue keeps its result
    // until its turn, which preserves the sending order.
    if (socket.currentSend_.packet == packet && socket.doPreSend()) socket.maybeDequeueSend();
  });
  queueSend(std::move(packet));
}

void QueuedUdpSocket::sendData(Data data, const Bytes& address, double timeout, long tag) {
  if (!data || data->empty()) return;
  auto packet = std::make_shared<QueuedUdpSendPacket>(std::move(data), timeout, tag);
  packet->address = address;
  packet->addressFamily = familyFromAddress(address);
  queueSend(std::move(packet));
}

void QueuedUdpSocket::queueSend(SendPacketPtr packet) {
  socketQueue_->async([self = shared_from_this(), packet = std::move(packet)] {
    self->sendQueue_.push_back({packet, nullptr});
    self->maybeDequeueSend();
  });
}

void QueuedUdpSocket::setSendFilter(SendFilter filter, QueuePtr filterQueue, bool isAsynchronous) {
  PLATFORM_ASSERT(!filter || filterQueue,
                  "Must provide a dispatch_queue in which to run the filter block.");
  if (!filter) filterQueue = nullptr;
  runOrPost([self = shared_from_this(), filter = std::move(filter),
             filterQueue = std::move(filterQueue), isAsynchronous] {
    self->sendFilterBlock_ = filter;
    self->sendFilterQueue_ = filterQueue;
    self->sendFilterAsync_ = isAsynchronous;
  });
}

void QueuedUdpSocket::closeAfterSending() {
  runOrPost([self = shared_from_this()] {
    self->flags_ |= kCloseWhenSendsDone;
    // With nothing pending the socket closes at once; otherwise maybeDequeueSend closes it when
    // the queue runs empty.
    if (!self->currentSend_ && self->sendQueue_.empty()) self->closeWithError(std::nullopt);
  });
}

// ---------------------------------------------------------------------------------------------
// Advancing

void QueuedUdpSocket::maybeDequeueSend() {
  assertOnSocketQueue();
  // Datagrams that finish at once end with a call back here: the outer call carries on, so a
  // long queue never deepens the stack.
  if (advancingSendQueue_) return;
  advancingSendQueue_ = true;
  while (!currentSend_) {
    // Sockets are created on the first queued entry if nothing has created them before; failing to
    // do so closes the socket.
    if (!(flags_ & kSocketsCreated)) {
      std::optional<Error> error;
      if (!createSockets(&error)) {
        closeWithError(error);
        break;
      }
    }
    if (sendQueue_.empty()) {
      if (flags_ & kCloseWhenSendsDone) closeWithError(std::nullopt);
      break;
    }
    currentSend_ = std::move(sendQueue_.front());
    sendQueue_.pop_front();
    if (currentSend_.special) {
      // Cleared before the call, because maybeConnect advances the queue itself and would be
      // turned away by the guard above.
      advancingSendQueue_ = false;
      maybeConnect();  // advances the queue itself when it is done
      return;
    }
    const auto packet = currentSend_.packet;
    // The look-up failed before this datagram's turn came, so only this one is reported as unsent
    // and the loop takes the next.
    if (packet->resolveError) {
      notifyDidNotSendDataWithTag(packet->tag, *packet->resolveError);
      endCurrentSend();
      continue;
    }
    if (!doPreSend()) break;  // waiting for the look-up, the filter or the descriptor
  }
  advancingSendQueue_ = false;
}

// Prepares and sends the current datagram; answers whether it is done with (sent, refused or
// filtered), so that the queue can move on.
bool QueuedUdpSocket::doPreSend() {
  const auto packet = currentSend_.packet;
  const bool hasDestination = packet->resolveInProgress || packet->resolvedAddresses ||
                              packet->resolveError || packet->address;
  std::optional<Error> refusal;
  if (flags_ & kConnected) {
    if (hasDestination) {
      refusal = Err::badConfigError("Cannot specify destination of packet for connected socket");
    } else {
      // Filled in for the filter, which is given an address, and for doSend, which picks the
      // descriptor by family.
      packet->address = cachedConnectedAddress_;
      packet->addressFamily = cachedConnectedFamily_;
    }
  } else if (packet->resolveInProgress) {
    suspendSendSource(socket4_);
    suspendSendSource(socket6_);
    return false;
  } else if (packet->resolveError) {
    refusal = packet->resolveError;
  } else if (packet->resolvedAddresses) {
    Bytes address;
    // The resolver may return several addresses; getAddress settles on one, or leaves the family
    // unspecified and the reason in refusal.
    const Family family = getAddress(&address, &refusal, *packet->resolvedAddresses);
    if (family != Family::kUnspecified) {
      packet->address = std::move(address);
      packet->addressFamily = family;
    }
  } else if (packet->address) {
    // A given address passes the same family checks as a looked-up one.
    Bytes address;
    if (packet->addressFamily == Family::kUnspecified)
      refusal = Err::badParamError(kInvalidAddress);
    else if (getAddress(&address, &refusal, {*packet->address}) != Family::kUnspecified)
      packet->address = std::move(address);
  } else {
    refusal =
        Err::badConfigError("You must specify destination of packet for a non-connected socket");
  }
  if (refusal) {
    notifyDidNotSendDataWithTag(packet->tag, *refusal);
    endCurrentSend();
    return true;
  }

  if (!sendFilterBlock_ || !sendFilterQueue_) return doSend();
  if (!sendFilterAsync_) {
    bool allowed = true;
    sendFilterQueue_->sync(
        [&] { allowed = sendFilterBlock_(*packet->buffer, *packet->address, packet->tag); });
    if (allowed) return doSend();
    // A datagram the filter rejects is reported as sent, so the delegate can't tell it from one
    // that went out.
    notifyDidSendDataWithTag(packet->tag);
    endCurrentSend();
    return true;
  }
  packet->filterInProgress = true;
  suspendSendSource(socket4_);
  suspendSendSource(socket6_);
  // The filter is copied into the block, so replacing it with setSendFilter doesn't affect a
  // datagram already being checked. The verdict returns to the socket queue, where currentSend_
  // may be touched.
  sendFilterQueue_->async([self = shared_from_this(), filter = sendFilterBlock_, packet] {
    const bool allowed = filter(*packet->buffer, *packet->address, packet->tag);
    self->socketQueue_->async(
        [self, packet, allowed] { self->applySendFilterVerdict(packet, allowed); });
  });
  return false;
}

void QueuedUdpSocket::applySendFilterVerdict(const SendPacketPtr& packet, bool allowed) {
  packet->filterInProgress = false;
  if (currentSend_.packet != packet) return;  // closed meanwhile
  // A false result means the datagram still waits for its descriptor or the socket has closed; the
  // queue must not advance in either case.
  if (allowed && !doSend()) return;
  if (!allowed) {
    notifyDidSendDataWithTag(packet->tag);
    endCurrentSend();
  }
  maybeDequeueSend();
}

// Answers whether the datagram is done with; false while it waits for the descriptor.
bool QueuedUdpSocket::doSend() {
  PLATFORM_ASSERT(currentSend_.packet, "Invalid logic");
  const auto packet = currentSend_.packet;
  Descriptor& descriptor = descriptorOf(packet->addressFamily);
  std::optional<std::span<const uint8_t>> destination;
  // A connected socket already has its peer, so the destination is left empty.
  if (!(flags_ & kConnected)) destination = *packet->address;
  // A descriptor that isn't open counts as EBADF, which is not a per-datagram error and so closes
  // the socket.
  const int failure =
      descriptor.isOpen() ? descriptor.socket->send(*packet->buffer, destination) : EBADF;
  flags_ |= kBound;  // the first datagram binds the socket
  if (failure == 0) {
    suspendSendSource(descriptor);
    notifyDidSendDataWithTag(packet->tag);
    endCurrentSend();
    return true;
  }
  if (failure == EAGAIN || failure == EWOULDBLOCK) {
    // Wait until the descriptor takes it: its write source sends it then.
    descriptor.writable = false;
    resumeSendSource(descriptor);
    // Armed once per datagram, when it first finds the descriptor full; later attempts don't
    // extend it. With a timeout of 5, blocking at second 0 and again at second 3 still expires at
    // 5. Time spent on the look-up or in the filter is not counted.
    if (!sendTimer_ && packet->timeout >= 0) setupSendTimerWithTimeout(packet->timeout);
    return false;
  }
  if (isPerDatagramSendError(failure)) {
    notifyDidNotSendDataWithTag(packet->tag,
                                Err::errnoErrorWithReason(failure, "Error in send() function."));
    endCurrentSend();
    return true;
  }
  closeWithError(Err::errnoErrorWithReason(failure, "Error in send() function."));
  // False keeps the callers from advancing the queue after the close.
  return false;
}

// Errors that concern one datagram (its size, its destination, a refusal reported by the peer,
// a full device queue, a firewall rule) rather than the descriptor.
bool QueuedUdpSocket::isPerDatagramSendError(int error) {
  // For example, EMSGSIZE fails one oversized datagram and the next is still tried, while a code
  // not listed here closes the socket.
  switch (error) {
    case EMSGSIZE:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ECONNREFUSED:
    case ENOBUFS:
    case EPERM:
    case EACCES:
    case EADDRNOTAVAIL:
    case EINVAL:
    case EHOSTDOWN:
    case ENETDOWN:
      return true;
    default:
      return false;
  }
}

// Cancels the timer along with the entry, so that it can't expire against the next datagram. It
// doesn't advance the queue: that is left to the caller.
void QueuedUdpSocket::endCurrentSend() {
  if (sendTimer_) {
    sendTimer_->cancel();
    sendTimer_.reset();
  }
  currentSend_ = {};
}

void QueuedUdpSocket::setupSendTimerWithTimeout(double timeout) {
  PLATFORM_ASSERT(!sendTimer_ && timeout >= 0, "Invalid logic");
  sendTimer_ = platform::DispatchSource::createTimer(socketQueue_);
  // The socket owns the timer, so a strong reference here would form a cycle and keep both alive.
  sendTimer_->setEventHandler([weak = weak_from_this()](size_t) {
    if (const auto self = weak.lock()) self->doSendTimeout();
  });
  sendTimer_->setTimer(timeout, 0, 0);
  sendTimer_->resume();
}

void QueuedUdpSocket::doSendTimeout() {
  // There is no packet when nothing is being sent or when the current entry is a special one.
  if (!currentSend_.packet) return;
  notifyDidNotSendDataWithTag(currentSend_.packet->tag, Err::sendTimeoutError());
  endCurrentSend();
  maybeDequeueSend();
}
