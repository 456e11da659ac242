/*
 * Does the byte accounting of one queued read: how many bytes to take next, whether the buffer has
 * room for them, where a terminator ends and whether the lines stay within their limits. The state
 * shared by these methods is bytesDone, the count of bytes already stored after startOffset. The
 * length methods and the terminator searches expect it to exclude the new bytes, while
 * keepsLineLimits() expects it to include them. The code that moves the bytes must therefore raise
 * it between those two steps.
 */
#include "SDK/Framework/sdk-socket/PLX_QueuedReadPacket.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "SDK/Framework/sdk-socket/PLX_QueuedSocketPreBuffer.h"
#include "platform/core/Assert.h"

namespace {
constexpr const char* kNotForTermReads = "This method does not apply to term reads";
constexpr const char* kNotForNonTermReads = "This method does not apply to non-term reads";
constexpr const char* kInvalidHint = "Invalid parameter: bytesAvailable";

// Resizes as platform::resizeBuffer does, but reserves no more than most when the size fits in
// it: doubling past the most a read may take would hold memory it can never use.
void resizeWithin(platform::ByteBuffer& buffer, size_t size, size_t most) {
  // With capacity 600, size 700 and most 1000, doubling would give 1200, so exactly 1000 is
  // reserved below. A most of SIZE_MAX always takes this plain path.
  if (size <= buffer.capacity() || size > most || buffer.capacity() * 2 <= most)
    return platform::resizeBuffer(buffer, size);
  platform::ByteBuffer grown;
  grown.reserve(most);
  grown.resize(size);
  if (!buffer.empty()) std::memcpy(grown.data(), buffer.data(), buffer.size());
  buffer.swap(grown);
}

}  // namespace

PLX_QueuedReadPacket::PLX_QueuedReadPacket(std::shared_ptr<std::vector<uint8_t>> data,
                                           size_t startOffset, size_t maxLength, double timeout,
                                           size_t readLength,
                                           std::optional<std::vector<uint8_t>> terminator, long tag)
    : maxLength(maxLength),
      timeout(timeout),
      readLength(readLength),
      term(std::move(terminator)),
      tag(tag) {
  // A given buffer is shared with the caller and keeps its size for now. Without one the offset
  // argument is ignored and reading starts at 0.
  if (data) {
    buffer = std::move(data);
    this->startOffset = startOffset;
    bufferOwner = false;
    originalBufferLength = buffer->size();
  } else {
    // A readLength of 0 leaves this empty, and ensureCapacityForAdditionalDataOfLength() grows it
    // later.
    ownBuffer.resize(readLength);
    this->startOffset = 0;
    bufferOwner = true;
    originalBufferLength = 0;
  }
}

size_t PLX_QueuedReadPacket::roomInBuffer() const {
  const size_t used = startOffset + bytesDone;
  // An offset beyond the buffer's end gives 0 here, where the unsigned subtraction would wrap to a
  // huge number.
  return bufferSize() > used ? bufferSize() - used : 0;
}

void PLX_QueuedReadPacket::ensureCapacityForAdditionalDataOfLength(size_t n) {
  const size_t room = roomInBuffer();
  // Only the shortfall is added: with room for 30 and n of 100 the buffer grows by 70. Growth may
  // move the storage, so a writePosition() taken earlier must be fetched again.
  if (room >= n) return;
  if (bufferOwner)
    resizeWithin(ownBuffer, ownBuffer.size() + (n - room), maxLength > 0 ? maxLength : SIZE_MAX);
  else
    buffer->resize(buffer->size() + (n - room));
}

size_t PLX_QueuedReadPacket::readLengthForNonTermWithHint(size_t bytesAvailable) const {
  PLATFORM_ASSERT(!term, kNotForTermReads);
  PLATFORM_ASSERT(bytesAvailable > 0, kInvalidHint);
  // The length goal outranks maxLength. With readLength 100, bytesDone 60 and a hint of 500 the
  // answer is 40.
  if (readLength > 0) return std::min(bytesAvailable, readLength - bytesDone);
  if (maxLength > 0) return std::min(bytesAvailable, maxLength - bytesDone);
  return bytesAvailable;
}

size_t PLX_QueuedReadPacket::readLengthForTermWithHint(size_t bytesAvailable,
                                                       bool* shouldPreBuffer) const {
  PLATFORM_ASSERT(term, kNotForNonTermReads);
  PLATFORM_ASSERT(bytesAvailable > 0, kInvalidHint);
  size_t result = bytesAvailable;
  if (maxLength > 0) result = std::min(result, maxLength - bytesDone);
  // A buffer of the packet's own grows to take the bytes in place: by way of the pre-buffer they
  // would be held twice, and copied once more.
  if (shouldPreBuffer) *shouldPreBuffer = !bufferOwner && roomInBuffer() < result;
  return result;
}

size_t PLX_QueuedReadPacket::readLengthForTermWithPreBuffer(
    const PLX_QueuedSocketPreBuffer& preBuffer, bool* found) const {
  PLATFORM_ASSERT(term, kNotForNonTermReads);
  PLATFORM_ASSERT(preBuffer.availableBytes() > 0, "Invoked with empty pre buffer!");
  const std::vector<uint8_t>& t = *term;
  const size_t termLength = t.size();
  const size_t available = preBuffer.availableBytes();
  // Too few bytes exist in total for a match, so all are taken and *found keeps the value it came
  // with.
  if (bytesDone + available < termLength) return available;

  size_t maxPreBufferLength = available;
  if (maxLength > 0) maxPreBufferLength = std::min(maxPreBufferLength, maxLength - bytesDone);
  const uint8_t* pre = preBuffer.readBuffer();
  const uint8_t* tail = bufferStart() + startOffset + bytesDone;  // one past our last byte

  // The window first reaches b bytes back into the buffer, then lies wholly in the pre-buffer.
  size_t bufferBytes = std::min(bytesDone, termLength - 1);
  // Counts the positions at which a whole terminator fits; the test keeps the unsigned subtraction
  // from wrapping when none does.
  const size_t windows = maxPreBufferLength + bufferBytes >= termLength
                             ? maxPreBufferLength + bufferBytes - termLength + 1
                             : 0;
  size_t preIndex = 0;
  for (size_t i = 0; i < windows; ++i) {
    bool match;
    if (bufferBytes > 0) {
      match = std::memcmp(tail - bufferBytes, t.data(), bufferBytes) == 0 &&
              std::memcmp(pre, t.data() + bufferBytes, termLength - bufferBytes) == 0;
      if (match) {
        *found = true;
        // Only the part lying in the pre-buffer is counted. For CR LF CR LF with "abc" CR LF
        // stored and CR LF next, three bytes back fails, two bytes back matches, and 2 is
        // returned.
        return termLength - bufferBytes;
      }
      --bufferBytes;
    } else {
      if (pre[preIndex] == t[0] && std::memcmp(pre + preIndex, t.data(), termLength) == 0) {
        *found = true;
        return preIndex + termLength;
      }
      ++preIndex;
    }
  }
  *found = false;
  // A terminator cut off at the end is not lost: the next call looks back into the bytes taken
  // now.
  return maxPreBufferLength;
}

ssize_t PLX_QueuedReadPacket::searchForTermAfterPreBuffering(ssize_t n) const {
  PLATFORM_ASSERT(term, kNotForNonTermReads);
  const std::vector<uint8_t>& t = *term;
  const size_t termLength = t.size();
  const size_t end = bytesDone + static_cast<size_t>(n);
  const uint8_t* bytes = bufferStart() + startOffset;
  // Starts at the first window that includes a new byte. With bytesDone 10, a 4-byte terminator
  // and n of 5 the search begins at 7; a match at 8 ends at 12 of 15 and returns 3.
  size_t position = bytesDone + 1 > termLength ? bytesDone + 1 - termLength : 0;
  for (; position + termLength <= end; ++position) {
    if (bytes[position] == t[0] && std::memcmp(bytes + position, t.data(), termLength) == 0)
      return static_cast<ssize_t>(end - (position + termLength));
  }
  return -1;
}

bool PLX_QueuedReadPacket::keepsLineLimits(bool complete) {
  if (!lineLimits) return true;
  const auto& [end, maxLineLength, maxLines] = *lineLimits;
  const uint8_t* bytes = bufferStart() + startOffset;
  // Line ends are found by their last byte; bytes looked at before need no second look.
  const size_t head = end.size() - 1;
  // Starting no earlier than head bytes into the line keeps the comparison below from reaching
  // back into the previous line.
  size_t at = std::max(lineStart_ + head, linesChecked_);
  while (at < bytesDone) {
    const auto* hit =
        static_cast<const uint8_t*>(std::memchr(bytes + at, end.back(), bytesDone - at));
    if (!hit) break;
    const size_t next = static_cast<size_t>(hit - bytes) + 1;
    at = next;
    // The last byte alone, such as a bare LF when lines end in CR LF, ends no line. Comparing
    // backwards also finds an end that was split between two reads.
    if (std::memcmp(hit - head, end.data(), head) != 0) continue;
    if (next - lineStart_ > maxLineLength || ++lines_ > maxLines) return false;
    lineStart_ = next;
    at = next + head;
  }
  linesChecked_ = bytesDone;
  const size_t partial = bytesDone - lineStart_;
  // In a finished read, trailing bytes without a line end count as one more line.
  if (complete) return partial <= maxLineLength && lines_ + (partial > 0 ? 1 : 0) <= maxLines;
  // More bytes must still come, so a full line cannot stay within its limit: 80 bytes without an
  // end fail a limit of 80 here, yet pass when the read is complete.
  return partial < maxLineLength && lines_ < maxLines;
}
