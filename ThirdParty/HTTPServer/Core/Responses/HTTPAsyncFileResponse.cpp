/*
 * Streams a file to a connection through one-piece hand-overs. readDataOfLength either takes the
 * waiting piece or queues doRead, which fills the buffer and lets processReadBuffer choose what
 * goes to handOver; the connection is then notified and asks again. Reads run on a serial queue,
 * and setOffset, readDataOfLength, isDone and connectionDidClose enter it synchronously, so they
 * wait for a read under way. readOffset_ counts what came from the file, while fileOffset_ counts
 * what the connection took.
 */
#include "ThirdParty/HTTPServer/Core/Responses/HTTPAsyncFileResponse.h"

#include <limits>
#include <span>

#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "internal/HTTPDocumentRoot.h"
#include "internal/HTTPLog.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/FileHandle.h"

namespace {
constexpr const char* kAsyncFileResponseLogName = "HTTPAsyncFileResponse";
}  // namespace

std::optional<uint64_t> HTTPAsyncFileResponse::fileLengthForCreation(const std::string& filePath,
                                                                     const char* className) {
  if (filePath.empty()) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, "%@: Init failed - Nil filePath", className);
    return std::nullopt;
  }
  const auto length = HTTPDocumentRoot::regularFileLength(filePath);
  if (!length) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
             "%@: Init failed - Unable to get file attributes. filePath: %@", className, filePath);
    return std::nullopt;
  }
  return length;
}

std::shared_ptr<HTTPAsyncFileResponse> HTTPAsyncFileResponse::create(
    const std::string& filePath, std::weak_ptr<HTTPConnection> connection) {
  const auto length = fileLengthForCreation(filePath, kAsyncFileResponseLogName);
  if (!length) return nullptr;
  // make_shared needs a public constructor, and the class's own is protected; this local type
  // supplies one.
  struct Made final : HTTPAsyncFileResponse {
    Made(const std::string& path, uint64_t fileLength, std::weak_ptr<HTTPConnection> owner)
        : HTTPAsyncFileResponse(path, fileLength, std::move(owner)) {}
  };
  return std::make_shared<Made>(filePath, *length, std::move(connection));
}

HTTPAsyncFileResponse::HTTPAsyncFileResponse(std::string filePath, uint64_t fileLength,
                                             std::weak_ptr<HTTPConnection> connection)
    : fileLength_(fileLength),
      connection_(std::move(connection)),
      filePath_(std::move(filePath)),
      readQueue_(platform::DispatchQueue::createSerial("HTTPAsyncFileResponse")) {}

HTTPAsyncFileResponse::~HTTPAsyncFileResponse() = default;

// The connection is held weakly, so it may be gone by now; the response is marked aborted either
// way.
void HTTPAsyncFileResponse::abort() {
  if (const auto connection = connection_.lock()) connection->responseDidAbort(this);
  aborted_ = true;
}

void HTTPAsyncFileResponse::abortOnReadQueue() {
  readPending_ = false;
  abort();
}

// A closed or aborted response never opens its file again. A failed open aborts, so later calls
// stop at the first check instead of trying again.
bool HTTPAsyncFileResponse::openFileIfNeeded() {
  if (aborted_ || closed_) return false;
  if (file_) return true;
  file_ = platform::FileHandle::openForReading(filePath_);
  if (!file_) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@: Unable to open file. filePath: %@",
             kAsyncFileResponseLogName, filePath_);
    abort();
    return false;
  }
  return true;
}

// Buffered bytes and a waiting piece belong to the old position, so both are dropped. If the file
// can't be opened, the offsets stay as they were.
void HTTPAsyncFileResponse::setOffset(uint64_t offset) {
  readQueue_->sync([&] {
    if (!openFileIfNeeded()) return;
    fileOffset_ = offset;
    readOffset_ = offset;
    readBufferOffset_ = 0;
    data_.reset();
  });
}

HTTPResponse::Data HTTPAsyncFileResponse::readDataOfLength(size_t length) {
  Data result;
  readQueue_->sync([&] {
    // A piece is handed out whole, whatever length says; length only limits the next file read. An
    // empty piece counts as nothing ready and falls through to a new read.
    if (data_ && !data_->empty()) {
      fileOffset_ += data_->size();
      result = std::move(data_);
      data_.reset();
      return;
    }
    // Nothing left in the file or the buffer; a read already under way reports when done.
    if ((readOffset_ >= fileLength_ && readBufferOffset_ == 0) || readPending_) return;
    if (!openFileIfNeeded()) return;
    readRequestLength_ = length;
    readPending_ = true;
    // The weak pointer means a queued read doesn't keep the response alive; if it is gone by then,
    // the read does nothing.
    readQueue_->async([weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->doRead();
    });
  });
  return result;
}

bool HTTPAsyncFileResponse::isDone() {
  bool done = false;
  // Compares bytes taken, not bytes read: with the whole file read but the last piece still
  // waiting, this is false.
  readQueue_->sync([&] { done = fileOffset_ == fileLength_; });
  return done;
}

void HTTPAsyncFileResponse::doRead() {
  // The connection may have closed between queueing and running this, and file_ is then null.
  if (closed_ || aborted_) return;
  const uint64_t left = fileLength_ - readOffset_;
  const size_t toRead = static_cast<size_t>(
      std::min<uint64_t>({readRequestLength_, left, std::numeric_limits<uint32_t>::max()}));
  if (toRead > 0) {
    // New bytes go behind those a subclass held back from the last read. With 3 bytes held and 100
    // to read, the buffer needs 103; it never shrinks here.
    if (readBuffer_.size() < readBufferOffset_ + toRead)
      readBuffer_.resize(readBufferOffset_ + toRead);
    int error = 0;
    const auto result = file_->readAt(std::span(readBuffer_).subspan(readBufferOffset_, toRead),
                                      readOffset_, &error);
    if (!result) {
      HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@: Error(%i) reading file(%@)",
               kAsyncFileResponseLogName, error, filePath_);
      return abortOnReadQueue();
    }
    // Bytes were still expected from the length taken at creation, so an early end of file is a
    // failure.
    if (*result == 0) {
      HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogError, "%@: Read EOF on file(%@)",
               kAsyncFileResponseLogName, filePath_);
      return abortOnReadQueue();
    }
    readOffset_ += *result;
    readBufferOffset_ += *result;
  }
  // Cleared before the notice goes out, so that the request it prompts can start the next read.
  readPending_ = false;
  processReadBuffer();
}

// Passes on everything read. Overrides may keep a tail, and must then leave its size in
// readBufferOffset_.
void HTTPAsyncFileResponse::processReadBuffer() {
  handOver(
      Bytes(readBuffer_.begin(), readBuffer_.begin() + static_cast<ptrdiff_t>(readBufferOffset_)));
  readBufferOffset_ = 0;
}

void HTTPAsyncFileResponse::handOver(Bytes data) {
  data_ = std::make_shared<const Bytes>(std::move(data));
  if (const auto connection = connection_.lock()) connection->responseHasAvailableData(this);
}

void HTTPAsyncFileResponse::syncOnReadQueue(const std::function<void()>& work) {
  readQueue_->sync(work);
}

void HTTPAsyncFileResponse::connectionDidClose() {
  // Waiting for the queue means file_ is not released in the middle of a read; a read queued later
  // sees closed_ and returns.
  readQueue_->sync([&] {
    connection_.reset();
    closed_ = true;
    file_.reset();
  });
}
