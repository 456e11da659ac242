#pragma once

#include <cstdint>
#include <memory>

#include "App/Classes/App/SetupHotspotDetector.h"
#include "SetupLib/Source/AsyncOperation.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Waits until the phone is on a Wi-Fi network whose SSID can be read; polls every 0.5 s and
// gives up at the twentieth poll with set-up error 8. Main thread only.
class WaitForSSIDOperation : public AsyncOperation {
 public:
  static constexpr double kPollInterval = 0.5;
  static constexpr std::uint32_t kMaxPolls = 20;

  static std::shared_ptr<WaitForSSIDOperation> create(
      std::shared_ptr<const SetupHotspotDetector> wifi);
  WaitForSSIDOperation(platform::PassKey<WaitForSSIDOperation>,
                       std::shared_ptr<const SetupHotspotDetector> wifi);
  ~WaitForSSIDOperation() override;

  void start() override;
  void cancel() override;

  std::uint32_t pollCount() const { return pollCount_; }

 private:
  void poll(platform::Timer& timer);
  void stopTimer();

  std::shared_ptr<const SetupHotspotDetector> wifi_;
  std::shared_ptr<platform::Timer> pollTimer_;
  std::uint32_t pollCount_ = 0;
};
