#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One queued write: the bytes (shared, not copied), the progress, the caller's tag and the
// time-out, which grows with every extension the delegate grants.
class PLX_QueuedWritePacket {
 public:
  PLX_QueuedWritePacket(std::shared_ptr<const std::vector<uint8_t>> data, double timeout, long tag)
      : buffer(std::move(data)), tag(tag), timeout(timeout) {}

  std::shared_ptr<const std::vector<uint8_t>> buffer;
  size_t bytesDone = 0;
  long tag;
  double timeout;
};
