#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>

#include "platform/net/SocketAddressData.h"

namespace platform {

// The raw TCP socket calls, so that classes above the platform layer never call the system.
// Each failing call answers -1 / false with the errno value in *error (when given).
struct SocketCalls {
  enum class Family { kIPv4, kIPv6 };

  static int openStream(Family family, int* error);
  static bool setNonBlocking(int fd, int* error);
  static bool setReuseAddress(int fd, int* error);
  static bool bindTo(int fd, const SocketAddressData& address, int* error);
  static bool listenOn(int fd, int backlog, int* error);
  // Blocks until connected or refused.
  static bool connectTo(int fd, const SocketAddressData& address, int* error);
  // The new descriptor, or -1; *peer gets the peer's address.
  static int acceptFrom(int fd, SocketAddressData* peer, int* error);
  static ssize_t readFrom(int fd, void* buffer, size_t length, int* error);
  // Never raises the broken-pipe signal.
  static ssize_t writeTo(int fd, const void* bytes, size_t length, int* error);
  // Ends our sending side (the peer reads end of stream).
  static bool shutdownWrite(int fd, int* error);
  // Ends both directions, also of a connect under way on another copy of the descriptor.
  static void shutdownBoth(int fd);
  // A second descriptor of the same socket.
  static int duplicate(int fd, int* error);
  static void closeDescriptor(int fd);

  static std::optional<SocketAddressData> peerAddress(int fd);
  static std::optional<SocketAddressData> localAddress(int fd);
  // Bytes the kernel holds for reading.
  static size_t bytesAvailable(int fd);
  // Whether a write would go through right now (no waiting).
  static bool isWritableNow(int fd);
  static bool isWouldBlock(int error);
};

}  // namespace platform
