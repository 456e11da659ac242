/*
 * Gives the socket's source files one set of bit masks and message texts, so that several states
 * can be held and tested together in one integer.
 */
#pragma once

#include <cstdint>

// The state and configuration bits of QueuedUdpSocket, shared by its source files.
namespace queued_udp {

enum Flag : uint32_t {
  kSocketsCreated = 1u << 0,
  kBound = 1u << 1,
  kConnecting = 1u << 2,
  kConnected = 1u << 3,
  // At most one of the two receiving bits is set: arming clears both before setting the requested
  // one.
  kReceivingOnce = 1u << 4,
  kReceivingContinuously = 1u << 5,
  kIPv4Inactive = 1u << 6,
  kIPv6Inactive = 1u << 7,
  kCloseWhenSendsDone = 1u << 15,
  // Flips whenever both families have datagrams; set, it picks IPv4.
  kReceiveFlipFlop = 1u << 16,
};

enum Config : uint16_t {
  kNoIPv4 = 1u << 0,
  kNoIPv6 = 1u << 1,
  kPreferIPv4 = 1u << 2,
  kPreferIPv6 = 1u << 3,
};

inline constexpr const char* kNotOnSocketQueue = "Must be dispatched on socketQueue";
inline constexpr const char* kUnknownInterface =
    "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address.";
inline constexpr const char* kBothDisabled =
    "Both IPv4 and IPv6 have been disabled. Must enable at least one protocol first.";
inline constexpr const char* kNilHost =
    "The host param is nil. Should be domain name or IP address string.";
inline constexpr const char* kInvalidAddress = "A valid IPv4 or IPv6 address was not given";

}  // namespace queued_udp
