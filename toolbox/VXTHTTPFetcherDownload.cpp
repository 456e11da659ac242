/*
 * Collects a response body in memory or, when a download path is set, in a temporary file.
 * openDownloadFileLocked makes the choice by creating downloadFile_, the append and cached-body
 * methods follow it, and moveDownloadIntoPlaceLocked puts the finished file at downloadPath_.
 * downloadedLength_ is updated on both routes. Methods ending in Locked expect mutex_ to be held.
 */
#include <atomic>
#include <filesystem>

#include "platform/core/Assert.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/Format.h"
#include "toolbox/VXTHTTPFetcher.h"

using platform::Error;

namespace {

// Shared by all fetchers, whose separate mutexes do not guard it against each other, so it is
// atomic. The first file's prefix is vxthttpfetcher_1_.
std::atomic<unsigned> downloadFileCounter{0};

}  // namespace

// Without a download path the body stays in memory.
bool VXTHTTPFetcher::openDownloadFileLocked(std::optional<Error>* error) {
  if (!downloadPath_) return true;
  downloadFile_ = platform::TemporaryFile::create(
      platform::format("vxthttpfetcher_%u_", ++downloadFileCounter), error);
  return downloadFile_ != nullptr;
}

std::optional<Error> VXTHTTPFetcher::appendReceivedDataLocked(std::span<const uint8_t> data) {
  if (downloadFile_) {
    auto failure = downloadFile_->write(data);
    downloadedLength_ = downloadFile_->offset();
    return failure;
  }
  // Created with the first chunk, so downloadedData stays nullopt when no chunk arrives.
  if (!downloadedData_) downloadedData_ = Data();
  downloadedData_->insert(downloadedData_->end(), data.begin(), data.end());
  downloadedLength_ = downloadedData_->size();
  return std::nullopt;
}

// False when the cached body could not be written to the download file.
bool VXTHTTPFetcher::storeCachedBodyLocked(const Data& body) {
  if (!downloadFile_) {
    downloadedData_ = body;
    downloadedLength_ = body.size();
    return true;
  }
  // Truncating drops what was received earlier. Each call yields an error on failure, and a failed
  // truncate skips the write.
  const bool failed = downloadFile_->truncate() || downloadFile_->write(body);
  downloadedLength_ = downloadFile_->offset();
  return !failed;
}

std::optional<Error> VXTHTTPFetcher::moveDownloadIntoPlaceLocked() {
  if (!downloadPath_ || !downloadFile_) return std::nullopt;
  downloadFile_->close();
  // Never remove the target first: it keeps its old content until the new is in place.
  if (const auto failure = platform::replaceFile(downloadFile_->path(), *downloadPath_))
    return *failure;
  // Reached only once the replacement has worked. After a failure downloadFile_ stays set, so
  // deleteTemporaryDownloadFileLocked can still remove the file.
  downloadFile_.reset();
  return std::nullopt;
}

void VXTHTTPFetcher::deleteTemporaryDownloadFileLocked() {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  if (!downloadFile_) return;
  // Passing an error code keeps a failed removal from throwing.
  std::error_code ignored;
  std::filesystem::remove(downloadFile_->path(), ignored);
  downloadFile_.reset();
}

std::optional<VXTHTTPFetcher::Data> VXTHTTPFetcher::downloadedData() const {
  std::lock_guard lock(mutex_);
  return downloadedData_;
}

uint64_t VXTHTTPFetcher::downloadedLength() const {
  std::lock_guard lock(mutex_);
  return downloadedLength_;
}

std::optional<std::string> VXTHTTPFetcher::downloadPath() const {
  std::lock_guard lock(mutex_);
  return downloadPath_;
}

void VXTHTTPFetcher::setDownloadPath(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  downloadPath_ = std::move(path);
}

std::optional<std::string> VXTHTTPFetcher::temporaryDownloadPath() const {
  std::lock_guard lock(mutex_);
  if (!downloadFile_) return std::nullopt;
  return downloadFile_->path();
}
