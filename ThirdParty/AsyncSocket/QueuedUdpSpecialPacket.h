#pragma once

#include <optional>
#include <vector>

#include "platform/core/Error.h"

// A connect request waiting its turn in a UDP socket's send queue.
struct QueuedUdpSpecialPacket {
  bool resolveInProgress = false;
  std::vector<std::vector<uint8_t>> addresses;  // candidate peers
  std::optional<platform::Error> error;         // of the resolution
};
