#include <algorithm>
#include <cerrno>

#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSocketFlags.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/net/DatagramSocket.h"

using namespace queued_udp;
using Err = QueuedUdpSocketError;

namespace {

// Datagrams read in one turn of the socket queue before other work gets its turn.
constexpr int kReceiveBatch = 64;

}  // namespace

bool QueuedUdpSocket::receiveOnce(ErrorOut error) {
  return armReceiving(kReceivingOnce, error);
}

bool QueuedUdpSocket::beginReceiving(ErrorOut error) {
  return armReceiving(kReceivingContinuously, error);
}

bool QueuedUdpSocket::armReceiving(uint32_t mode, ErrorOut error) {
  bool result = false;
  runSync([&] {
    if (flags_ & mode) {
      result = true;
      return;
    }
    if (!(flags_ & kSocketsCreated)) {
      if (error)
        *error = Err::badConfigError(
            "Must bind socket before you can receive data. You can do this explicitly via bind, "
            "or implicitly via connect or by sending data.");
      return;
    }
    flags_ = (flags_ & ~(kReceivingOnce | kReceivingContinuously)) | mode;
    socketQueue_->async([self = shared_from_this()] { self->doReceive(); });
    result = true;
  });
  return result;
}

void QueuedUdpSocket::pauseReceiving() {
  runOrPost([self = shared_from_this()] {
    self->flags_ &= ~(kReceivingOnce | kReceivingContinuously);
    self->suspendReadSourcesWithWaitingDatagrams();
  });
}

void QueuedUdpSocket::setReceiveFilter(ReceiveFilter filter, QueuePtr filterQueue,
                                       bool isAsynchronous) {
  PLATFORM_ASSERT(!filter || filterQueue,
                  "Must provide a dispatch_queue in which to run the filter block.");
  if (!filter) filterQueue = nullptr;
  runOrPost([self = shared_from_this(), filter = std::move(filter),
             filterQueue = std::move(filterQueue), isAsynchronous] {
    self->receiveFilterBlock_ = filter;
    self->receiveFilterQueue_ = filterQueue;
    self->receiveFilterAsync_ = isAsynchronous;
  });
}

void QueuedUdpSocket::suspendReadSourcesWithWaitingDatagrams() {
  // A source with nothing waiting stays resumed: its next event finds receiving paused.
  for (Descriptor* descriptor : {&socket4_, &socket6_})
    if (descriptor->readable) suspendReceiveSource(*descriptor);
}

void QueuedUdpSocket::doReceive() {
  assertOnSocketQueue();
  for (int batch = 0; batch < kReceiveBatch; ++batch) {
    const bool once = (flags_ & kReceivingOnce) != 0;
    if (!(flags_ & (kReceivingOnce | kReceivingContinuously)) ||
        (once && pendingFilterOperations_ > 0)) {
      suspendReadSourcesWithWaitingDatagrams();
      return;
    }
    if (!socket4_.readable && !socket6_.readable) {
      resumeReceiveSource(socket4_);
      resumeReceiveSource(socket6_);
      return;  // the read sources come back here
    }
    Descriptor* descriptor = nullptr;
    if (flags_ & kConnected) {
      descriptor = socket4_.isOpen() ? &socket4_ : &socket6_;
    } else if (socket4_.readable && socket6_.readable) {
      // Both families have datagrams: take turns so that neither starves the other.
      descriptor = (flags_ & kReceiveFlipFlop) ? &socket4_ : &socket6_;
      flags_ ^= kReceiveFlipFlop;
    } else {
      descriptor = socket4_.readable ? &socket4_ : &socket6_;
    }
    if (!descriptor->readable) {
      resumeReceiveSource(*descriptor);
      return;
    }
    if (!readDatagram(*descriptor)) return;
  }
  // More may be waiting; let other work on the socket queue in first.
  socketQueue_->async([self = shared_from_this()] { self->doReceive(); });
}

// Reads one datagram (or one error report) from a readable descriptor; answers false when the
// socket closed.
bool QueuedUdpSocket::readDatagram(Descriptor& descriptor) {
  const size_t maximum = &descriptor == &socket4_ ? max4ReceiveSize_ : max6ReceiveSize_;
  // A datagram longer than the maximum arrives cut to it; the system drops the rest.
  receiveBuffer_.resize(std::max<size_t>(maximum, 1));
  size_t length = 0;
  Bytes sender;
  const int failure =
      descriptor.socket->receive(std::span(receiveBuffer_.data(), maximum), &length, &sender);
  if (failure == EAGAIN || failure == EWOULDBLOCK) {
    descriptor.readable = false;
    return true;
  }
  // Reports of earlier sends refused by their peer concern those sends, not this socket.
  if (failure == ECONNREFUSED || failure == EHOSTUNREACH) return true;
  if (failure != 0) {
    closeWithError(Err::errnoErrorWithReason(failure, "Error in recvfrom() function"));
    return false;
  }
  // Read straight on until the descriptor runs dry: one call per datagram.
  handleReceivedDatagram(Bytes(receiveBuffer_.begin(), receiveBuffer_.begin() + length),
                         std::move(sender));
  return true;
}

void QueuedUdpSocket::handleReceivedDatagram(Bytes datagram, Bytes sender) {
  if ((flags_ & kConnected) && !isConnectedToAddress(sender)) return;  // not from the peer
  auto data = std::make_shared<const Bytes>(std::move(datagram));
  if (receiveFilterBlock_ && receiveFilterQueue_) {
    if (receiveFilterAsync_) {
      ++pendingFilterOperations_;
      receiveFilterQueue_->async([self = shared_from_this(), filter = receiveFilterBlock_,
                                  data = std::move(data), sender = std::move(sender)] {
        FilterContext context;
        const bool allowed = filter(*data, sender, &context);
        self->socketQueue_->async([self, data, sender, allowed, context] {
          self->applyReceiveFilterVerdict(data, sender, allowed, context);
        });
      });
      return;
    }
    FilterContext context;
    bool allowed = true;
    receiveFilterQueue_->sync([&] { allowed = receiveFilterBlock_(*data, sender, &context); });
    if (!allowed) return;
    notifyDidReceiveData(std::move(data), std::move(sender), std::move(context));
  } else {
    notifyDidReceiveData(std::move(data), std::move(sender), nullptr);
  }
  flags_ &= ~kReceivingOnce;
}

void QueuedUdpSocket::applyReceiveFilterVerdict(std::shared_ptr<const Bytes> data,
                                                const Bytes& sender, bool allowed,
                                                FilterContext context) {
  if (!(flags_ & kSocketsCreated)) return;  // closed meanwhile
  if (pendingFilterOperations_ > 0) --pendingFilterOperations_;
  if (allowed) notifyDidReceiveData(std::move(data), Bytes(sender), std::move(context));
  if (!(flags_ & kReceivingOnce)) return;
  if (allowed)
    flags_ &= ~kReceivingOnce;
  else if (pendingFilterOperations_ == 0)
    doReceive();
}
