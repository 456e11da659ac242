/*
 * Keeps the step between type byte and message, so that a socket's reads and a whole buffer follow
 * the same rules.
 */
#include "ThirdParty/HTTPServer/Core/WebSocketFrameReader.h"

#include <algorithm>

#include "platform/core/Utf8.h"

void WebSocketFrameReader::consumeFrameType(uint8_t byte) {
  step_ = byte < 0x80 ? Step::kMessage : Step::kClosed;
}

std::optional<std::string> WebSocketFrameReader::consumeMessage(std::span<const uint8_t> bytes) {
  step_ = Step::kFrameType;
  // The terminator is not part of the text, and as 0xFF it would make the UTF-8 check fail.
  if (!bytes.empty() && bytes.back() == kTerminator) bytes = bytes.first(bytes.size() - 1);
  std::string text(bytes.begin(), bytes.end());
  if (!platform::isValidUtf8(text)) return std::nullopt;
  return text;
}

// Example: 00 48 69 FF 80 gives the message "Hi", then closed, because of the 0x80.
WebSocketFrameReader::Frames WebSocketFrameReader::readFrames(std::span<const uint8_t> bytes) {
  WebSocketFrameReader reader;
  Frames frames;
  size_t offset = 0;
  while (offset < bytes.size()) {
    if (reader.step() == Step::kFrameType) {
      reader.consumeFrameType(bytes[offset++]);
      if (reader.step() == Step::kClosed) {
        frames.closed = true;
        break;
      }
      continue;
    }
    const auto rest = bytes.subspan(offset);
    const auto window = rest.first(std::min(rest.size(), kMaxMessageLength + 1));
    const auto end = std::find(window.begin(), window.end(), kTerminator);
    if (end == window.end()) {
      // A full window of kMaxMessageLength + 1 bytes without a terminator means an over-long
      // message; a shorter one is merely incomplete and leaves closed false.
      frames.closed = window.size() > kMaxMessageLength;
      break;
    }
    const size_t length = static_cast<size_t>(end - window.begin()) + 1;
    frames.messages.push_back(reader.consumeMessage(rest.first(length)));
    offset += length;
  }
  return frames;
}
