/*
 * Exercises the socket's pre-buffer through its write cycle of reserving room, copying and
 * committing, and checks that growth keeps the bytes held and that the whole content is handed
 * over only while none of it has been consumed.
 */
#include "SDK/Framework/sdk-socket/PLX_QueuedSocketPreBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

void write(PLX_QueuedSocketPreBuffer& buffer, const std::string& text) {
  buffer.ensureCapacityForWrite(text.size());
  std::memcpy(buffer.writeBuffer(), text.data(), text.size());
  buffer.didWrite(text.size());
}

std::string textOfBuffer(const platform::ByteBuffer& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(PLX_QueuedSocketPreBufferTest, GrowingKeepsTheBytesHeld) {
  PLX_QueuedSocketPreBuffer buffer(4);
  write(buffer, "abc");
  write(buffer, std::string(5000, 'x'));
  ASSERT_EQ(buffer.availableBytes(), 5003u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.readBuffer()), 4), "abcx");
}

TEST(PLX_QueuedSocketPreBufferTest, HandsOverEverythingOnlyFromTheFront) {
  PLX_QueuedSocketPreBuffer buffer(16);
  platform::ByteBuffer target{'o', 'l', 'd'};
  EXPECT_FALSE(buffer.moveAllInto(target)) << "nothing held";

  // Of 9 bytes 5 are consumed and "body" stays, so the handover is refused and the target keeps
  // "old"; consuming the last 4 empties the buffer, and the next write can be handed over again.
  write(buffer, "head:body");
  buffer.didRead(5);
  EXPECT_FALSE(buffer.moveAllInto(target)) << "the bytes no longer start at the front";
  EXPECT_EQ(textOfBuffer(target), "old");
  buffer.didRead(4);

  write(buffer, "whole");
  ASSERT_TRUE(buffer.moveAllInto(target));
  EXPECT_EQ(textOfBuffer(target), "whole");
  EXPECT_EQ(buffer.availableBytes(), 0u);
  write(buffer, "next");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.readBuffer()), 4), "next");
  EXPECT_EQ(textOfBuffer(target), "whole");
}

}  // namespace
