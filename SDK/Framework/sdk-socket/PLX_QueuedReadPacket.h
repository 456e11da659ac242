#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PLX_QueuedSocketPreBuffer;

// One queued read: to a length (readLength > 0), to a terminator (term set), or of whatever is
// available (neither), into the caller's buffer at an offset or into a buffer of its own.
class PLX_QueuedReadPacket {
 public:
  // Without a buffer the packet makes its own of readLength bytes.
  PLX_QueuedReadPacket(std::shared_ptr<std::vector<uint8_t>> data, size_t startOffset,
                       size_t maxLength, double timeout, size_t readLength,
                       std::optional<std::vector<uint8_t>> terminator, long tag);

  // Lengthens the buffer so that n more bytes fit after the bytes read so far.
  void ensureCapacityForAdditionalDataOfLength(size_t n);
  // Bytes to read next, from the hint of bytes at hand; for reads without a terminator.
  size_t readLengthForNonTermWithHint(size_t bytesAvailable) const;
  // The same for a terminator read; *shouldPreBuffer when the buffer lacks the room.
  size_t readLengthForTermWithHint(size_t bytesAvailable, bool* shouldPreBuffer) const;
  // Pre-buffer bytes this terminator read takes: up to and including the terminator (then
  // *found) or all it may take. The search starts up to t - 1 bytes back in the buffer.
  size_t readLengthForTermWithPreBuffer(const PLX_QueuedSocketPreBuffer& preBuffer,
                                        bool* found) const;
  // After n bytes were read straight into the buffer: the bytes that follow the terminator
  // (0 when it ends them), or -1 when it is not there.
  ssize_t searchForTermAfterPreBuffering(ssize_t n) const;

  std::shared_ptr<std::vector<uint8_t>> buffer;
  size_t startOffset;
  size_t bytesDone = 0;
  size_t maxLength;
  double timeout;
  size_t readLength;
  std::optional<std::vector<uint8_t>> term;
  bool bufferOwner;
  size_t originalBufferLength;
  long tag;

 private:
  size_t roomInBuffer() const;
};
