#include "SetupLib/Source/LogUploadAsyncOperation.h"

std::shared_ptr<LogUploadAsyncOperation> LogUploadAsyncOperation::create(
    std::shared_ptr<NetworkRequest> request, plxl::PLXLKestrelboxExtension log) {
  return make<LogUploadAsyncOperation>(std::move(request), std::move(log));
}

LogUploadAsyncOperation::LogUploadAsyncOperation(std::shared_ptr<NetworkRequest> request,
                                                 plxl::PLXLKestrelboxExtension log)
    : NetworkRequestAsyncOperation(std::move(request)), log_(std::move(log)) {}
