#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Decodes a chunked request body step by step: it says what to read next (a line, or an exact
// number of bytes), and each piece read is handed back to consume(). A connection drives it
// from its socket; decode() drives it over a buffer.
class HTTPChunkedBodyReader {
 public:
  enum class Step { kSizeLine, kData, kDataEnd, kTrailerLine, kDone, kFailed };
  enum class Failure { kNone, kBadChunkSize, kMissingChunkEnd, kTooManyLines };

  static constexpr size_t kMaxSizeLineLength = 200;
  static constexpr size_t kMaxTrailerLineLength = 8190;
  static constexpr size_t kMaxDataPiece = 32768;

  // linesSoFar: the lines of the request head; trailer lines count on from there.
  explicit HTTPChunkedBodyReader(uint32_t linesSoFar = 0) : lines_(linesSoFar) {}

  Step step() const { return step_; }
  Failure failure() const { return failure_; }
  // For a line step, the longest line (with its CR LF); for a byte step, the exact count.
  size_t nextReadLength() const;
  bool nextReadIsLine() const { return step_ == Step::kSizeLine || step_ == Step::kTrailerLine; }

  // Takes what was read for the current step. Answers the body bytes it carried (a view of
  // the piece, empty for framing).
  std::span<const uint8_t> consume(std::span<const uint8_t> piece);

  uint64_t bodyLengthReceived() const { return received_; }

  // The body a buffer holding a whole chunked body decodes to; none when it is malformed, over
  // a limit or unfinished. Needs no socket.
  static std::optional<std::vector<uint8_t>> decode(std::span<const uint8_t> bytes,
                                                    uint32_t linesSoFar = 0);
  // A chunk-size line (with or without its CR LF): hexadecimal digits, optionally followed by
  // extensions after ";". None for anything else or a size that does not fit.
  static std::optional<uint64_t> parseChunkSizeLine(std::span<const uint8_t> line);

 private:
  void fail(Failure failure);

  Step step_ = Step::kSizeLine;
  Failure failure_ = Failure::kNone;
  uint64_t chunkSize_ = 0;
  uint64_t chunkReceived_ = 0;
  uint64_t received_ = 0;
  uint32_t lines_;
};
