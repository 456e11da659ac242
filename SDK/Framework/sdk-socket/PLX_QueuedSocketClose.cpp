/*
 * Takes a socket down, either at once or after its queued reads, writes or both have finished. The
 * delayed forms set flags on the socket queue and leave the decision to maybeClose; every form
 * ends in closeWithError. That method must run on the socket queue, where it drops requests and
 * buffers, gives up the descriptors, zeroes the flags and reports to the delegate.
 */
#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "internal/PLX_QueuedSocketFlags.h"
#include "platform/core/DispatchSource.h"

using enum plx_queued_socket::Flag;
using enum plx_queued_socket::Config;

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
    // An idle socket has nothing left to finish, so it closes right here.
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
  // With both flags set, both sides must be idle: an empty read queue with one write in progress
  // keeps the socket open.
  if (flags_ & kDisconnectAfterReads)
    shouldClose = !readsPending && (!(flags_ & kDisconnectAfterWrites) || !writesPending);
  else if (flags_ & kDisconnectAfterWrites)
    shouldClose = !writesPending;
  if (shouldClose) closeWithError(std::nullopt);
}

void PLX_QueuedSocket::closeWithError(const std::optional<Error>& error, bool tellDelegate) {
  assertOnSocketQueue();
  // Also moves connectIndex_ on, so a lookup or connect result still under way is ignored.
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
  // Without a source no cancel handler exists, so the descriptors are closed directly.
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
      // A suspended source holds back its cancel handler, so without this resume the socket would
      // stay open. Cancelling first keeps further events out.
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

  // Read before the flags are zeroed; a repeated close finds it false and stays silent.
  const bool wasStarted = flags_ & kSocketStarted;
  socketFDBytesAvailable_ = 0;
  flags_ = 0;
  if (wasStarted && tellDelegate) {
    notifyDelegate([error](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
      delegate.socketDidDisconnect(self, error);
    });
  }
}
