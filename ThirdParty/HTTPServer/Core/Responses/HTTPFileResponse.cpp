#include "ThirdParty/HTTPServer/Core/Responses/HTTPFileResponse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "internal/HTTPLog.h"

namespace {
constexpr const char* kFileName = "HTTPFileResponse";
}  // namespace

std::shared_ptr<HTTPFileResponse> HTTPFileResponse::create(
    const std::string& filePath, std::weak_ptr<HTTPConnection> connection) {
  if (filePath.empty()) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, "%@: Init failed - Nil filePath", kFileName);
    return nullptr;
  }
  struct stat info {};
  if (::stat(filePath.c_str(), &info) != 0) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
            "%@: Init failed - Unable to get file attributes. filePath: %@", kFileName, filePath);
    return nullptr;
  }
  struct Made final : HTTPFileResponse {
    Made(const std::string& path, uint64_t length, std::weak_ptr<HTTPConnection> owner)
        : HTTPFileResponse(path, length, std::move(owner)) {}
  };
  return std::make_shared<Made>(filePath, static_cast<uint64_t>(info.st_size),
                                std::move(connection));
}

HTTPFileResponse::HTTPFileResponse(std::string filePath, uint64_t fileLength,
                                   std::weak_ptr<HTTPConnection> connection)
    : connection_(std::move(connection)), filePath_(std::move(filePath)), fileLength_(fileLength) {}

HTTPFileResponse::~HTTPFileResponse() {
  if (fileFD_ >= 0) ::close(fileFD_);
}

void HTTPFileResponse::abort() {
  if (const auto connection = connection_.lock()) connection->responseDidAbort(this);
  aborted_ = true;
}

bool HTTPFileResponse::openFileIfNeeded() {
  if (aborted_) return false;
  if (fileFD_ >= 0) return true;
  fileFD_ = ::open(filePath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fileFD_ < 0) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@[%p]: Unable to open file. filePath: %@",
            kFileName, static_cast<const void*>(this), filePath_);
    abort();
    return false;
  }
  return true;
}

void HTTPFileResponse::setOffset(uint64_t offset) {
  if (!openFileIfNeeded()) return;
  fileOffset_ = offset;
  if (::lseek(fileFD_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@[%p]: lseek failed - errno(%i) filePath(%@)",
            kFileName, static_cast<const void*>(this), errno, filePath_);
    abort();
  }
}

HTTPResponse::Data HTTPFileResponse::readDataOfLength(size_t length) {
  if (!openFileIfNeeded()) return nullptr;
  const uint64_t left = fileLength_ - fileOffset_;
  const auto toRead = static_cast<size_t>(std::min<uint64_t>(length, left));
  // Each piece goes to the socket as it is, so it is read into a buffer of its own.
  auto buffer = std::make_shared<Bytes>(toRead);
  const ssize_t result = ::read(fileFD_, buffer->data(), toRead);
  if (result < 0) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@: Error(%i) reading file(%@)", kFileName,
            errno, filePath_);
    abort();
    return nullptr;
  }
  if (result == 0) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@: Read EOF on file(%@)", kFileName,
            filePath_);
    abort();
    return nullptr;
  }
  buffer->resize(static_cast<size_t>(result));
  fileOffset_ += static_cast<uint64_t>(result);
  return buffer;
}
