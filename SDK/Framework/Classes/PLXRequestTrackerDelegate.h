#pragma once

#include <cstdint>

class PLXRequestTracker;

// Told when a tracked request times out or is replaced; both are optional.
class PLXRequestTrackerDelegate {
 public:
  virtual ~PLXRequestTrackerDelegate() = default;
  virtual void requestTrackerDidTimeOut(PLXRequestTracker& /*tracker*/,
                                        std::int32_t /*requestID*/) {}
  virtual void requestTrackerDidReplace(PLXRequestTracker& /*tracker*/,
                                        std::int32_t /*requestID*/) {}
};
