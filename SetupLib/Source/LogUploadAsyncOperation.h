#pragma once

#include <memory>

#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "analytics.pb.h"

// An upload of analytics events as an operation, with the retries of its base.
class LogUploadAsyncOperation : public NetworkRequestAsyncOperation {
 public:
  LogUploadAsyncOperation(Key, std::shared_ptr<NetworkRequest> request,
                          plxl::PLXLKestrelboxExtension log);
  static std::shared_ptr<LogUploadAsyncOperation> create(std::shared_ptr<NetworkRequest> request,
                                                         plxl::PLXLKestrelboxExtension log);

  const plxl::PLXLKestrelboxExtension& log() const { return log_; }

 private:
  plxl::PLXLKestrelboxExtension log_;
};
