#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "SetupLib/Source/AsyncOperation.h"
#include "analytics.pb.h"

// An operation that times itself and can describe itself as analytics events.
class ProfiledAsyncOperation : public AsyncOperation {
 public:
  void start() override;
  void cancel() override;

  // Seconds since 1970 at start.
  double startTime() const { return startTime_; }
  // Seconds from start to finishing or cancelling.
  double duration() const { return duration_; }

  // The events that describe this operation in the caller's context; none by default.
  virtual std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const;

 protected:
  void didFinishWithError(const std::optional<platform::Error>& error) override;

 private:
  void measureDuration();

  double startTime_ = 0;
  double duration_ = 0;
};
