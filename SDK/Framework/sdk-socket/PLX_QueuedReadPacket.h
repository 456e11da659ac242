#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/ByteBuffer.h"

class PLX_QueuedSocketPreBuffer;

// One queued read: to a length (readLength > 0), to a terminator (term set), or of whatever is
// available (neither), into the caller's buffer at an offset or into a buffer of its own.
class PLX_QueuedReadPacket {
 public:
  // Limits on the lines of a terminator read, checked as its bytes arrive: a line is the bytes
  // up to and including lineEnd (the terminator should end with it).
  struct LineLimits {
    std::vector<uint8_t> lineEnd;
    size_t maxLineLength;  // a line's bytes, its end included
    size_t maxLines;       // the line that holds the terminator included
  };

  // Without a caller's buffer the packet reads into one of its own, which is not zero-filled.
  PLX_QueuedReadPacket(std::shared_ptr<std::vector<uint8_t>> data, size_t startOffset,
                       size_t maxLength, double timeout, size_t readLength,
                       std::optional<std::vector<uint8_t>> terminator, long tag);

  // Lengthens the buffer so that n more bytes fit after the bytes read so far.
  void ensureCapacityForAdditionalDataOfLength(size_t n);
  // Bytes to read next, from the hint of bytes at hand; for reads without a terminator.
  size_t readLengthForNonTermWithHint(size_t bytesAvailable) const;
  // The same for a terminator read; *shouldPreBuffer when the caller's buffer lacks the room (a
  // buffer of the packet's own grows instead).
  size_t readLengthForTermWithHint(size_t bytesAvailable, bool* shouldPreBuffer) const;
  // Pre-buffer bytes this terminator read takes: up to and including the terminator (then
  // *found) or all it may take. The search starts up to t - 1 bytes back in the buffer.
  size_t readLengthForTermWithPreBuffer(const PLX_QueuedSocketPreBuffer& preBuffer,
                                        bool* found) const;
  // After n bytes were read straight into the buffer: the bytes that follow the terminator
  // (0 when it ends them), or -1 when it is not there.
  ssize_t searchForTermAfterPreBuffering(ssize_t n) const;

  // After bytesDone grew: whether the lines so far keep the line limits (always without them).
  // Unless the read is complete, a line that already has its most bytes but no end, or a line
  // begun after the most lines, is over.
  bool keepsLineLimits(bool complete);

  // Where the next byte read goes.
  uint8_t* writePosition() { return bufferStart() + startOffset + bytesDone; }
  // The bytes read so far.
  std::span<const uint8_t> bytesRead() const { return {bufferStart() + startOffset, bytesDone}; }

  std::shared_ptr<std::vector<uint8_t>> buffer;  // the caller's, if given
  platform::ByteBuffer ownBuffer;                // otherwise
  size_t startOffset;
  size_t bytesDone = 0;
  size_t maxLength;
  double timeout;
  size_t readLength;
  std::optional<std::vector<uint8_t>> term;
  bool bufferOwner;
  size_t originalBufferLength;
  long tag;
  std::optional<LineLimits> lineLimits;

 private:
  uint8_t* bufferStart() { return bufferOwner ? ownBuffer.data() : buffer->data(); }
  const uint8_t* bufferStart() const { return bufferOwner ? ownBuffer.data() : buffer->data(); }
  size_t bufferSize() const { return bufferOwner ? ownBuffer.size() : buffer->size(); }
  size_t roomInBuffer() const;

  size_t lineStart_ = 0;     // where the current line begins in the bytes read
  size_t linesChecked_ = 0;  // bytes read that were looked at for line ends
  size_t lines_ = 0;         // whole lines so far
};
