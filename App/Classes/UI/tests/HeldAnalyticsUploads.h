#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "App/Classes/App/AppDelegate.h"
#include "SetupLib/Source/HTTPLogWriter.h"
#include "platform/core/RunLoop.h"

namespace apptestsupport {

// An event type no screen of the app logs.
inline constexpr std::int32_t kFillerEventType = 1;

// The app's uploader never delivers in these tests (its service is unreachable or refuses), so
// it keeps the batch it took and takes nothing more. Handing it a full batch of fillers at once
// leaves every event that a test logs in the log, however long the test waits for its upload
// timer to come round. The log is as it was.
inline ::testing::AssertionResult holdAnalyticsUploads(const AppDelegate& app) {
  const auto& log = app.analyticsLog();
  const auto& writer = app.analyticsLogWriter();
  if (!writer) return ::testing::AssertionSuccess();
  if (!log->analyticEvents().empty())
    return ::testing::AssertionFailure() << "the log holds events before the fillers";
  for (std::size_t i = 0; i < HTTPLogWriter::kBatchSize; ++i)
    log->addLoggingEventWithType(kFillerEventType, 0, std::nullopt, std::nullopt, std::nullopt);
  writer->flush();
  // The batch is collected off the main thread and handed back to it.
  if (!platform::RunLoop::main().runUntil(
          [&] { return writer->uploadEvents().size() == HTTPLogWriter::kBatchSize; }, 20)) {
    return ::testing::AssertionFailure() << "the uploader took no batch";
  }
  if (!log->analyticEvents().empty())
    return ::testing::AssertionFailure() << "fillers were left in the log";
  return ::testing::AssertionSuccess();
}

}  // namespace apptestsupport
