#pragma once

#include <cstddef>
#include <optional>

#include "platform/core/UniqueFd.h"
#include "platform/net/SocketAddressData.h"

namespace platform {

// A TCP socket that owns its descriptor: the descriptor closes with the object or on close().
// Calls that can fail answer the errno value of the failure, 0 on success; none raises the
// broken-pipe signal. A closed socket answers every call with a failure.
class StreamSocket {
 public:
  enum class Family { kIPv4, kIPv6 };
  struct Result;
  // What one read or write moved, or why it moved nothing. A read of zero bytes without an
  // error is the end of the stream.
  struct Transfer {
    size_t bytes = 0;
    int error = 0;
    // Nothing could move now (or a signal came first): try again when the socket is ready.
    bool wouldBlock() const;
  };

  // No socket.
  StreamSocket() = default;
  StreamSocket(StreamSocket&&) noexcept = default;
  StreamSocket& operator=(StreamSocket&&) noexcept = default;

  // A new blocking socket of the family.
  static Result open(Family family);

  bool isOpen() const { return fd_.valid(); }
  // The descriptor, for readiness watches only; -1 when closed.
  int fd() const { return fd_.get(); }
  void close() { fd_.reset(); }

  int setNonBlocking() const;
  int setReuseAddress() const;
  int bind(const SocketAddressData& address) const;
  int listen(int backlog) const;
  // Blocks until connected or refused.
  int connect(const SocketAddressData& address) const;
  // The next connection waiting on this listener, its address in *peer.
  Result accept(SocketAddressData* peer = nullptr) const;
  // A second descriptor of the same socket, e.g. for a blocking call on another thread that
  // must never reach a descriptor number reused after this one closed.
  Result duplicate() const;

  Transfer read(void* buffer, size_t length) const;
  Transfer write(const void* bytes, size_t length) const;
  // Ends our sending side (the peer reads the end of the stream).
  int shutdownWrite() const;
  // Ends both directions, also a connect under way on a duplicate.
  void shutdownBoth() const;

  std::optional<SocketAddressData> peerAddress() const;
  std::optional<SocketAddressData> localAddress() const;
  // Whether a write would go through right now (no waiting).
  bool isWritableNow() const;

 private:
  explicit StreamSocket(int fd) : fd_(fd) {}

  UniqueFd fd_;
};

// A new socket, or the errno value of the failure that made none.
struct StreamSocket::Result {
  StreamSocket socket;
  int error = 0;
};

}  // namespace platform
