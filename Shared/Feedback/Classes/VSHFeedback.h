#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHAccessibilityAnnouncer.h"
#include "Shared/Feedback/Classes/VSHCrashReportConsentPrompter.h"
#include "Shared/Feedback/Classes/VSHCrashReportController.h"
#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"
#include "Shared/Feedback/Classes/VSHFeedbackOutbox.h"
#include "Shared/Feedback/Classes/VSHFeedbackStyleSet.h"
#include "Shared/Feedback/Classes/VSHToastPresenter.h"
#include "ThirdParty/Reachability/Reachability.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationToken.h"
#include "platform/gfx/Image.h"
#include "platform/ui/View.h"
#include "toolbox/VXTHTTPFetcherService.h"

// Posted on the default centre, with the feedback service as sender, as soon as a report is
// handed over for sending (not when the post ends).
inline constexpr const char* kVSHFeedbackDidSubmitFeedbackNotification =
    "kVSHFeedbackDidSubmitFeedbackNotification";

// The feedback service: posts feedback reports as protocol-buffer messages to the maker's
// feedback service and finds the library's resources. Each report is kept in an outbox until
// its post succeeds; what is left there is posted again when the network comes back and when
// the service is made at the next start. The status of an attached crash report follows the
// post: 0 when offline at submit time, then 1 when the post succeeds and 2 when it fails.
// Main thread.
class VSHFeedback : public std::enable_shared_from_this<VSHFeedback> {
 public:
  static constexpr const char* kSubmitPath = "/tools/feedback/mobile/__submit";
  static constexpr const char* kContentType = "application/x-protobuf";
  // Information keys of the main bundle: the service's origin ("https://<host>") and the web
  // host whose reachability counts as being online.
  static constexpr const char* kServiceOriginInfoKey = "FeedbackServiceOrigin";
  static constexpr const char* kReachabilityHostInfoKey = "FeedbackReachabilityHost";
  static constexpr double kToastSeconds = 3.0;
  static constexpr double kAnnouncementDelay = 1.0;

  struct Settings {
    // Holds the library's code: its identity names the app in reports.
    platform::Bundle bundle = platform::Bundle::main();
    std::string serviceOrigin;
    std::shared_ptr<Reachability> reachability;
    std::shared_ptr<VXTHTTPFetcherService> fetcherService;
    std::filesystem::path outboxDirectory;
    // The user interface's; none shows nothing.
    std::shared_ptr<VSHToastPresenter> toastPresenter;
    std::shared_ptr<VSHAccessibilityAnnouncer> announcer;
    // Asks for consent to send crash reports; none asks nothing (and sends nothing).
    std::shared_ptr<VSHCrashReportConsentPrompter> consentPrompter;
    // The stored crash reports; none: the shared controller's.
    std::shared_ptr<VSHCrashReportController> crashReportController;
  };

  // From the main bundle's information keys, with the default outbox.
  static Settings defaultSettings();
  // Watches reachability and posts what the outbox holds when online.
  static std::shared_ptr<VSHFeedback> create(Settings settings);
  // Made from the default settings on first use.
  static std::shared_ptr<VSHFeedback> sharedInstance();
  static void setSharedInstance(std::shared_ptr<VSHFeedback> feedback);

  // Class entry points, on the shared instance.
  static void submitFeedbackWithCollectedData(const VSHFeedbackCollectedData& data);
  static void submitFeedbackWithCollectedDataNoToast(const VSHFeedbackCollectedData& data);
  static bool hasInternetConnection();
  static void makeAnnouncement(const std::string& text);
  // The view's layer tree drawn at the size of its bounds, at scale 1; null for empty bounds.
  static std::shared_ptr<const platform::Image> createScreenshot(const platform::View& view);
  // "Crash" (0) and "User-Initiated" (1).
  static std::optional<std::string> reportTypeAsString(std::int32_t reportType);
  // The text for the key in the shared instance's string table, else the fallback.
  static std::string localizedString(const std::string& key, const std::string& fallback);

  // Consent to send crash reports, in the standard user defaults.
  static constexpr const char* kSendCrashReportsKey = "VSHFeedbackSendCrashReportsKey";
  static constexpr const char* kSendCrashReportsWasSetKey = "VSHFeedbackSendCrashReportsWasSetKey";

  // Each report submitted silently, with retries.
  static void sendCrashReports(const VSHCrashReportController::ReportList& reports);
  // Every stored crash report.
  static void sendAllCrashReports();
  static bool hasCrashReportToSend();

  ~VSHFeedback();
  VSHFeedback(const VSHFeedback&) = delete;
  VSHFeedback& operator=(const VSHFeedback&) = delete;

  // Shows the "being sent" or "offline" toast, announces it and posts the report.
  void submitFeedback(const VSHFeedbackCollectedData& data);
  // Posts the report with retries, without toast or announcement; an attached crash report
  // is marked handled at once.
  void submitFeedbackNoToast(const VSHFeedbackCollectedData& data);
  bool isOnline() const;
  // Speaks the text after kAnnouncementDelay.
  void announce(const std::string& text);
  // Posts each report of the outbox that is not on its way already.
  void sendPendingReports();

  const platform::Bundle& bundle() const { return settings_.bundle; }
  const VSHFeedbackOutbox& outbox() const { return outbox_; }
  // "<bundle identifier>.CRASH_REPORT" and "<bundle identifier>.USER_INITIATED_FEEDBACK_REPORT".
  const std::string& crashCategoryTag() const { return crashCategoryTag_; }
  void setCrashCategoryTag(std::string tag) { crashCategoryTag_ = std::move(tag); }
  const std::string& userInitiatedFeedbackCategoryTag() const {
    return userInitiatedFeedbackCategoryTag_;
  }
  void setUserInitiatedFeedbackCategoryTag(std::string tag) {
    userInitiatedFeedbackCategoryTag_ = std::move(tag);
  }
  // The bundle's "CFBundleName".
  const std::string& appDisplayName() const { return appDisplayName_; }
  void setAppDisplayName(std::string name) { appDisplayName_ = std::move(name); }
  const std::shared_ptr<VSHFeedbackStyleSet>& styleSet() const { return styleSet_; }
  void setStyleSet(std::shared_ptr<VSHFeedbackStyleSet> styleSet) {
    styleSet_ = std::move(styleSet);
  }

  // The library bundle "FeedbackResources" inside the app's bundle, else the app's bundle;
  // found on first use and again after a low-memory warning.
  platform::Bundle resources();
  void setResources(std::optional<platform::Bundle> resources);
  // "VSHFeedback" when the resources are "com.veltra.FeedbackResources", else
  // "VeltraFeedback"; decided on first use.
  std::string stringTableName();
  void handleLowMemoryWarning();
  std::string lookUpString(const std::string& key, const std::string& fallback);

  // Absent counts as no. Setting it also records that it was set, and stores both at once.
  bool shouldSendCrashReports() const;
  void setShouldSendCrashReports(bool send);
  bool shouldSendCrashReportsWasSet() const;
  void setShouldSendCrashReportsWasSet(bool wasSet);
  // The stored reports, unless the user said no.
  void sendCrashReportIfNecessary();
  void sendCrashReportIfPermitted(const std::shared_ptr<VSHCrashReportData>& report);
  // Sends with consent, does nothing without, and asks (keeping the reports until the answer)
  // when the user was never asked.
  void sendCrashReportsIfPermitted(const VSHCrashReportController::ReportList& reports);
  // The settings' controller, else the shared one (which may be none).
  std::shared_ptr<VSHCrashReportController> crashReportController() const;

  struct Private {};
  VSHFeedback(Private, Settings settings);

 private:
  using Sent = std::function<void(bool sent)>;
  void startWatchingReachability();
  void post(std::vector<std::uint8_t> body, bool retry, std::optional<std::string> outboxEntry,
            Sent sent);

  Settings settings_;
  VSHFeedbackOutbox outbox_;
  std::string crashCategoryTag_;
  std::string userInitiatedFeedbackCategoryTag_;
  std::string appDisplayName_;
  std::shared_ptr<VSHFeedbackStyleSet> styleSet_ = VSHFeedbackStyleSet::styleSet();
  std::mutex resourcesMutex_;
  std::optional<platform::Bundle> resources_;
  std::optional<std::string> stringTableName_;
  platform::NotificationToken reachabilityToken_;
  std::optional<VSHCrashReportController::ReportList> crashReportsToSend_;
};
