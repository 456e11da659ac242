#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHCrashReportHandlerProtocol.h"
#include "platform/system/MailComposer.h"

// Puts crash reports into one mail to a fixed recipient, each as a text attachment, and hands
// it to the user's mail program. A report is marked handled once the mail program took the
// mail (the user sends it or keeps it as a draft there), or whatever happened when unsent
// reports are not to be kept. When no mail can be made (no recipient, no mail program) or the
// mail program fails, the reports are marked handled without success and stay stored.
class VSHCrashReportMailHandler : public VSHCrashReportHandlerProtocol,
                                  public std::enable_shared_from_this<VSHCrashReportMailHandler> {
 public:
  using ReportList = std::vector<std::shared_ptr<VSHCrashReportData>>;

  // With no composer the shared one is asked at each mail.
  static std::shared_ptr<VSHCrashReportMailHandler> create(
      std::string recipientEmail, std::shared_ptr<platform::MailComposer> composer = nullptr);

  const std::string& recipientEmail() const { return recipientEmail_; }
  // False at creation: reports are then marked handled even when the mail failed.
  bool storeUnsentReports() const { return storeUnsentReports_; }
  void setStoreUnsentReports(bool store) { storeUnsentReports_ = store; }
  // The main bundle's "CFBundleDisplayName" and "CFBundleVersion", read at creation.
  const std::string& appName() const { return appName_; }
  const std::string& appVersion() const { return appVersion_; }
  // Whether a batch waits for its mail to finish.
  bool isHandlingReports() const { return batch_.has_value(); }

  // Keeps the batch, replacing (with an error logged) one still being mailed, and mails it
  // from the main run loop.
  void handleCrashReportData(const ReportList& reports) override;
  // Mails the reports now (see the class comment).
  void sendCrashes(const ReportList& reports);

  // "<app name>-v<version with "_" for ".">-<crash date, whole seconds since 1970>.txt".
  static std::string attachmentFileName(const VSHCrashReportData& report);

  struct Private {};
  VSHCrashReportMailHandler(Private, std::string recipientEmail,
                            std::shared_ptr<platform::MailComposer> composer);

 private:
  platform::MailMessage message(const ReportList& reports) const;
  void finish(const ReportList& reports, std::int32_t status);

  const std::string recipientEmail_;
  const std::shared_ptr<platform::MailComposer> composer_;
  const std::string appName_;
  const std::string appVersion_;
  bool storeUnsentReports_ = false;
  std::optional<ReportList> batch_;
};
