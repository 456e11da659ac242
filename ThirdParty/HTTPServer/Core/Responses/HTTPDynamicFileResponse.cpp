/*
 * Replaces placeholders in a file while it streams. The base class reads bytes into the buffer and
 * calls processReadBuffer, which rewrites complete placeholders in place, hands over what can no
 * longer change and moves the rest to the front. The next read is appended to that rest and the
 * scan starts again from the beginning, so no scan state has to survive between reads.
 */
#include "ThirdParty/HTTPServer/Core/Responses/HTTPDynamicFileResponse.h"

#include <algorithm>
#include <cstring>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Utf8.h"

namespace {
constexpr const char* kDynamicFileResponseLogName = "HTTPDynamicFileResponse";
}  // namespace

std::shared_ptr<HTTPDynamicFileResponse> HTTPDynamicFileResponse::create(
    const std::string& filePath, std::weak_ptr<HTTPConnection> connection,
    const std::string& separator, Replacements replacements) {
  const auto length = fileLengthForCreation(filePath, kDynamicFileResponseLogName);
  // An empty separator would match everywhere without moving the scan forward, so it is refused.
  if (!length || separator.empty()) return nullptr;
  struct Made final : HTTPDynamicFileResponse {
    Made(const std::string& path, uint64_t fileLength, std::weak_ptr<HTTPConnection> owner,
         const std::string& separator, Replacements replacements)
        : HTTPDynamicFileResponse(path, fileLength, std::move(owner), separator,
                                  std::move(replacements)) {}
  };
  return std::make_shared<Made>(filePath, *length, std::move(connection), separator,
                                std::move(replacements));
}

HTTPDynamicFileResponse::HTTPDynamicFileResponse(std::string filePath, uint64_t fileLength,
                                                 std::weak_ptr<HTTPConnection> connection,
                                                 std::string separator, Replacements replacements)
    : HTTPAsyncFileResponse(std::move(filePath), fileLength, std::move(connection)),
      separator_(separator.begin(), separator.end()),
      replacements_(std::move(replacements)) {}

// The base class compares bytes taken with the file length, which doesn't work once replacements
// change the size.
bool HTTPDynamicFileResponse::isDone() {
  bool done = false;
  // Done once the whole file went through the buffer and the last piece was handed over.
  syncOnReadQueue(
      [&] { done = readOffset_ == fileLength_ && readBufferOffset_ == 0 && !hasDataReady(); });
  return done;
}

void HTTPDynamicFileResponse::processReadBuffer() {
  const size_t separatorLength = separator_.size();
  size_t held = readBufferOffset_;
  std::optional<size_t> open;  // where an unclosed placeholder starts
  if (held > separatorLength) {
    size_t i = 0;
    while (i + separatorLength <= held) {
      if (std::memcmp(readBuffer_.data() + i, separator_.data(), separatorLength) != 0) {
        ++i;
        continue;
      }
      // The first separator opens a placeholder and the next one closes it.
      if (!open) {
        open = i;
        i += separatorLength;
        continue;
      }
      const size_t keyStart = *open + separatorLength;
      const std::string key(readBuffer_.begin() + static_cast<ptrdiff_t>(keyStart),
                            readBuffer_.begin() + static_cast<ptrdiff_t>(i));
      const size_t placeholderEnd = i + separatorLength;
      const auto entry = platform::isValidUtf8(key) ? replacements_.find(key) : replacements_.end();
      // An unknown key stays in the text, and its closing separator is not reused to open another
      // placeholder.
      if (entry == replacements_.end()) {
        i = placeholderEnd;
      } else {
        const std::string& value = entry->second;
        const size_t placeholderLength = placeholderEnd - *open;
        if (value.size() > placeholderLength) {
          const size_t extra = value.size() - placeholderLength;
          if (readBuffer_.size() < held + extra)
            readBuffer_.resize(readBuffer_.size() + std::max<size_t>(extra, 256));
        }
        // Moves the bytes after the placeholder so the value fits.
        std::memmove(readBuffer_.data() + *open + value.size(), readBuffer_.data() + placeholderEnd,
                     held - placeholderEnd);
        std::memcpy(readBuffer_.data() + *open, value.data(), value.size());
        // In "a%%X%%b" with X set to "hi", the placeholder takes 5 bytes from index 1. The "b"
        // moves from 6 to 3, held becomes 7 - 5 + 2 = 4 and the scan resumes at 3, after the
        // value, so separators inside a value are not expanded.
        held = held - placeholderLength + value.size();
        i = *open + value.size();
      }
      open.reset();
    }
  }
  size_t available;
  // At the end of the file everything goes out, an unclosed placeholder included. Before that, an
  // open placeholder is kept from its first separator on. Otherwise the last separatorLength - 1
  // bytes are kept, as they may begin a separator: with "%%" and 10 bytes held, 9 go out and 1
  // stays.
  if (readOffset_ == fileLength_)
    available = held;
  else if (open)
    available = *open;
  else
    available = held > separatorLength ? held - (separatorLength - 1) : 0;
  Bytes data(readBuffer_.begin(), readBuffer_.begin() + static_cast<ptrdiff_t>(available));
  std::memmove(readBuffer_.data(), readBuffer_.data() + available, held - available);
  readBufferOffset_ = held - available;
  // The piece may be empty, for example when the buffer starts with an open placeholder. The
  // connection is still told, and its next request starts another read.
  handOver(std::move(data));
}
