// A chunked request body as the embedded HTTP server decodes it, and a chunk-size line alone.
#include "ThirdParty/HTTPServer/Core/HTTPChunkedBodyReader.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Step = HTTPChunkedBodyReader::Step;

// Drives a reader as decode() does but hands over chunk data in pieces of 1 to 5 bytes, as a
// socket may deliver it.
std::optional<std::vector<std::uint8_t>> decodeInPieces(std::span<const std::uint8_t> bytes,
                                                        std::uint32_t linesSoFar) {
  HTTPChunkedBodyReader reader(linesSoFar);
  std::vector<std::uint8_t> body;
  std::size_t piece = 1;
  while (reader.step() != Step::kDone && reader.step() != Step::kFailed) {
    std::size_t length = reader.nextReadLength();
    if (reader.nextReadIsLine()) {
      const auto window = bytes.first(std::min(bytes.size(), length));
      const std::string_view text(reinterpret_cast<const char*>(window.data()), window.size());
      const auto end = text.find("\r\n");
      if (end == std::string_view::npos) return std::nullopt;
      length = end + 2;
    } else {
      if (reader.step() == Step::kData) length = std::min(length, piece);
      if (bytes.size() < length) return std::nullopt;
      piece = piece % 5 + 1;
    }
    const auto data = reader.consume(bytes.first(length));
    body.insert(body.end(), data.begin(), data.end());
    bytes = bytes.subspan(length);
  }
  if (reader.step() == Step::kFailed) return std::nullopt;
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte stands for the lines of the request head before the body.
  const std::uint32_t linesSoFar = data[0] % 104;
  const auto input = fuzz::bytes(data + 1, size - 1);
  (void)HTTPChunkedBodyReader::parseChunkSizeLine(input);
  const auto body = HTTPChunkedBodyReader::decode(input, linesSoFar);
  if (body) fuzz::check(body->size() < input.size(), "a decoded body is shorter than its framing");
  fuzz::check(decodeInPieces(input, linesSoFar) == body,
              "chunk data read in small pieces decodes to the same body");
  return 0;
}
