#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/security/TlsContext.h"

namespace platform {

// Status numbers of TLS operations; the socket layer reports them as error codes.
enum TlsStatus : int {
  kTlsSuccess = 0,
  kTlsProtocolError = -9800,
  kTlsWouldBlock = -9803,
  kTlsClosedGracefully = -9805,
  kTlsClosedAbort = -9806,
  kTlsCertificateChainInvalid = -9807,
  kTlsHostNameMismatch = -9843,
};

// What the transport under a session answered: bytes moved, and whether it would block or the
// connection is gone. Bytes may come with either of the other two.
struct TlsIoResult {
  enum class Status { kOk, kWouldBlock, kClosed };
  size_t bytes = 0;
  Status status = Status::kOk;
};

// One non-blocking TLS connection over a transport the caller supplies as a read and a write
// function. The session never touches a descriptor itself, so the caller keeps control of
// read-ahead and readiness. Not thread-safe: one thread (or serial queue) at a time.
class TlsSession {
 public:
  using ReadFunction = std::function<TlsIoResult(uint8_t* buffer, size_t length)>;
  using WriteFunction = std::function<TlsIoResult(const uint8_t* bytes, size_t length)>;

  // Empty, with *failedStep set, when the session cannot be set up.
  static std::unique_ptr<TlsSession> create(std::shared_ptr<const TlsContext> context,
                                            ReadFunction read, WriteFunction write,
                                            TlsSetupStep* failedStep = nullptr);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  TlsStatus handshake();
  // One read of up to length plaintext bytes; *processed gets the count in every case.
  TlsStatus read(uint8_t* buffer, size_t length, size_t* processed);
  // Sends all of the bytes or answers kTlsWouldBlock; after that, call again with the same
  // bytes and length to go on.
  TlsStatus write(const uint8_t* bytes, size_t length, size_t* processed);
  // Decrypted bytes held by the session and not yet read.
  size_t bufferedReadSize() const;
  // Sends the closing alert if the transport takes it now.
  void close();

  // The peer's certificates as DER, leaf first; empty before the handshake or when the peer
  // sent none.
  std::vector<std::vector<uint8_t>> peerCertificateChain() const;
  // "TLSv1.3", "TLSv1.2", ... once the handshake is done.
  std::string protocolVersion() const;
  // Text of the last failure, for diagnostics.
  const std::string& failureReason() const { return failureReason_; }

 private:
  friend struct TlsSessionAccess;
  struct Native;
  TlsSession(std::shared_ptr<const TlsContext> context, ReadFunction read, WriteFunction write);
  TlsStatus statusOf(int result);

  std::shared_ptr<const TlsContext> context_;
  ReadFunction read_;
  WriteFunction write_;
  std::unique_ptr<Native> native_;
  bool transportClosed_ = false;
  std::string failureReason_;
};

}  // namespace platform
