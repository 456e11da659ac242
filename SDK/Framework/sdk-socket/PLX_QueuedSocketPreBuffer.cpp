/*
 * Keeps two positions in one block of storage: writers call ensureCapacityForWrite, copy to
 * writeBuffer and then report with didWrite, while readers take bytes from readBuffer and report
 * with didRead.
 */
#include "SDK/Framework/sdk-socket/PLX_QueuedSocketPreBuffer.h"

PLX_QueuedSocketPreBuffer::PLX_QueuedSocketPreBuffer(size_t capacity) : storage_(capacity) {}

void PLX_QueuedSocketPreBuffer::getReadBuffer(const uint8_t** buffer,
                                              size_t* availableBytes) const {
  if (buffer) *buffer = readBuffer();
  if (availableBytes) *availableBytes = this->availableBytes();
}

void PLX_QueuedSocketPreBuffer::didRead(size_t n) {
  readPosition_ += n;
  if (readPosition_ >= writePosition_) reset();
}

void PLX_QueuedSocketPreBuffer::getWriteBuffer(uint8_t** buffer, size_t* availableSpace) {
  if (buffer) *buffer = writeBuffer();
  if (availableSpace) *availableSpace = this->availableSpace();
}

void PLX_QueuedSocketPreBuffer::ensureCapacityForWrite(size_t n) {
  const size_t space = availableSpace();
  // With 4096 bytes of storage written up to 4000, a request for 200 finds 96 free and grows the
  // storage by 104.
  if (space < n) platform::resizeBuffer(storage_, storage_.size() + (n - space));
}

void PLX_QueuedSocketPreBuffer::didWrite(size_t n) {
  writePosition_ += n;
}

bool PLX_QueuedSocketPreBuffer::moveAllInto(platform::ByteBuffer& target) {
  if (readPosition_ != 0 || writePosition_ == 0) return false;
  // Cut to the written bytes first, so that target gets no unused tail; the store goes on with
  // target's old storage.
  storage_.resize(writePosition_);
  storage_.swap(target);
  reset();
  return true;
}

void PLX_QueuedSocketPreBuffer::reset() {
  readPosition_ = writePosition_ = 0;
}
