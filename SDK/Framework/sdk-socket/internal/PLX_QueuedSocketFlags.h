#pragma once

#include <cstdint>

// The socket's state and configuration bits, shared by the files that implement PLX_QueuedSocket.
namespace plx_queued_socket {

enum Flag : uint32_t {
  kSocketStarted = 1u << 0,
  kConnected = 1u << 1,
  kForbidReadsWrites = 1u << 2,
  kReadsPaused = 1u << 3,
  kWritesPaused = 1u << 4,
  kDisconnectAfterReads = 1u << 5,
  kDisconnectAfterWrites = 1u << 6,
  kSocketCanAcceptBytes = 1u << 7,
  kReadSourceSuspended = 1u << 8,
  kWriteSourceSuspended = 1u << 9,
  kQueuedTLS = 1u << 10,
  kStartingReadTLS = 1u << 11,
  kStartingWriteTLS = 1u << 12,
  kSocketSecure = 1u << 13,
  kReadEOF = 1u << 14,
  kReadStreamClosed = 1u << 15,
};

enum Config : uint16_t {
  kIPv4Disabled = 1u << 0,
  kIPv6Disabled = 1u << 1,
  kPreferIPv6 = 1u << 2,
  kAllowHalfDuplex = 1u << 3,
};

}  // namespace plx_queued_socket
