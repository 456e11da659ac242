#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHCrashReportHandlerProtocol.h"
#include "platform/ui/ViewController.h"

// Receives the stored crash reports at launch and offers the full feedback screen for the
// first; the others are marked handled once the offer is taken, all of them when declined.
class VSHFeedbackCrashReportHandler
    : public VSHCrashReportHandlerProtocol,
      public std::enable_shared_from_this<VSHFeedbackCrashReportHandler> {
 public:
  using ReportList = std::vector<std::shared_ptr<VSHCrashReportData>>;

  // A missing controller or tag is a programming error.
  static std::shared_ptr<VSHFeedbackCrashReportHandler> create(
      std::shared_ptr<platform::ViewController> viewController,
      std::optional<std::string> categoryTag);

  const std::optional<std::string>& obfuscatedZirkId() const { return obfuscatedZirkId_; }
  void setObfuscatedZirkId(std::optional<std::string> id) { obfuscatedZirkId_ = std::move(id); }
  const ReportList& crashReportDatas() const { return crashReportDatas_; }

  void handleCrashReportData(const ReportList& reports) override;

  struct Private {};
  VSHFeedbackCrashReportHandler(Private, std::shared_ptr<platform::ViewController> viewController,
                                std::string categoryTag);

 private:
  void answered(std::int32_t buttonIndex);

  std::shared_ptr<platform::ViewController> viewController_;
  std::string categoryTag_;
  ReportList crashReportDatas_;
  std::optional<std::string> obfuscatedZirkId_;
};
