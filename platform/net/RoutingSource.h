#pragma once

#include <functional>
#include <optional>

#include "platform/net/RoutingTable.h"

namespace platform {

// Where reachability reads the routing state from; the kernel's by default, a fake in tests.
class RoutingSource {
 public:
  virtual ~RoutingSource() = default;

  // Empty when the state cannot be read.
  virtual std::optional<RoutingTable> currentTable() = 0;
  // Calls onChange on the calling thread's run loop after the routing state changed (a burst
  // of changes may be reported once), until stopWatching(). False when watching can't start.
  virtual bool startWatching(std::function<void()> onChange) = 0;
  virtual void stopWatching() = 0;
};

}  // namespace platform
