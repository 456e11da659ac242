#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace platform {
class DispatchQueue;
}
class PLX_QueuedSocket;

// What a socket tells its delegate. Every callback is optional (the default does nothing) and
// runs on the delegate queue with the socket as first argument.
class PLX_QueuedSocketDelegate {
 public:
  using SocketPtr = std::shared_ptr<PLX_QueuedSocket>;

  virtual ~PLX_QueuedSocketDelegate() = default;

  // Asked before an accepted connection's socket is made: its socket queue, or null for a new
  // serial queue of its own.
  virtual std::shared_ptr<platform::DispatchQueue> newSocketQueueForConnectionFromAddress(
      const std::vector<uint8_t>& address, const SocketPtr& socket) {
    (void)address;
    (void)socket;
    return nullptr;
  }
  // An accepted connection's socket; the delegate must keep it, nothing else does.
  virtual void socketDidAcceptNewSocket(const SocketPtr& socket, const SocketPtr& newSocket) {
    (void)socket;
    (void)newSocket;
  }
  virtual void socketDidConnectToHost(const SocketPtr& socket, const std::string& host,
                                      uint16_t port) {
    (void)socket;
    (void)host;
    (void)port;
  }
  // The bytes of a completed read; they live until the call returns.
  virtual void socketDidReadData(const SocketPtr& socket, std::span<const uint8_t> data, long tag) {
    (void)socket;
    (void)data;
    (void)tag;
  }
  // A read advanced by partialLength bytes in one pass without completing.
  virtual void socketDidReadPartialDataOfLength(const SocketPtr& socket, size_t partialLength,
                                                long tag) {
    (void)socket;
    (void)partialLength;
    (void)tag;
  }
  // A read timed out: seconds to extend it by; 0 or less ends the connection.
  virtual double socketShouldTimeoutReadWithTag(const SocketPtr& socket, long tag, double elapsed,
                                                size_t bytesDone) {
    (void)socket;
    (void)tag;
    (void)elapsed;
    (void)bytesDone;
    return 0;
  }
  // The peer ended its sending side and the socket stays open for writing.
  virtual void socketDidCloseReadStream(const SocketPtr& socket) { (void)socket; }
  virtual void socketDidWriteDataWithTag(const SocketPtr& socket, long tag) {
    (void)socket;
    (void)tag;
  }
  virtual void socketDidWritePartialDataOfLength(const SocketPtr& socket, size_t partialLength,
                                                 long tag) {
    (void)socket;
    (void)partialLength;
    (void)tag;
  }
  virtual double socketShouldTimeoutWriteWithTag(const SocketPtr& socket, long tag, double elapsed,
                                                 size_t bytesDone) {
    (void)socket;
    (void)tag;
    (void)elapsed;
    (void)bytesDone;
    return 0;
  }
  // The TLS handshake is done; the peer's certificates are available from the socket.
  virtual void socketDidSecure(const SocketPtr& socket) { (void)socket; }
  // The socket closed after it had started; no error for a close that was asked for.
  virtual void socketDidDisconnect(const SocketPtr& socket,
                                   const std::optional<platform::Error>& error) {
    (void)socket;
    (void)error;
  }
};
