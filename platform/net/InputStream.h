#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// A source of bytes read in order, such as a request body produced while it is sent.
// read() is called on the thread that runs the transfer and must not block for long.
class InputStream {
 public:
  virtual ~InputStream() = default;

  // Copies up to buffer.size() bytes into buffer: the count read, 0 at the end, -1 on failure.
  virtual long read(std::span<uint8_t> buffer) = 0;
  // The total length when known in advance.
  virtual std::optional<uint64_t> length() const { return std::nullopt; }
};

}  // namespace platform
