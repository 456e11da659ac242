/*
 * Turns a plain connection into a secure one and links the TLS session to the socket. startTLS
 * puts a marker in both queues; once both are current, ssl_startTLS creates the session and
 * ssl_continueSSLHandshake runs until it would block, fails or succeeds, after which the queues
 * move on. The session reaches the descriptor through sslReadWithBuffer and sslWriteWithBuffer,
 * which share the socket's byte estimate and readiness flags with the plain code. sslPreBuffer_
 * holds encrypted bytes, preBuffer_ decrypted ones.
 */
#include <algorithm>
#include <cstring>

#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "internal/PLX_QueuedSocketFlags.h"
#include "platform/core/Assert.h"

using platform::TlsIoResult;
using Err = PLX_QueuedSocketError;
using enum plx_queued_socket::Flag;
using enum plx_queued_socket::Config;

namespace {

const char* setupStepMessage(platform::TlsSetupStep step) {
  switch (step) {
    case platform::TlsSetupStep::kCreateContext:
      return "Error in SSLCreateContext";
    case platform::TlsSetupStep::kIoFunctions:
      return "Error in SSLSetIOFuncs";
    case platform::TlsSetupStep::kPeerName:
      return "Error in SSLSetPeerDomainName";
    case platform::TlsSetupStep::kCertificate:
      return "Error in SSLSetCertificate";
    case platform::TlsSetupStep::kProtocolVersion:
      return "Error in SSLSetProtocolVersionMinMax";
    case platform::TlsSetupStep::kCipherSuites:
      return "Error in SSLSetEnabledCiphers";
  }
  return "Error in SSLCreateContext";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TLS

void PLX_QueuedSocket::startTLS(platform::TlsSettings settings) {
  // Both queues share one marker and so the same settings.
  auto marker = std::make_shared<PLX_QueuedSpecialPacket>(std::move(settings));
  post([marker](PLX_QueuedSocket& self) {
    // kQueuedTLS makes a second call do nothing, so the queues get one pair of markers.
    if ((self.flags_ & kSocketStarted) && !(self.flags_ & kForbidReadsWrites) &&
        !(self.flags_ & kQueuedTLS)) {
      self.readQueue_.push_back(ReadItem{nullptr, marker});
      self.writeQueue_.push_back(WriteItem{nullptr, marker});
      self.flags_ |= kQueuedTLS;
      // With both queues idle, this call only marks the read side as ready; the next one marks the
      // write side and starts the handshake.
      self.maybeDequeueRead();
      self.maybeDequeueWrite();
    }
  });
}

void PLX_QueuedSocket::maybeStartTLS() {
  // Only once every earlier read and write has finished.
  if ((flags_ & kStartingReadTLS) && (flags_ & kStartingWriteTLS)) ssl_startTLS();
}

void PLX_QueuedSocket::ssl_startTLS() {
  assertOnSocketQueue();
  const platform::TlsSettings& settings = currentRead_.tls->tlsSettings;
  // Passed to both create calls to learn which step failed, so that the error text can name it.
  platform::TlsSetupStep step = platform::TlsSetupStep::kCreateContext;
  const auto context = platform::TlsContext::create(settings, &step);
  if (context) {
    // The session is a member: its I/O callbacks cannot outlive this socket.
    sslContext_ = platform::TlsSession::create(
        context,
        [this](uint8_t* buffer, size_t length) { return sslReadWithBuffer(buffer, length); },
        [this](const uint8_t* bytes, size_t length) { return sslWriteWithBuffer(bytes, length); },
        &step);
  }
  if (!sslContext_) {
    closeWithError(Err::otherError(setupStepMessage(step)));
    return;
  }
  // Handshake bytes that came with earlier data go to the TLS input.
  sslPreBuffer_ = std::make_unique<PLX_QueuedSocketPreBuffer>(4096);
  const size_t held = preBuffer_.availableBytes();
  if (held > 0) {
    sslPreBuffer_->ensureCapacityForWrite(held);
    std::memcpy(sslPreBuffer_->writeBuffer(), preBuffer_.readBuffer(), held);
    sslPreBuffer_->didWrite(held);
    // Empties the plain pre-buffer. Left there, the encrypted bytes would be served to a later
    // read as data.
    preBuffer_.didRead(held);
  }
  sslErrCode_ = 0;
  ssl_continueSSLHandshake();
}

void PLX_QueuedSocket::ssl_continueSSLHandshake() {
  assertOnSocketQueue();
  const platform::TlsStatus status = sslContext_->handshake();
  // Both markers stay current, so no data moves; doReadData and doWriteData call in again when the
  // descriptor is ready.
  if (status == platform::kTlsWouldBlock) return;
  if (status != platform::kTlsSuccess) {
    closeWithError(Err::sslError(status, sslContext_->failureReason()));
    return;
  }
  // The flags change before the queues restart, because doReadData and doWriteData would otherwise
  // take their handshake branches again.
  flags_ &= ~(kStartingReadTLS | kStartingWriteTLS);
  flags_ |= kSocketSecure;
  notifyDelegate([](Delegate& delegate, const std::shared_ptr<PLX_QueuedSocket>& self) {
    delegate.socketDidSecure(self);
  });
  // The markers must go first, or the calls below would find a current item and return at once.
  endCurrentRead();
  endCurrentWrite();
  maybeDequeueRead();
  maybeDequeueWrite();
}

// Feeds the session encrypted bytes, those held in sslPreBuffer_ first because they are older,
// then fresh ones from the descriptor. A short count comes with kWouldBlock or kClosed.
TlsIoResult PLX_QueuedSocket::sslReadWithBuffer(uint8_t* buffer, size_t length) {
  PLATFORM_ASSERT(isOnSocketQueue(), "What the deuce?");
  if (socketFDBytesAvailable_ == 0 && sslPreBuffer_->availableBytes() == 0) {
    resumeReadSource();
    return {0, TlsIoResult::Status::kWouldBlock};
  }
  size_t totalRead = 0;
  if (const size_t held = sslPreBuffer_->availableBytes(); held > 0) {
    const size_t taken = std::min(length, held);
    std::memcpy(buffer, sslPreBuffer_->readBuffer(), taken);
    sslPreBuffer_->didRead(taken);
    totalRead = taken;
    if (totalRead == length) return {totalRead, TlsIoResult::Status::kOk};
  }
  bool socketError = false;
  if (socketFDBytesAvailable_ > 0) {
    const size_t wanted = length - totalRead;
    // Read ahead the whole estimate when less is wanted: records arrive in small pieces.
    const bool readAhead = wanted < socketFDBytesAvailable_;
    // If 5 bytes are wanted and 1000 are estimated, all 1000 are read, 5 are handed over and 995
    // stay in sslPreBuffer_.
    const size_t bytesToRead = readAhead ? socketFDBytesAvailable_ : wanted;
    uint8_t* target = buffer + totalRead;
    if (readAhead) {
      // sslPreBuffer_ is empty here: had it held more than was asked for, the method would have
      // returned above. The new bytes therefore start at its read position.
      sslPreBuffer_->ensureCapacityForWrite(bytesToRead);
      target = sslPreBuffer_->writeBuffer();
    }
    const auto result = openSocket().read(target, bytesToRead);
    if (result.bytes == 0) {
      // No bytes and no would-block means the end of the stream or a failure; both are told to the
      // session as closed.
      socketError = !result.wouldBlock();
      socketFDBytesAvailable_ = 0;
    } else {
      const size_t count = result.bytes;
      // The read may bring more than the estimate, and the unsigned difference must not wrap.
      socketFDBytesAvailable_ =
          count >= socketFDBytesAvailable_ ? 0 : socketFDBytesAvailable_ - count;
      if (readAhead) {
        sslPreBuffer_->didWrite(count);
        const size_t taken = std::min(count, wanted);
        std::memcpy(buffer + totalRead, sslPreBuffer_->readBuffer(), taken);
        sslPreBuffer_->didRead(taken);
        totalRead += taken;
      } else {
        totalRead += count;
      }
    }
  }
  if (totalRead == length) return {totalRead, TlsIoResult::Status::kOk};
  if (socketError) return {totalRead, TlsIoResult::Status::kClosed};
  return {totalRead, TlsIoResult::Status::kWouldBlock};
}

TlsIoResult PLX_QueuedSocket::sslWriteWithBuffer(const uint8_t* bytes, size_t length) {
  PLATFORM_ASSERT(isOnSocketQueue(), "What the deuce?");
  if (!(flags_ & kSocketCanAcceptBytes)) {
    resumeWriteSource();
    return {0, TlsIoResult::Status::kWouldBlock};
  }
  const auto result = openSocket().write(bytes, length);
  // Nothing was taken, so the descriptor counts as full until the write source reports room; a
  // real error ends the session's output instead.
  if (result.bytes == 0) {
    flags_ &= ~kSocketCanAcceptBytes;
    if (result.error != 0 && !result.wouldBlock()) return {0, TlsIoResult::Status::kClosed};
    resumeWriteSource();
    return {0, TlsIoResult::Status::kWouldBlock};
  }
  const size_t count = result.bytes;
  // A short write, say 600 of 1000, reports its count with kWouldBlock, so the session knows that
  // 400 are left.
  return {count, count == length ? TlsIoResult::Status::kOk : TlsIoResult::Status::kWouldBlock};
}

void PLX_QueuedSocket::flushSSLBuffers() {
  assertOnSocketQueue();
  PLATFORM_ASSERT(flags_ & kSocketSecure, "Cannot flush ssl buffers on non-secure socket");
  // Bytes waiting here are enough for the next read, so nothing more is decrypted on top of them.
  if (preBuffer_.availableBytes() > 0) return;
  // Decrypt ahead, so that the peer's TLS close is seen even with no read pending.
  size_t estimate = socketFDBytesAvailable_ + tlsBytesAvailable();
  while (estimate > 0) {
    preBuffer_.ensureCapacityForWrite(estimate);
    size_t processed = 0;
    const auto status = sslContext_->read(preBuffer_.writeBuffer(), estimate, &processed);
    preBuffer_.didWrite(processed);
    // Would-block, close and failure all end the loop; the estimate may still be above 0 then, and
    // going on would spin.
    if (status != platform::kTlsSuccess) break;
    // The session's read draws on both counts through sslReadWithBuffer, so the estimate is taken
    // afresh.
    estimate = socketFDBytesAvailable_ + tlsBytesAvailable();
  }
}
