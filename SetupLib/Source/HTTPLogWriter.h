#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "SetupLib/Source/AbstractLogWriter.h"
#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "SetupLib/Source/UploadLogNetworkRequest.h"
#include "ThirdParty/Reachability/Reachability.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/net/RoutingSource.h"

// Uploads the analytics log's events to the logging service in batches of at most 100, one
// upload at a time, 7.5 to 22.5 s after the last one ended. A batch leaves the log only when
// its upload succeeded; while the service's host can't be reached nothing is sent.
class HTTPLogWriter : public AbstractLogWriter,
                      public NetworkRequestDelegate,
                      public std::enable_shared_from_this<HTTPLogWriter> {
 public:
  static constexpr std::size_t kBatchSize = 100;
  static constexpr double kBaseFlushInterval = 15.0;
  static constexpr const char* kLogPath = "/plix/kestrelbox/log";
  // The info-dictionary key of the logging service's scheme and host, and its value without it.
  static constexpr const char* kLogHostInfoKey = "AnalyticsLogHost";
  static constexpr const char* kDefaultLogHost = "https://log.veltra.com";

  // The logging service's host from the main bundle's info dictionary, with kLogPath.
  static platform::Url defaultServerURL();

  // Arms the first flush. routingSource: the kernel's when null.
  static std::shared_ptr<HTTPLogWriter> create(
      platform::Url serverURL, std::string userAgent, std::shared_ptr<AnalyticsLog> analyticsLog,
      std::shared_ptr<platform::RoutingSource> routingSource = nullptr);

  // Main thread only. Collects the next batch off the main thread and uploads it; does nothing
  // while a batch is being collected or uploaded, whose end arms the next flush.
  void flush() override;
  void scheduleLogFlush();
  bool hasInternetConnection() const;
  void uploadLog(const plxl::PLXLKestrelboxExtension& log);

  const platform::Url& serverURL() const { return serverURL_; }
  const std::string& userAgent() const { return userAgent_; }
  // The batch being uploaded, or kept after a failed upload. Main thread only.
  const std::vector<plxl::PLXLEvent>& uploadEvents() const { return uploadEvents_; }
  const std::shared_ptr<UploadLogNetworkRequest>& logNetworkRequest() const {
    return logNetworkRequest_;
  }

  void networkRequestDidComplete(NetworkRequest& request) override;
  void networkRequest(NetworkRequest& request, const platform::Error& error) override;
  void networkRequestWasCancelled(NetworkRequest& request) override;

  HTTPLogWriter(platform::PassKey<HTTPLogWriter>, platform::Url serverURL, std::string userAgent,
                std::shared_ptr<AnalyticsLog> analyticsLog,
                std::shared_ptr<Reachability> reachability);

 private:
  void finishCollecting(std::vector<plxl::PLXLEvent> batch, bool reachable);
  void uploadEnded();

  const platform::Url serverURL_;
  const std::string userAgent_;
  const std::shared_ptr<Reachability> reachability_;
  std::vector<plxl::PLXLEvent> uploadEvents_;
  std::shared_ptr<UploadLogNetworkRequest> logNetworkRequest_;
  bool collecting_ = false;
  platform::TaskHandle pendingFlush_;
};
