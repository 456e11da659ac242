/*
 * Uploads analytics events in batches, in a cycle that re-arms itself. A timer calls flush, which
 * collects events on a background queue; finishCollecting, back on the main queue, either uploads
 * them or sets the next timer, and the request's callbacks set it once an upload ends.
 * uploadEvents_ holds the batch until an upload completes. At most one collection or upload runs
 * at a time, guarded by collecting_ and logNetworkRequest_.
 */
#include "SetupLib/Source/HTTPLogWriter.h"

#include <cstdint>
#include <limits>

#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Random.h"

platform::Url HTTPLogWriter::defaultServerURL() {
  const auto host = platform::Bundle::main().infoString(kLogHostInfoKey).value_or(kDefaultLogHost);
  // Host and path are joined as plain text, so the setting must hold everything that comes before
  // the path.
  const auto url = platform::Url::parse(host + kLogPath);
  PLATFORM_ASSERT(url.has_value(), "The logging host setting is no URL");
  return *url;
}

std::shared_ptr<HTTPLogWriter> HTTPLogWriter::create(
    platform::Url serverURL, std::string userAgent, std::shared_ptr<AnalyticsLog> analyticsLog,
    std::shared_ptr<platform::RoutingSource> routingSource) {
  // Must come before serverURL is moved into the writer below.
  auto reachability =
      Reachability::reachabilityWithHostName(serverURL.host(), std::move(routingSource));
  auto writer = std::make_shared<HTTPLogWriter>(platform::PassKey<HTTPLogWriter>(),
                                                std::move(serverURL), std::move(userAgent),
                                                std::move(analyticsLog), std::move(reachability));
  // Not done in the constructor, because weak_from_this is still empty there and the timer would
  // never reach the writer.
  writer->scheduleLogFlush();
  return writer;
}

HTTPLogWriter::HTTPLogWriter(platform::PassKey<HTTPLogWriter>, platform::Url serverURL,
                             std::string userAgent, std::shared_ptr<AnalyticsLog> analyticsLog,
                             std::shared_ptr<Reachability> reachability)
    : AbstractLogWriter(std::move(analyticsLog)),
      serverURL_(std::move(serverURL)),
      userAgent_(std::move(userAgent)),
      reachability_(std::move(reachability)) {}

void HTTPLogWriter::scheduleLogFlush() {
  // r lies between 0 and 1, so the delay is 0.5 to 1.5 times the base interval; r = 0.25 gives
  // 0.75 times.
  const double r =
      double(platform::Random::uniformInt(std::uint64_t{0}, std::uint64_t{UINT32_MAX})) /
      double(UINT32_MAX);
  // The weak pointer lets the writer be destroyed while a timer is pending.
  pendingFlush_ = platform::RunLoop::main().postAfter(kBaseFlushInterval * (0.5 + r),
                                                      [weak = weak_from_this()] {
                                                        if (const auto self = weak.lock())
                                                          self->flush();
                                                      });
}

void HTTPLogWriter::flush() {
  PLATFORM_ASSERT_MAIN_THREAD("-[HTTPLogwriter flush] must be invoked from the main thread");
  // A direct call replaces the pending timer. The early return below sets no new one, since the
  // cycle under way does so when it ends.
  pendingFlush_.cancel();
  // A second upload beside the one in flight could deliver its events twice.
  if (collecting_ || logNetworkRequest_) return;
  collecting_ = true;
  // The strong reference keeps the writer alive until the events taken from the log are back in
  // uploadEvents_. The batch starts with what an earlier, unfinished upload left.
  platform::DispatchQueue::global()->async([self = shared_from_this(),
                                            batch = std::move(uploadEvents_)]() mutable {
    self->analyticsLog()->moveEventsInto(batch, kBatchSize);
    const bool reachable = !batch.empty() && self->hasInternetConnection();
    platform::DispatchQueue::main()->async([self, batch = std::move(batch), reachable]() mutable {
      self->finishCollecting(std::move(batch), reachable);
    });
  });
  // A moved-from vector has no guaranteed content. The collected batch cannot be wiped here, as it
  // returns through the main queue, which is busy with this method.
  uploadEvents_.clear();
}

void HTTPLogWriter::finishCollecting(std::vector<plxl::PLXLEvent> batch, bool reachable) {
  collecting_ = false;
  // Kept even when the host is unreachable, so the next flush starts with these events.
  uploadEvents_ = std::move(batch);
  if (!uploadEvents_.empty() && reachable)
    uploadLog(extensionWithEvents(uploadEvents_));
  else
    scheduleLogFlush();
}

bool HTTPLogWriter::hasInternetConnection() const {
  return reachability_ && reachability_->currentReachabilityStatus() != NotReachable;
}

void HTTPLogWriter::uploadLog(const plxl::PLXLKestrelboxExtension& log) {
  logNetworkRequest_ = std::make_shared<UploadLogNetworkRequest>(serverURL_, userAgent_, log);
  // Set before execute so that no outcome is missed, and weak because the writer owns the request.
  logNetworkRequest_->setDelegate(weak_from_this());
  logNetworkRequest_->execute();
}

void HTTPLogWriter::networkRequestDidComplete(NetworkRequest&) {
  // Only a completed upload discards the batch; after an error or a cancellation it stays.
  uploadEvents_.clear();
  uploadEnded();
}

void HTTPLogWriter::networkRequest(NetworkRequest&, const platform::Error&) {
  // The batch stays and goes again with the next flush.
  uploadEnded();
}

void HTTPLogWriter::networkRequestWasCancelled(NetworkRequest&) {
  uploadEnded();
}

void HTTPLogWriter::uploadEnded() {
  // While the request is set, flush returns at once, so it must be gone before the next timer
  // fires.
  logNetworkRequest_.reset();
  scheduleLogFlush();
}
