/*
 * Grows a byte buffer by building a larger one and swapping it in.
 */
#include "platform/core/ByteBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

void resizeBuffer(ByteBuffer& buffer, size_t size) {
  if (size <= buffer.capacity()) {
    buffer.resize(size);
    return;
  }
  ByteBuffer grown;
  grown.reserve(std::max(size, buffer.capacity() * 2));
  grown.resize(size);
  // data() of an empty vector may be null, which memcpy must not be given.
  if (!buffer.empty()) std::memcpy(grown.data(), buffer.data(), buffer.size());
  buffer.swap(grown);
}

}  // namespace platform
