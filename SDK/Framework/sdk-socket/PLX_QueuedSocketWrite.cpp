/*
 * Queues writes and sends them one at a time on the socket queue. writeData posts a packet,
 * maybeDequeueWrite makes it current and sets its timer, and doWriteData sends as much as the
 * descriptor or TLS session takes. kSocketCanAcceptBytes records whether there is room: once it is
 * cleared, the write source must report before sending goes on. A finished write is reported and
 * the next one starts; a timeout pauses writing until the delegate grants more time or the socket
 * closes.
 */
#include <algorithm>
#include <cmath>

#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "internal/PLX_QueuedSocketFlags.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"

using Err = PLX_QueuedSocketError;
using enum plx_queued_socket::Flag;
using enum plx_queued_socket::Config;

namespace {

// Upper bound for one call into the session: 100000 bytes go as three slices of 32768 and one of
// 1696.
constexpr size_t kMaxTlsWriteSlice = 32768;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void PLX_QueuedSocket::writeData(Bytes data, double timeout, long tag) {
  if (data.empty()) return;
  writeData(std::make_shared<const Bytes>(std::move(data)), timeout, tag);
}

void PLX_QueuedSocket::writeData(std::shared_ptr<const Bytes> data, double timeout, long tag) {
  // Empty data is dropped without a delegate call, so a queued packet holds at least one byte and
  // the progress division has a length above 0.
  if (!data || data->empty()) return;
  auto packet = std::make_shared<PLX_QueuedWritePacket>(std::move(data), timeout, tag);
  post([packet](PLX_QueuedSocket& self) {
    // Tested when the posted work runs, so a write posted before the socket is started or after
    // writes are forbidden is dropped silently.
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
    // With no current write the result stays NAN, which sets it apart from a write that has sent
    // nothing and gives 0.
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
      // The marker stays current and holds back later writes until the handshake is over, so they
      // go out encrypted.
      flags_ |= kStartingWriteTLS;
      maybeStartTLS();
    } else {
      // Set before sending, because doWriteData may finish the write at once and has to find the
      // timer to cancel it.
      setupWriteTimerWithTimeout(currentWrite_.packet->timeout);
      doWriteData();
    }
  } else if (flags_ & kDisconnectAfterWrites) {
    // Mirrors the read side: if reads must finish too and some are pending, closing is left to
    // maybeDequeueRead.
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
    // With nothing to send, a writable descriptor would keep the source firing.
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
      // bytesDone was not moved past the refused slice, so this call repeats the same start and
      // length.
      const auto status =
          sslContext_->write(bytes.data() + packet->bytesDone, sslWriteCachedLength_, &processed);
      if (status == platform::kTlsWouldBlock) {
        waiting = true;
      } else if (status != platform::kTlsSuccess) {
        error = Err::sslError(status, sslContext_->failureReason());
      } else {
        // The whole slice counts, not processed, since the session had already taken it in the
        // earlier pass.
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
        // The slice is remembered but not counted. Of 50000 bytes, 32768 may go out and the other
        // 17232 block: bytesDone becomes 32768, and the next pass repeats the 17232 before it
        // finishes.
        sslWriteCachedLength_ = slice;
      } else if (status != platform::kTlsSuccess) {
        error = Err::sslError(status, sslContext_->failureReason());
      } else {
        bytesWritten += processed;
      }
    }
  } else {
    // One call offers all that is left; what the descriptor does not take is sent in a later pass.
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
    // Cleared before the source resumes, so no pass tries to send until the source has reported
    // room.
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
    // Only the bytes of this pass are reported, and only while the write is unfinished; the last
    // part is covered by the completion call.
    if (bytesWritten > 0) {
      notifyDelegate([bytesWritten, tag = packet->tag](
                         Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
        delegate.socketDidWritePartialDataOfLength(self, bytesWritten, tag);
      });
    }
  }
  // Comes last, so that bytes sent before the failure are still counted and reported.
  if (error) closeWithError(error);
}

// Reports the write by its tag and frees its place; doWriteData starts the next one afterwards.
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
  // Without the cancel, the timer of a finished write could strike the one after it.
  if (writeTimer_) {
    writeTimer_->cancel();
    writeTimer_.reset();
  }
  currentWrite_ = WriteItem{};
}

void PLX_QueuedSocket::setupWriteTimerWithTimeout(double timeout) {
  // A negative timeout sets no timer.
  if (timeout >= 0) writeTimer_ = makeTimer(timeout, &PLX_QueuedSocket::doWriteTimeout);
}

void PLX_QueuedSocket::doWriteTimeout() {
  // Stops doWriteData while the delegate decides on another queue, so the count it is given stays
  // true.
  flags_ |= kWritesPaused;
  const auto delegate = delegate_.lock();
  const auto packet = currentWrite_.packet;
  if (!delegate || !delegateQueue_ || !packet) {
    // With nobody to ask, no extension is granted and a current write closes the socket with a
    // timeout error.
    doWriteTimeoutWithExtension(0);
    return;
  }
  delegateQueue_->async([delegate, self = shared_from_this(), tag = packet->tag,
                         elapsed = packet->timeout, done = packet->bytesDone] {
    const double extension = delegate->socketShouldTimeoutWriteWithTag(self, tag, elapsed, done);
    // The answer comes back to the socket queue, where the packet, timer and flags may be changed.
    self->socketQueue_->async([self, extension] { self->doWriteTimeoutWithExtension(extension); });
  });
}

void PLX_QueuedSocket::doWriteTimeoutWithExtension(double extension) {
  assertOnSocketQueue();
  if (!currentWrite_.packet) return;
  if (extension > 0) {
    // Added up so that the next question gives the whole time allowed: 20 seconds extended by 5
    // become 25.
    currentWrite_.packet->timeout += extension;
    if (writeTimer_) writeTimer_->setTimer(extension, 0, 0);
    flags_ &= ~kWritesPaused;
    // Called directly because the write source may have been suspended during the pause and would
    // not restart the write.
    doWriteData();
  } else {
    closeWithError(Err::writeTimeoutError());
  }
}
