/*
 * Decodes chunked framing as a state machine in which nextReadLength() tells the caller how much
 * to read and consume() takes that piece and picks the next step. A size line leads to data
 * pieces, their closing CR LF and the next size line; size zero leads to trailer lines, and an
 * empty one ends the body. Done and failed are final: they ask for zero bytes and ignore further
 * pieces. decode() runs the same steps over a buffer, so both ways of use follow one set of rules.
 */
#include "ThirdParty/HTTPServer/Core/HTTPChunkedBodyReader.h"

#include <algorithm>
#include <string_view>

#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"
#include "ThirdParty/HTTPServer/Core/QLNumber.h"

namespace {

std::string_view textOf(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool endsWithLineEnd(std::string_view text) {
  return text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
}

}  // namespace

size_t HTTPChunkedBodyReader::nextReadLength() const {
  switch (step_) {
    case Step::kSizeLine:
      return kMaxSizeLineLength;
    case Step::kData:
      // A chunk of 40000 bytes is read as 32768 and then 7232.
      return static_cast<size_t>(std::min<uint64_t>(chunkSize_ - chunkReceived_, kMaxDataPiece));
    case Step::kDataEnd:
      return 2;
    case Step::kTrailerLine:
      return kMaxTrailerLineLength;
    default:
      return 0;
  }
}

std::optional<uint64_t> HTTPChunkedBodyReader::parseChunkSizeLine(std::span<const uint8_t> line) {
  std::string_view text = textOf(line);
  if (endsWithLineEnd(text)) text.remove_suffix(2);
  // With digits only, the search gives npos, which min() turns into the full length. "1a;x=y"
  // splits into "1a", which is 26, and ";x=y".
  const auto digitsEnd = std::min(text.find_first_not_of("0123456789abcdefABCDEF"), text.size());
  const auto size = QLNumber::hexDigits(text.substr(0, digitsEnd));
  if (!size) return std::nullopt;
  const auto rest = HTTPMessage::trimmed(text.substr(digitsEnd));
  if (!rest.empty() && (rest.front() != ';' || !HTTPMessage::isFieldValue(rest)))
    return std::nullopt;
  return size;
}

std::span<const uint8_t> HTTPChunkedBodyReader::consume(std::span<const uint8_t> piece) {
  switch (step_) {
    case Step::kSizeLine: {
      const auto size = parseChunkSizeLine(piece);
      // The parser also takes a line without CR LF, so the line end is checked here.
      if (!size || !endsWithLineEnd(textOf(piece))) {
        fail(Failure::kBadChunkSize);
        break;
      }
      chunkSize_ = *size;
      chunkReceived_ = 0;
      step_ = chunkSize_ > 0 ? Step::kData : Step::kTrailerLine;
      break;
    }
    case Step::kData:
      chunkReceived_ += piece.size();
      received_ += piece.size();
      if (chunkReceived_ >= chunkSize_) step_ = Step::kDataEnd;
      return piece;
    case Step::kDataEnd:
      if (textOf(piece) == "\r\n")
        step_ = Step::kSizeLine;
      else
        fail(Failure::kMissingChunkEnd);
      break;
    case Step::kTrailerLine:
      // The empty closing line counts towards the limit too.
      if (++lines_ > HTTPMessage::kMaxHeaderLines)
        fail(Failure::kTooManyLines);
      else if (piece.size() <= 2)
        step_ = Step::kDone;
      break;
    default:
      break;
  }
  return {};
}

void HTTPChunkedBodyReader::fail(Failure failure) {
  step_ = Step::kFailed;
  failure_ = failure;
}

std::optional<std::vector<uint8_t>> HTTPChunkedBodyReader::decode(std::span<const uint8_t> bytes,
                                                                  uint32_t linesSoFar) {
  HTTPChunkedBodyReader reader(linesSoFar);
  std::vector<uint8_t> body;
  size_t offset = 0;
  while (reader.step() != Step::kDone && reader.step() != Step::kFailed) {
    const auto rest = bytes.subspan(offset);
    size_t length = reader.nextReadLength();
    if (reader.nextReadIsLine()) {
      // Searching only the first length bytes holds the line to its limit, CR LF included.
      const auto text = textOf(rest.first(std::min(rest.size(), length)));
      const auto end = text.find("\r\n");
      if (end == std::string_view::npos) return std::nullopt;
      length = end + 2;
    } else if (rest.size() < length) {
      return std::nullopt;
    }
    const auto data = reader.consume(rest.first(length));
    body.insert(body.end(), data.begin(), data.end());
    offset += length;
  }
  if (reader.step() == Step::kFailed) return std::nullopt;
  // Bytes left in the buffer after the final step are ignored.
  return body;
}
