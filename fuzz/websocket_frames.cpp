// The frames a WebSocket client sends once connected, and the keys of its opening handshake
// (the input's first two NUL-separated pieces, and the third as the 8 bytes after the head).
#include "ThirdParty/HTTPServer/Core/WebSocket.h"
#include "ThirdParty/HTTPServer/Core/WebSocketFrameReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::bytes(data, size);
  const auto frames = WebSocketFrameReader::readFrames(input);
  std::size_t textLength = 0;
  for (const auto& message : frames.messages) {
    if (message) textLength += message->size();
  }
  fuzz::check(textLength + 2 * frames.messages.size() <= size,
              "every message came from its own frame of the input");

  const auto pieces = fuzz::messages(data, size);
  if (pieces.size() >= 3) {
    const auto& key3 = pieces[2];
    const auto answer = WebSocket::handshakeAnswer(
        pieces[0], pieces[1], std::vector<std::uint8_t>(key3.begin(), key3.end()));
    fuzz::check(answer.size() == 16, "a handshake answer is a 16-byte digest");
  }
  return 0;
}
