/*
 * Queues reads and fills them one at a time on the socket queue. A public call makes a packet,
 * queueRead posts it, maybeDequeueRead makes it current, and doReadData serves it from the
 * pre-buffer, then from the descriptor or TLS session. A finished read goes through
 * completeCurrentRead to the delegate; an unfinished one waits for the read source. The pre-buffer
 * holds bytes that arrived ahead of the reads, so it must be emptied before newer ones are taken.
 * doReadEOF settles the end of the stream, and a timeout pauses reading until the delegate
 * answers.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "internal/PLX_QueuedSocketFlags.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"

using Err = PLX_QueuedSocketError;
using enum plx_queued_socket::Flag;
using enum plx_queued_socket::Config;

// ---------------------------------------------------------------------------------------------
// Reading

void PLX_QueuedSocket::queueRead(std::shared_ptr<PLX_QueuedReadPacket> packet) {
  // The flags are tested inside the posted work, so they count as they stand when the read is
  // handled, not when it was asked for. A read that fails the test is dropped without a delegate
  // call.
  post([packet = std::move(packet)](PLX_QueuedSocket& self) {
    if ((self.flags_ & kSocketStarted) && !(self.flags_ & kForbidReadsWrites)) {
      self.readQueue_.push_back(ReadItem{packet, nullptr});
      self.maybeDequeueRead();
    }
  });
}

void PLX_QueuedSocket::readDataWithTimeout(double timeout, long tag) {
  readDataWithTimeout(timeout, nullptr, 0, 0, tag);
}

void PLX_QueuedSocket::readDataWithTimeout(double timeout, std::shared_ptr<Bytes> buffer,
                                           size_t offset, long tag) {
  readDataWithTimeout(timeout, std::move(buffer), offset, 0, tag);
}

void PLX_QueuedSocket::readDataWithTimeout(double timeout, std::shared_ptr<Bytes> buffer,
                                           size_t offset, size_t maxLength, long tag) {
  // An offset equal to the size is accepted: for a 10-byte buffer 10 passes, while 11 drops the
  // call silently.
  if (buffer && offset > buffer->size()) return;
  // A read length of 0 and no terminator mark the kind of read that takes whatever is available; a
  // maxLength of 0 means no limit.
  queueRead(std::make_shared<PLX_QueuedReadPacket>(std::move(buffer), offset, maxLength, timeout, 0,
                                                   std::nullopt, tag));
}

void PLX_QueuedSocket::readDataToLength(size_t length, double timeout, long tag) {
  readDataToLength(length, timeout, nullptr, 0, tag);
}

void PLX_QueuedSocket::readDataToLength(size_t length, double timeout,
                                        std::shared_ptr<Bytes> buffer, size_t offset, long tag) {
  // Length 0 cannot be queued, because doReadData takes a readLength of 0 as the sign of one of
  // the other kinds of read.
  if (length == 0 || (buffer && offset > buffer->size())) return;
  queueRead(std::make_shared<PLX_QueuedReadPacket>(std::move(buffer), offset, 0, timeout, length,
                                                   std::nullopt, tag));
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout, long tag) {
  readDataToData(data, timeout, nullptr, 0, 0, tag);
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout,
                                      std::shared_ptr<Bytes> buffer, size_t offset, long tag) {
  readDataToData(data, timeout, std::move(buffer), offset, 0, tag);
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout, size_t maxLength,
                                      long tag) {
  readDataToData(data, timeout, nullptr, 0, maxLength, tag);
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout,
                                      std::shared_ptr<Bytes> buffer, size_t offset,
                                      size_t maxLength, long tag) {
  // A limit shorter than the terminator could never be met: with a 2-byte terminator a maxLength
  // of 1 is dropped, while 0 passes as no limit.
  if (data.empty() || (maxLength > 0 && maxLength < data.size())) return;
  if (buffer && offset > buffer->size()) return;
  queueRead(std::make_shared<PLX_QueuedReadPacket>(std::move(buffer), offset, maxLength, timeout, 0,
                                                   data, tag));
}

void PLX_QueuedSocket::readDataToData(const Bytes& data, double timeout, size_t maxLength,
                                      PLX_QueuedReadPacket::LineLimits lines, long tag) {
  if (data.empty() || (maxLength > 0 && maxLength < data.size())) return;
  if (lines.lineEnd.empty() || lines.maxLineLength < lines.lineEnd.size() || lines.maxLines == 0)
    return;
  auto packet =
      std::make_shared<PLX_QueuedReadPacket>(nullptr, 0, maxLength, timeout, 0, data, tag);
  // Set before queueing, since the packet belongs to the socket queue from then on.
  packet->lineLimits = std::move(lines);
  queueRead(std::move(packet));
}

float PLX_QueuedSocket::progressOfReadReturningTag(long* tag, size_t* done, size_t* total) const {
  float result = NAN;
  // currentRead_ changes on the socket queue, so its fields are read together inside runSync.
  runSync([&] {
    const auto& packet = currentRead_.packet;
    if (tag) *tag = packet ? packet->tag : 0;
    if (done) *done = packet ? packet->bytesDone : 0;
    if (total) *total = packet ? packet->readLength : 0;
    // 25 of 100 bytes gives 0.25. A read without a fixed length has no total and gives 1, and with
    // no current read the result stays NAN.
    if (packet)
      result = packet->readLength > 0
                   ? static_cast<float>(packet->bytesDone) / static_cast<float>(packet->readLength)
                   : 1.0f;
  });
  return result;
}

void PLX_QueuedSocket::maybeDequeueRead() {
  assertOnSocketQueue();
  // One read at a time: a current read or TLS marker blocks the queue until endCurrentRead clears
  // it.
  if (currentRead_ || !(flags_ & kConnected)) return;
  if (!readQueue_.empty()) {
    currentRead_ = std::move(readQueue_.front());
    readQueue_.pop_front();
    if (currentRead_.tls) {
      flags_ |= kStartingReadTLS;
      maybeStartTLS();
    } else {
      // The timer comes first because doReadData may finish the read at once, and endCurrentRead
      // must then find the timer to cancel it.
      setupReadTimerWithTimeout(currentRead_.packet->timeout);
      doReadData();
    }
  } else if (flags_ & kDisconnectAfterReads) {
    // When both flags are set, the side that drains last closes: with a write still pending the
    // socket stays open here, and maybeDequeueWrite closes it later.
    const bool writesPending = writeQueue_.size() > 0 || static_cast<bool>(currentWrite_);
    if (!(flags_ & kDisconnectAfterWrites) || !writesPending) closeWithError(std::nullopt);
  } else if (flags_ & kSocketSecure) {
    flushSSLBuffers();
    // Watch the descriptor so that a close by the peer is noticed.
    if (preBuffer_.availableBytes() == 0) resumeReadSource();
  }
}

void PLX_QueuedSocket::suspendReadSource() {
  // The flag mirrors the state of the source, so suspends and resumes stay paired however often
  // these two are called.
  if (!(flags_ & kReadSourceSuspended) && readSource_) {
    readSource_->suspend();
    flags_ |= kReadSourceSuspended;
  }
}

void PLX_QueuedSocket::resumeReadSource() {
  if ((flags_ & kReadSourceSuspended) && readSource_) {
    readSource_->resume();
    flags_ &= ~kReadSourceSuspended;
  }
}

// Counts encrypted bytes not yet fed to the session plus what the session itself holds, so it is
// an estimate of the plain bytes. Both objects must exist, which is why callers test kSocketSecure
// first.
size_t PLX_QueuedSocket::tlsBytesAvailable() const {
  return sslPreBuffer_->availableBytes() + sslContext_->bufferedReadSize();
}

// Moves bytes from the pre-buffer into the packet and returns how many. A terminator read takes
// bytes as far as the packet's search allows and reports a match through found; other reads leave
// found untouched.
size_t PLX_QueuedSocket::takeFromPreBuffer(PLX_QueuedReadPacket& packet, bool* found) {
  const size_t n = packet.term ? packet.readLengthForTermWithPreBuffer(preBuffer_, found)
                               : packet.readLengthForNonTermWithHint(preBuffer_.availableBytes());
  // A read that takes all of it into a buffer of its own takes the storage instead of a copy.
  const bool takesAll =
      packet.bufferOwner && packet.bytesDone == 0 && n == preBuffer_.availableBytes();
  if (!takesAll || !preBuffer_.moveAllInto(packet.ownBuffer)) {
    // Room is made before writePosition is asked for, since growing may move the buffer.
    packet.ensureCapacityForAdditionalDataOfLength(n);
    std::memcpy(packet.writePosition(), preBuffer_.readBuffer(), n);
    preBuffer_.didRead(n);
  }
  packet.bytesDone += n;
  return n;
}

// Makes one pass over the current read: older bytes from the pre-buffer, then new ones if the read
// still lacks some, then the outcome. It runs again from the source, after a timeout extension, or
// from work it posts itself.
void PLX_QueuedSocket::doReadData() {
  assertOnSocketQueue();
  if (!currentRead_ || (flags_ & kReadsPaused)) {
    if (flags_ & kSocketSecure) flushSSLBuffers();
    // A readable descriptor with nothing to serve would fire without end.
    if (socketFDBytesAvailable_ > 0) suspendReadSource();
    return;
  }
  // A secure socket can have bytes to serve while the descriptor has none, because earlier reads
  // took them ahead.
  size_t estimate = socketFDBytesAvailable_;
  if (flags_ & kSocketSecure) estimate += tlsBytesAvailable();
  const bool hasBytes = estimate > 0;
  if (!hasBytes && preBuffer_.availableBytes() == 0) {
    resumeReadSource();
    return;
  }
  if (flags_ & kStartingReadTLS) {
    // The handshake needs both queues at their markers. While earlier writes are still going out,
    // the peer's bytes stay in the descriptor and the source is silenced.
    if (flags_ & kStartingWriteTLS)
      ssl_continueSSLHandshake();
    else
      suspendReadSource();
    return;
  }

  const std::shared_ptr<PLX_QueuedReadPacket> packet = currentRead_.packet;
  bool done = false;
  bool waiting = false;
  // An end of stream seen in an earlier pass rules out new reads, but bytes already in the
  // pre-buffer are still served.
  bool socketEOF = flags_ & kReadEOF;
  std::optional<Error> error;
  size_t totalBytesReadForCurrentRead = 0;

  // A line over its limits fails the read as soon as its bytes are in, terminator found or not.
  const auto checkLines = [&] {
    // Clearing done matters when the terminator was found behind a line that is too long: the read
    // then fails instead of being delivered.
    if (!error && !packet->keepsLineLimits(done)) {
      done = false;
      error = Err::readMaxedOutError();
    }
  };
  const auto judgeProgress = [&] {
    if (packet->readLength > 0)
      done = packet->bytesDone == packet->readLength;
    else if (packet->term) {
      // With a maxLength of 10, ten bytes without the terminator fail, but a terminator that ends
      // at the tenth byte has already set done and passes.
      if (!done && packet->maxLength > 0 && packet->bytesDone >= packet->maxLength)
        error = Err::readMaxedOutError();
      checkLines();
    } else
      done = packet->maxLength > 0 && packet->bytesDone == packet->maxLength;
  };

  if (preBuffer_.availableBytes() > 0) {
    totalBytesReadForCurrentRead += takeFromPreBuffer(*packet, &done);
    judgeProgress();
  }

  if (!done && !error && !socketEOF && hasBytes) {
    // A read that is still short has used up the pre-buffer. Were bytes left there, the newer ones
    // read below would overtake them.
    PLATFORM_ASSERT(preBuffer_.availableBytes() == 0, "Invalid logic");
    bool readIntoPreBuffer = false;
    // The packet chooses both the amount and, for a terminator read, whether the bytes go through
    // the pre-buffer or straight into its own buffer.
    const size_t bytesToRead = packet->term
                                   ? packet->readLengthForTermWithHint(estimate, &readIntoPreBuffer)
                                   : packet->readLengthForNonTermWithHint(estimate);
    uint8_t* buffer;
    if (readIntoPreBuffer) {
      preBuffer_.ensureCapacityForWrite(bytesToRead);
      buffer = preBuffer_.writeBuffer();
    } else {
      packet->ensureCapacityForAdditionalDataOfLength(bytesToRead);
      buffer = packet->writePosition();
    }

    size_t bytesRead = 0;
    if (flags_ & kSocketSecure) {
      platform::TlsStatus status = platform::kTlsSuccess;
      while (status == platform::kTlsSuccess && bytesRead < bytesToRead) {
        size_t processed = 0;
        status = sslContext_->read(buffer + bytesRead, bytesToRead - bytesRead, &processed);
        // Counted before the status is judged, so bytes that come along with a would-block or a
        // close are kept.
        bytesRead += processed;
      }
      if (status == platform::kTlsWouldBlock) {
        waiting = true;
      } else if (status == platform::kTlsClosedGracefully || status == platform::kTlsClosedAbort) {
        socketEOF = true;
        // Kept for doReadEOF, which tells an orderly TLS close from an abort by it.
        sslErrCode_ = status;
      } else if (status != platform::kTlsSuccess) {
        error = Err::sslError(status, sslContext_->failureReason());
      }
    } else {
      const auto result = openSocket().read(buffer, bytesToRead);
      if (result.error != 0) {
        if (result.wouldBlock())
          waiting = true;
        else
          error = Err::errnoErrorWithReason(result.error, "Error in read() function");
        socketFDBytesAvailable_ = 0;
      } else if (result.bytes == 0) {
        socketEOF = true;
        socketFDBytesAvailable_ = 0;
      } else {
        bytesRead = result.bytes;
        // With an estimate of 1000, a full read of 400 leaves 600 for later. A short read, say 300
        // of 400, means the descriptor is drained, so the estimate drops to 0 and the source has
        // to report more.
        if (bytesRead < bytesToRead || bytesRead >= socketFDBytesAvailable_)
          socketFDBytesAvailable_ = 0;
        else
          socketFDBytesAvailable_ -= bytesRead;
        if (socketFDBytesAvailable_ == 0) waiting = true;
      }
    }

    if (bytesRead > 0) {
      if (packet->readLength > 0) {
        PLATFORM_ASSERT(!readIntoPreBuffer, "Invalid logic");
        packet->bytesDone += bytesRead;
        totalBytesReadForCurrentRead += bytesRead;
        done = packet->bytesDone == packet->readLength;
      } else if (packet->term) {
        if (readIntoPreBuffer) {
          // The bytes must count as written before takeFromPreBuffer can search them; whatever
          // follows the terminator then simply stays behind.
          preBuffer_.didWrite(bytesRead);
          totalBytesReadForCurrentRead += takeFromPreBuffer(*packet, &done);
        } else {
          // A negative result means no terminator yet, 0 that the bytes end with it, and a
          // positive one how many bytes follow it. If 100 bytes arrive and the terminator ends at
          // byte 80, overflow is 20 and kept is 80.
          const ssize_t overflow =
              packet->searchForTermAfterPreBuffering(static_cast<ssize_t>(bytesRead));
          size_t kept = bytesRead;
          if (overflow > 0) {
            // The bytes after the terminator belong to the next read.
            kept = bytesRead - static_cast<size_t>(overflow);
            preBuffer_.ensureCapacityForWrite(static_cast<size_t>(overflow));
            std::memcpy(preBuffer_.writeBuffer(), buffer + kept, static_cast<size_t>(overflow));
            preBuffer_.didWrite(static_cast<size_t>(overflow));
          }
          done = overflow >= 0;
          packet->bytesDone += kept;
          totalBytesReadForCurrentRead += kept;
        }
        if (!done && packet->maxLength > 0 && packet->bytesDone >= packet->maxLength)
          error = Err::readMaxedOutError();
        checkLines();
      } else {
        packet->bytesDone += bytesRead;
        totalBytesReadForCurrentRead += bytesRead;
        done = true;
      }
    }
  }

  // A read of whatever is available is done with what the pre-buffer gave.
  if (!done && packet->readLength == 0 && !packet->term && totalBytesReadForCurrentRead > 0)
    done = true;

  if (done) {
    completeCurrentRead();
    // After an end of stream the next read starts only if the pre-buffer can feed it; otherwise
    // doReadEOF below decides what happens.
    if (!error && (!socketEOF || preBuffer_.availableBytes() > 0)) maybeDequeueRead();
  } else if (totalBytesReadForCurrentRead > 0) {
    notifyDelegate([length = totalBytesReadForCurrentRead, tag = packet->tag](
                       Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
      delegate.socketDidReadPartialDataOfLength(self, length, tag);
    });
  }

  // The order counts. An error closes first; next comes a check for a close caused by the nested
  // maybeDequeueRead; the end of the stream goes before waiting, since no further bytes will come
  // from the descriptor.
  if (error)
    closeWithError(error);
  else if (!(flags_ & kConnected))
    return;  // closed by a read served above
  else if (socketEOF)
    doReadEOF();
  else if (waiting)
    resumeReadSource();
  else if (!done && (flags_ & kSocketSecure) && tlsBytesAvailable() > 0)
    // The pass ended on its length estimate with records still held: no event would come.
    post([](PLX_QueuedSocket& self) { self.doReadData(); });
  else if (!done)
    // Everything known to be available is used up, some of it perhaps decrypted ahead while
    // the source was suspended: the rest must come from the descriptor.
    resumeReadSource();
}

void PLX_QueuedSocket::doReadEOF() {
  assertOnSocketQueue();
  // Set before anything else, so that later passes of doReadData serve held bytes without reading
  // the descriptor again.
  flags_ |= kReadEOF;
  // Decrypting what is left moves it into the pre-buffer, where the test below can see it.
  if (flags_ & kSocketSecure) flushSSLBuffers();

  bool shouldDisconnect = true;
  std::optional<Error> error;
  if (flags_ & (kStartingReadTLS | kStartingWriteTLS)) {
    // A stream that ends in the middle of a handshake is reported as an abort, even if no TLS
    // error code was recorded.
    error = Err::sslError(platform::kTlsClosedAbort);
  } else if ((flags_ & kReadStreamClosed) || preBuffer_.availableBytes() > 0) {
    shouldDisconnect = false;  // queued reads can still be served
  } else if (config_ & kAllowHalfDuplex) {
    // Half duplex keeps the socket open only while it can still be written to. kReadStreamClosed
    // also prevents a second delegate call, since the branch above catches later passes.
    if (openSocket().isWritableNow()) {
      shouldDisconnect = false;
      flags_ |= kReadStreamClosed;
      notifyDelegate([](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
        delegate.socketDidCloseReadStream(self);
      });
    }
  }

  if (!shouldDisconnect) {
    // A descriptor at its end stays readable, so a running source would fire again and again.
    suspendReadSource();
    return;
  }
  if (!error) {
    // An orderly TLS close is reported like a plain close by the peer; only another recorded
    // status becomes a TLS error.
    error = (sslErrCode_ != 0 && sslErrCode_ != platform::kTlsClosedGracefully)
                ? Err::sslError(sslErrCode_)
                : Err::connectionClosedError();
  }
  closeWithError(error);
}

// Hands the bytes to the delegate and frees the place of the current read. The caller must start
// the next read itself.
void PLX_QueuedSocket::completeCurrentRead() {
  assertOnSocketQueue();
  const auto packet = currentRead_.packet;
  PLATFORM_ASSERT(packet, "Trying to complete current read when there is no current read.");
  auto result = std::make_shared<platform::ByteBuffer>();
  if (packet->bufferOwner) {
    // The buffer may have been grown beyond the bytes received, so the spare tail is cut off.
    packet->ownBuffer.resize(packet->bytesDone);
    *result = std::move(packet->ownBuffer);
  } else {
    // A copy: the caller may read into the same buffer again before the delegate runs.
    const auto bytes = packet->bytesRead();
    result->assign(bytes.begin(), bytes.end());
    const size_t readSize = packet->startOffset + packet->bytesDone;
    // Growth made for this read is taken back, but never below the caller's original length. For a
    // 100-byte buffer grown to 150 and read from offset 90, 30 bytes leave 120 and 5 bytes leave
    // 100.
    if (packet->buffer->size() > packet->originalBufferLength)
      packet->buffer->resize(std::max(readSize, packet->originalBufferLength));
  }
  notifyDelegate([result, tag = packet->tag](Delegate& delegate,
                                             const std::shared_ptr<PLX_QueuedSocket>& self) {
    delegate.socketDidReadData(self, *result, tag);
  });
  endCurrentRead();
}

void PLX_QueuedSocket::endCurrentRead() {
  // Cancelled with the read it belongs to, so that it cannot strike the next one.
  if (readTimer_) {
    readTimer_->cancel();
    readTimer_.reset();
  }
  currentRead_ = ReadItem{};
}

void PLX_QueuedSocket::setupReadTimerWithTimeout(double timeout) {
  // A negative timeout means none; 0 still sets a timer.
  if (timeout >= 0) readTimer_ = makeTimer(timeout, &PLX_QueuedSocket::doReadTimeout);
}

void PLX_QueuedSocket::doReadTimeout() {
  // Holds doReadData back while the delegate decides on its own queue, so the read cannot finish
  // in the meantime.
  flags_ |= kReadsPaused;
  const auto delegate = delegate_.lock();
  const auto packet = currentRead_.packet;
  if (!delegate || !delegateQueue_ || !packet) {
    doReadTimeoutWithExtension(0);
    return;
  }
  // The lambda holds the socket and the delegate until the answer is back on the socket queue.
  // Tag, timeout and count are copied because the packet may only be touched there.
  delegateQueue_->async([delegate, self = shared_from_this(), tag = packet->tag,
                         elapsed = packet->timeout, done = packet->bytesDone] {
    const double extension = delegate->socketShouldTimeoutReadWithTag(self, tag, elapsed, done);
    self->socketQueue_->async([self, extension] { self->doReadTimeoutWithExtension(extension); });
  });
}

void PLX_QueuedSocket::doReadTimeoutWithExtension(double extension) {
  assertOnSocketQueue();
  if (!currentRead_.packet) return;
  if (extension > 0) {
    // The sum is what the delegate is told next time: 30 seconds extended by 10 are reported as
    // 40.
    currentRead_.packet->timeout += extension;
    if (readTimer_) readTimer_->setTimer(extension, 0, 0);
    flags_ &= ~kReadsPaused;
    // Bytes may have arrived during the pause and the source may have been suspended for it, so
    // the read is taken up again directly.
    doReadData();
  } else {
    closeWithError(Err::readTimeoutError());
  }
}
