/*
 * Hands the request to the base operation and keeps the log message beside it, so that log() can
 * still return the events while the base works.
 */
#include "SetupLib/Source/LogUploadAsyncOperation.h"

std::shared_ptr<LogUploadAsyncOperation> LogUploadAsyncOperation::create(
    std::shared_ptr<NetworkRequest> request, plxl::PLXLKestrelboxExtension log) {
  return make<LogUploadAsyncOperation>(std::move(request), std::move(log));
}

LogUploadAsyncOperation::LogUploadAsyncOperation(Key key, std::shared_ptr<NetworkRequest> request,
                                                 plxl::PLXLKestrelboxExtension log)
    : NetworkRequestAsyncOperation(key, std::move(request)), log_(std::move(log)) {}
