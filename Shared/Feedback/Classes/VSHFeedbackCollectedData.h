#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHCrashReportData.h"
#include "feedback_ios_client.pb.h"
#include "feedback_mobile_common.pb.h"
#include "platform/core/Json.h"
#include "platform/gfx/Image.h"

// One feedback report being assembled: the user's description, the app's identity, device and
// battery facts, an optional screenshot and system log, product-specific entries and an
// optional crash report. Copies are independent (the screenshot and crash report are shared).
// Main thread.
class VSHFeedbackCollectedData {
 public:
  static constexpr std::int32_t kReportTypeCrash = 0;
  static constexpr std::int32_t kReportTypeUserInitiated = 1;
  static constexpr const char* kScreenshotMimeType = "image/jpeg";
  static constexpr float kScreenshotJpegQuality = 0.7f;

  // A report of the current state, user-initiated.
  static std::shared_ptr<VSHFeedbackCollectedData> collectedData();
  // A report for the crash report (crash tag), or of the current state without one.
  static std::shared_ptr<VSHFeedbackCollectedData> collectedDataWithCrashReport(
      std::shared_ptr<VSHCrashReportData> crashReport);

  // Collects the app's identity from the shared feedback service's bundle and the device's
  // facts now.
  explicit VSHFeedbackCollectedData(std::string categoryTag,
                                    std::shared_ptr<VSHCrashReportData> crashReport = nullptr);
  VSHFeedbackCollectedData(const VSHFeedbackCollectedData&) = default;
  VSHFeedbackCollectedData& operator=(const VSHFeedbackCollectedData&) = default;
  std::shared_ptr<VSHFeedbackCollectedData> copy() const;

  // Seconds since 1970.
  double timestamp() const { return timestamp_; }
  const std::string& appName() const { return appName_; }
  const std::string& bundleVersion() const { return bundleVersion_; }
  const std::string& executableFileName() const { return executableFileName_; }
  const std::string& bundleIdentifier() const { return bundleIdentifier_; }
  const std::string& osVersion() const { return osVersion_; }
  const std::optional<std::string>& logContents() const { return logContents_; }
  void setLogContents(std::optional<std::string> text) { logContents_ = std::move(text); }
  // 0 to 1, -1 when unknown.
  float batteryLevel() const { return batteryLevel_; }
  void setBatteryLevel(float level) { batteryLevel_ = level; }
  // 0 unknown, 1 unplugged, 2 charging, 3 full.
  std::int32_t batteryState() const { return batteryState_; }
  void setBatteryState(std::int32_t state) { batteryState_ = state; }
  const std::shared_ptr<const platform::Image>& screenshot() const { return screenshot_; }
  void setScreenshot(std::shared_ptr<const platform::Image> image) {
    screenshot_ = std::move(image);
  }
  const std::optional<std::string>& userFeedback() const { return userFeedback_; }
  void setUserFeedback(std::optional<std::string> text) { userFeedback_ = std::move(text); }
  const std::optional<std::string>& obfuscatedZirkId() const { return obfuscatedZirkId_; }
  void setObfuscatedZirkId(std::optional<std::string> id) { obfuscatedZirkId_ = std::move(id); }
  const std::string& categoryTag() const { return categoryTag_; }
  void setCategoryTag(std::string tag) { categoryTag_ = std::move(tag); }
  const std::optional<std::string>& userEmail() const { return userEmail_; }
  void setUserEmail(std::optional<std::string> email) { userEmail_ = std::move(email); }
  std::uint32_t batteryUsagePercent() const { return batteryUsagePercent_; }
  void setBatteryUsagePercent(std::uint32_t percent) { batteryUsagePercent_ = percent; }
  // Seconds.
  double batteryUsageDuration() const { return batteryUsageDuration_; }
  void setBatteryUsageDuration(double seconds) { batteryUsageDuration_ = seconds; }

  const std::shared_ptr<VSHCrashReportData>& crashReport() const { return crashReport_; }
  // Stores it and takes the timestamp, log and version from it (or from now and the bundle).
  void setCrashReport(std::shared_ptr<VSHCrashReportData> crashReport);

  // 0 with a crash report, 1 without.
  std::int32_t reportType() const {
    return crashReport_ ? kReportTypeCrash : kReportTypeUserInitiated;
  }
  uf::UFBatteryData_BatteryState protoBatteryState() const;
  // "Unknown", "Unplugged", "Charging", "Full" for 0 to 3.
  static std::optional<std::string> batteryStateAsString(std::int32_t state);

  void addProductSpecificDataWithKey(const std::string& key, const std::string& value);
  // One entry per member of a JSON object, in its order. A dictionary or value that is null,
  // a dictionary that is no object or a value that is no string is a programming error.
  void addProductSpecificDataFromDictionary(const platform::Json& dictionary);
  void addProductSpecificBinaryDataWithName(const std::string& name, const std::string& mimeType,
                                            std::span<const std::uint8_t> value);
  std::vector<uf::UFProductSpecificData> productSpecificData() const {
    return productSpecificData_;
  }
  void setProductSpecificData(std::vector<uf::UFProductSpecificData> entries) {
    productSpecificData_ = std::move(entries);
  }
  std::vector<uf::UFProductSpecificBinaryData> productSpecificBinaryData() const {
    return productSpecificBinaryData_;
  }
  void setProductSpecificBinaryData(std::vector<uf::UFProductSpecificBinaryData> entries) {
    productSpecificBinaryData_ = std::move(entries);
  }

  // The report message with every required field set.
  uf::UFIOSBugReport exportAsProto() const;
  // The report as text for people.
  std::string userFacingDescription() const;

 private:
  void refreshSystemData();

  double timestamp_ = 0;
  std::string appName_;
  std::string bundleVersion_;
  std::string executableFileName_;
  std::string bundleIdentifier_;
  std::string osVersion_;
  std::optional<std::string> logContents_;
  float batteryLevel_ = -1;
  std::int32_t batteryState_ = 0;
  std::shared_ptr<const platform::Image> screenshot_;
  std::optional<std::string> userFeedback_;
  std::optional<std::string> obfuscatedZirkId_;
  std::string categoryTag_;
  std::vector<uf::UFProductSpecificData> productSpecificData_;
  std::vector<uf::UFProductSpecificBinaryData> productSpecificBinaryData_;
  std::shared_ptr<VSHCrashReportData> crashReport_;
  std::optional<std::string> userEmail_;
  std::uint32_t batteryUsagePercent_ = 0;
  double batteryUsageDuration_ = 0;
};
