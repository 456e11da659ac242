#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ThirdParty/HTTPServer/Core/HTTPResponse.h"

namespace platform {
class FileHandle;
}

class HTTPConnection;

// A regular file read synchronously on the connection's queue, opened when first needed. A
// failure (file gone, unreadable, not a regular file any more) is logged and aborts the response,
// which closes the connection once what is queued has been written.
class HTTPFileResponse : public HTTPResponse {
 public:
  // None (and a warning) for an empty path or anything but a regular file.
  static std::shared_ptr<HTTPFileResponse> create(const std::string& filePath,
                                                  std::weak_ptr<HTTPConnection> connection);
  // For a file whose length is known, perhaps already open (reads name their offsets, so the
  // handle may be shared); without a handle the file opens when first needed.
  static std::shared_ptr<HTTPFileResponse> create(const std::string& filePath, uint64_t fileLength,
                                                  std::shared_ptr<platform::FileHandle> file,
                                                  std::weak_ptr<HTTPConnection> connection);
  ~HTTPFileResponse() override;

  uint64_t contentLength() override { return fileLength_; }
  uint64_t offset() override { return fileOffset_; }
  void setOffset(uint64_t offset) override;
  Data readDataOfLength(size_t length) override;
  bool isDone() override { return fileOffset_ == fileLength_; }

  const std::string& filePath() const { return filePath_; }
  // Tells the connection, then stays aborted.
  void abort();

 protected:
  HTTPFileResponse(std::string filePath, uint64_t fileLength,
                   std::weak_ptr<HTTPConnection> connection);

 private:
  bool openFileIfNeeded();

  std::weak_ptr<HTTPConnection> connection_;
  std::string filePath_;
  uint64_t fileLength_;
  uint64_t fileOffset_ = 0;
  bool aborted_ = false;
  std::shared_ptr<platform::FileHandle> file_;
};
