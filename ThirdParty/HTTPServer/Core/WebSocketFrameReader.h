#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reads the frames of the early WebSocket drafts: a type byte 0x00-0x7F starts a text frame
// that runs to the byte 0xFF; a type byte of 0x80 or more (other frame types, the closing
// handshake among them) ends the connection. A WebSocket drives it from its socket;
// readFrames() drives it over a buffer.
class WebSocketFrameReader {
 public:
  // The longest message; a longer one closes the connection.
  static constexpr size_t kMaxMessageLength = 1 << 20;
  static constexpr uint8_t kTerminator = 0xFF;

  enum class Step { kFrameType, kMessage, kClosed };

  Step step() const { return step_; }
  void consumeFrameType(uint8_t byte);
  // The bytes of a message with its 0xFF: the text, or none when it is not UTF-8.
  std::optional<std::string> consumeMessage(std::span<const uint8_t> bytes);

  struct Frames {
    std::vector<std::optional<std::string>> messages;
    bool closed = false;  // a closing type byte or an over-long message
  };
  // The messages a buffer holds, up to an incomplete frame at its end. Needs no socket.
  static Frames readFrames(std::span<const uint8_t> bytes);

 private:
  Step step_ = Step::kFrameType;
};
