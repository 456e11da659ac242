#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/ByteBuffer.h"

// A growable byte store with a read and a write position: bytes read from the connection but
// not yet handed to a read. Writers fill it only while nothing of it is consumed, so the free
// space is always the room after the write position.
class PLX_QueuedSocketPreBuffer {
 public:
  explicit PLX_QueuedSocketPreBuffer(size_t capacity);

  size_t availableBytes() const { return writePosition_ - readPosition_; }
  const uint8_t* readBuffer() const { return storage_.data() + readPosition_; }
  void getReadBuffer(const uint8_t** buffer, size_t* availableBytes) const;
  // Marks n bytes consumed; both positions go back to the start once everything is consumed.
  void didRead(size_t n);

  size_t availableSpace() const { return storage_.size() - writePosition_; }
  uint8_t* writeBuffer() { return storage_.data() + writePosition_; }
  void getWriteBuffer(uint8_t** buffer, size_t* availableSpace);
  // Grows the storage so that n bytes fit after the write position.
  void ensureCapacityForWrite(size_t n);
  void didWrite(size_t n);
  // Hands every available byte to target (which then holds exactly them) by trading storage
  // with it; only when they start at the front, else false and nothing changes.
  bool moveAllInto(platform::ByteBuffer& target);

  void reset();

 private:
  platform::ByteBuffer storage_;
  size_t readPosition_ = 0;
  size_t writePosition_ = 0;
};
