/*
 * Serves a file in pieces, reading each one directly inside readDataOfLength. Both setOffset and
 * readDataOfLength go through openFileIfNeeded, which reuses the handle given at creation or opens
 * the path once. Any open or read failure ends in abort, after which both calls do nothing.
 * Position is kept in fileOffset_ and passed to every read, not left to the handle.
 */
#include "ThirdParty/HTTPServer/Core/Responses/HTTPFileResponse.h"

#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "internal/HTTPDocumentRoot.h"
#include "internal/HTTPLog.h"
#include "platform/core/FileHandle.h"

namespace {
constexpr const char* kFileResponseLogName = "HTTPFileResponse";
}  // namespace

std::shared_ptr<HTTPFileResponse> HTTPFileResponse::create(
    const std::string& filePath, std::weak_ptr<HTTPConnection> connection) {
  if (filePath.empty()) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, "%@: Init failed - Nil filePath",
             kFileResponseLogName);
    return nullptr;
  }
  const auto fileLength = HTTPDocumentRoot::regularFileLength(filePath);
  if (!fileLength) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
             "%@: Init failed - Unable to get file attributes. filePath: %@", kFileResponseLogName,
             filePath);
    return nullptr;
  }
  // The null handle leaves opening to the first setOffset or readDataOfLength.
  return create(filePath, *fileLength, nullptr, std::move(connection));
}

std::shared_ptr<HTTPFileResponse> HTTPFileResponse::create(
    const std::string& filePath, uint64_t fileLength, std::shared_ptr<platform::FileHandle> file,
    std::weak_ptr<HTTPConnection> connection) {
  // Gives make_shared a public constructor, since the class's own is protected.
  struct Made final : HTTPFileResponse {
    Made(const std::string& path, uint64_t length, std::weak_ptr<HTTPConnection> owner)
        : HTTPFileResponse(path, length, std::move(owner)) {}
  };
  auto response = std::make_shared<Made>(filePath, fileLength, std::move(connection));
  response->file_ = std::move(file);
  return response;
}

HTTPFileResponse::HTTPFileResponse(std::string filePath, uint64_t fileLength,
                                   std::weak_ptr<HTTPConnection> connection)
    : connection_(std::move(connection)), filePath_(std::move(filePath)), fileLength_(fileLength) {}

HTTPFileResponse::~HTTPFileResponse() = default;

// A connection that no longer exists is simply not told. Setting aborted_ makes openFileIfNeeded
// refuse from then on, even when a handle is already open.
void HTTPFileResponse::abort() {
  if (const auto connection = connection_.lock()) connection->responseDidAbort(this);
  aborted_ = true;
}

bool HTTPFileResponse::openFileIfNeeded() {
  if (aborted_) return false;
  if (file_) return true;
  file_ = platform::FileHandle::openForReading(filePath_);
  if (!file_) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@[%p]: Unable to open file. filePath: %@",
             kFileResponseLogName, static_cast<const void*>(this), filePath_);
    abort();
    return false;
  }
  return true;
}

void HTTPFileResponse::setOffset(uint64_t offset) {
  // No seek takes place here, but opening now lets a missing file abort before the first read. The
  // offset is left alone on failure.
  if (!openFileIfNeeded()) return;
  fileOffset_ = offset;
}

HTTPResponse::Data HTTPFileResponse::readDataOfLength(size_t length) {
  if (!openFileIfNeeded()) return nullptr;
  const uint64_t left = fileLength_ - fileOffset_;
  // The last piece is cut to what is left: at offset 900 of 1000, a request for 512 reads 100.
  const auto toRead = static_cast<size_t>(std::min<uint64_t>(length, left));
  // Each piece goes to the socket as it is, so it is read into a buffer of its own.
  auto buffer = std::make_shared<Bytes>(toRead);
  int error = 0;
  const auto result = file_->readAt(*buffer, fileOffset_, &error);
  if (!result) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@: Error(%i) reading file(%@)",
             kFileResponseLogName, error, filePath_);
    abort();
    return nullptr;
  }
  // Zero bytes count as a failure, not as the normal end, so callers need to check isDone() before
  // asking for more.
  if (*result == 0) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@: Read EOF on file(%@)",
             kFileResponseLogName, filePath_);
    abort();
    return nullptr;
  }
  // A read may return less than asked. Trimming the buffer keeps its unused zero bytes out of the
  // body, and the offset advances by the same count, so the next call continues right after it.
  buffer->resize(*result);
  fileOffset_ += *result;
  return buffer;
}
