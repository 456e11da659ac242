#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ThirdParty/AsyncSocket/QueuedUdpAddressFamily.h"
#include "platform/core/Error.h"

// One datagram waiting in a UDP socket's send queue, with its destination: none (a connected
// socket's peer), a host being or having been resolved, or an address.
struct QueuedUdpSendPacket {
  using Bytes = std::vector<uint8_t>;

  QueuedUdpSendPacket(std::shared_ptr<const Bytes> buffer, double timeout, long tag)
      : buffer(std::move(buffer)), timeout(timeout), tag(tag) {}

  const std::shared_ptr<const Bytes> buffer;  // shared with the caller, never copied
  const double timeout;                       // seconds; negative: none
  const long tag;
  bool resolveInProgress = false;
  bool filterInProgress = false;
  std::optional<std::vector<Bytes>> resolvedAddresses;
  std::optional<platform::Error> resolveError;
  std::optional<Bytes> address;  // the destination actually used
  QueuedUdpAddressFamily addressFamily = QueuedUdpAddressFamily::kUnspecified;
};
