#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ThirdParty/HTTPServer/Core/HTTPResponse.h"

namespace platform {
class FileHandle;
}

class HTTPConnection;
namespace platform {
class DispatchQueue;
}

// A file read on a queue of its own, so that disk reads never hold up the connection: a read
// that has nothing ready starts one and answers null; the connection is told
// responseHasAvailableData() once the piece is there. Failures are logged and abort.
class HTTPAsyncFileResponse : public HTTPResponse,
                              public std::enable_shared_from_this<HTTPAsyncFileResponse> {
 public:
  // None (and a warning) for an empty path or anything but a regular file.
  static std::shared_ptr<HTTPAsyncFileResponse> create(const std::string& filePath,
                                                       std::weak_ptr<HTTPConnection> connection);
  ~HTTPAsyncFileResponse() override;

  uint64_t contentLength() override { return fileLength_; }
  uint64_t offset() override { return fileOffset_; }
  void setOffset(uint64_t offset) override;
  Data readDataOfLength(size_t length) override;
  bool isDone() override;
  void connectionDidClose() override;
  bool isAsynchronous() const { return true; }

  const std::string& filePath() const { return filePath_; }
  void abort();

 protected:
  HTTPAsyncFileResponse(std::string filePath, uint64_t fileLength,
                        std::weak_ptr<HTTPConnection> connection);
  // Creation checks shared with subclasses: the file's length, or none after a warning.
  static std::optional<uint64_t> fileLengthForCreation(const std::string& filePath,
                                                       const char* className);

  // On the read queue, after bytes were added to the buffer: hands them to the connection.
  virtual void processReadBuffer();
  // On the read queue: makes data the piece the connection reads next and tells it.
  void handOver(Bytes data);
  // On the read queue: a piece waits for the connection.
  bool hasDataReady() const { return data_ && !data_->empty(); }
  // Runs work on the read queue, where the read state below lives, and waits for it.
  void syncOnReadQueue(const std::function<void()>& work);

  // Read-queue state.
  Bytes readBuffer_;
  size_t readBufferOffset_ = 0;  // bytes held in readBuffer_
  uint64_t readOffset_ = 0;      // bytes read from the file
  uint64_t fileLength_;

 private:
  bool openFileIfNeeded();
  void doRead();
  void abortOnReadQueue();

  std::weak_ptr<HTTPConnection> connection_;
  std::string filePath_;
  uint64_t fileOffset_ = 0;  // bytes handed to the connection
  bool aborted_ = false;
  bool closed_ = false;
  bool readPending_ = false;
  Data data_;
  std::shared_ptr<platform::FileHandle> file_;
  size_t readRequestLength_ = 0;
  std::shared_ptr<platform::DispatchQueue> readQueue_;
};
