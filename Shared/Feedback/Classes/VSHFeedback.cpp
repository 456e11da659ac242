/*
 * Sends feedback and crash reports to a web service, storing each one in an outbox before it is
 * posted. A submission is serialized, added to the outbox and handed to post, whose completion
 * tells the outbox and, where asked, the crash report how it went. Waiting entries are posted
 * again at start and when reachability changes to an online state. Stored crash reports first pass
 * the user's consent and then go out through the submission without a toast. The static functions
 * work on the shared instance, and submitting must happen on the main thread.
 */
#include "Shared/Feedback/Classes/VSHFeedback.h"

#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/net/UrlRequest.h"
#include "toolbox/VXTLogger.h"

namespace {

constexpr const char* kDefaultServiceOrigin = "https://www.veltra.com";
constexpr const char* kDefaultReachabilityHost = "www.veltra.com";
constexpr const char* kResourcesName = "FeedbackResources";
constexpr const char* kResourcesIdentifier = "com.veltra.FeedbackResources";

platform::SharedInstance<VSHFeedback>& sharedFeedback() {
  static platform::SharedInstance<VSHFeedback> instance;
  return instance;
}

std::shared_ptr<Reachability> reachabilityOf(const platform::Bundle& bundle) {
  return Reachability::reachabilityWithHostName(
      bundle.infoString(VSHFeedback::kReachabilityHostInfoKey).value_or(kDefaultReachabilityHost));
}

}  // namespace

// The bundle's own entries win over the built-in origin and host. The outbox directory is chosen
// here alone; create fills in a missing fetcher service or reachability but leaves the directory
// as given.
VSHFeedback::Settings VSHFeedback::defaultSettings() {
  Settings settings;
  settings.serviceOrigin =
      settings.bundle.infoString(kServiceOriginInfoKey).value_or(kDefaultServiceOrigin);
  settings.reachability = reachabilityOf(settings.bundle);
  settings.fetcherService = VXTHTTPFetcherService::create();
  settings.outboxDirectory = VSHFeedbackOutbox::defaultDirectory();
  return settings;
}

std::shared_ptr<VSHFeedback> VSHFeedback::create(Settings settings) {
  if (!settings.fetcherService) settings.fetcherService = VXTHTTPFetcherService::create();
  if (!settings.reachability) settings.reachability = reachabilityOf(settings.bundle);
  // Watching starts after construction because weak_from_this yields nothing until a shared_ptr
  // owns the object, so it cannot be done in the constructor.
  auto feedback = std::make_shared<VSHFeedback>(Private{}, std::move(settings));
  // Reachability is watched, and the outbox sent, from the main run loop.
  std::weak_ptr<VSHFeedback> weakFeedback = feedback;
  // The weak pointer lets a feedback object released before the posted call runs go away without
  // starting. The watch begins before the first check, and entries left from earlier are sent at
  // once if the network is already there.
  const auto start = [weakFeedback] {
    const auto self = weakFeedback.lock();
    if (!self) return;
    self->startWatchingReachability();
    if (self->isOnline()) self->sendPendingReports();
  };
  if (platform::isMainThread())
    start();
  else
    platform::RunLoop::main().post(start);
  return feedback;
}

VSHFeedback::VSHFeedback(Private, Settings settings)
    : settings_(std::move(settings)), outbox_(settings_.outboxDirectory) {
  // An identifier "a.b" gives "a.b.CRASH_REPORT"; a bundle without one gives ".CRASH_REPORT".
  const std::string identifier = settings_.bundle.bundleIdentifier().value_or("");
  crashCategoryTag_ = identifier + platform::format(".%@", "CRASH_REPORT");
  userInitiatedFeedbackCategoryTag_ =
      identifier + platform::format(".%@", "USER_INITIATED_FEEDBACK_REPORT");
  appDisplayName_ = settings_.bundle.infoString("CFBundleName").value_or("");
}

VSHFeedback::~VSHFeedback() {
  if (settings_.reachability) settings_.reachability->stopNotifier();
}

std::shared_ptr<VSHFeedback> VSHFeedback::sharedInstance() {
  return sharedFeedback().get([] { return create(defaultSettings()); });
}

void VSHFeedback::setSharedInstance(std::shared_ptr<VSHFeedback> feedback) {
  sharedFeedback().set(std::move(feedback));
}

void VSHFeedback::submitFeedbackWithCollectedData(const VSHFeedbackCollectedData& data) {
  sharedInstance()->submitFeedback(data);
}

void VSHFeedback::submitFeedbackWithCollectedDataNoToast(const VSHFeedbackCollectedData& data) {
  sharedInstance()->submitFeedbackNoToast(data);
}

bool VSHFeedback::hasInternetConnection() {
  return sharedInstance()->isOnline();
}

void VSHFeedback::makeAnnouncement(const std::string& text) {
  sharedInstance()->announce(text);
}

// Draws the view's layer into a bitmap the size of its bounds; the result is null when no bitmap
// context can be made.
std::shared_ptr<const platform::Image> VSHFeedback::createScreenshot(const platform::View& view) {
  const auto context = platform::GraphicsContext::createBitmap(view.bounds().size, false, 1);
  if (!context) return nullptr;
  view.layer().renderInContext(*context);
  return context->makeImage();
}

// A type other than the two known ones gives no string, which leaves the choice of a fallback to
// the caller.
std::optional<std::string> VSHFeedback::reportTypeAsString(std::int32_t reportType) {
  switch (reportType) {
    case VSHFeedbackCollectedData::kReportTypeCrash:
      return "Crash";
    case VSHFeedbackCollectedData::kReportTypeUserInitiated:
      return "User-Initiated";
    default:
      return std::nullopt;
  }
}

std::string VSHFeedback::localizedString(const std::string& key, const std::string& fallback) {
  return sharedInstance()->lookUpString(key, fallback);
}

// Stores the report, tells the user whether it goes now or later, and posts it in either case. The
// notification at the end means that the report was submitted, not that it arrived.
void VSHFeedback::submitFeedback(const VSHFeedbackCollectedData& data) {
  PLATFORM_ASSERT_MAIN_THREAD("Feedback is submitted on the main thread");
  const auto crashReport = data.crashReport();
  const std::string body = data.exportAsProto().SerializeAsString();
  std::vector<std::uint8_t> bytes(body.begin(), body.end());
  // The outbox gets the bytes before they are moved into the request below; this order must stay,
  // as the vector is empty of use afterwards.
  auto entry = outbox_.add(bytes);

  // Read once, so that the message shown and the crash report's status rest on the same answer.
  const bool online = isOnline();
  const std::string text = online ? VSHFeedbackLocalizedString::sendMessageString()
                                  : VSHFeedbackLocalizedString::sendMessageLaterString();
  if (settings_.toastPresenter) settings_.toastPresenter->showToast(text, kToastSeconds);
  // This uses up the report's one status notice: an observer hears kStatusNotHandled, and the
  // status set by the completion below then changes the stored value without telling that
  // observer.
  if (!online && crashReport) crashReport->setReportStatus(VSHCrashReportData::kStatusNotHandled);
  announce(text);
  // The callback owns a copy of the report pointer, so the status can be set even after the caller
  // has let go of the collected data.
  post(std::move(bytes), false, std::move(entry), [crashReport](bool sent) {
    if (crashReport)
      crashReport->setReportStatus(sent ? VSHCrashReportData::kStatusHandled
                                        : VSHCrashReportData::kStatusHandledWithoutSuccess);
  });
  platform::NotificationCenter::defaultCenter().post(kVSHFeedbackDidSubmitFeedbackNotification,
                                                     this);
}

// Differs from submitFeedback in showing and announcing nothing, and in asking the fetcher to
// retry.
void VSHFeedback::submitFeedbackNoToast(const VSHFeedbackCollectedData& data) {
  PLATFORM_ASSERT_MAIN_THREAD("Feedback is submitted on the main thread");
  const std::string body = data.exportAsProto().SerializeAsString();
  std::vector<std::uint8_t> bytes(body.begin(), body.end());
  auto entry = outbox_.add(bytes);
  // The status is set before the fetch begins, and post gets no callback, so the result of the
  // fetch does not alter it.
  if (const auto& crashReport = data.crashReport())
    crashReport->setReportStatus(VSHCrashReportData::kStatusHandled);
  post(std::move(bytes), true, std::move(entry), nullptr);
  platform::NotificationCenter::defaultCenter().post(kVSHFeedbackDidSubmitFeedbackNotification,
                                                     this);
}

// Without a reachability object this counts as offline.
bool VSHFeedback::isOnline() const {
  return settings_.reachability &&
         settings_.reachability->currentReachabilityStatus() != NotReachable;
}

void VSHFeedback::announce(const std::string& text) {
  std::weak_ptr<VSHFeedback> weakSelf = weak_from_this();
  // Holding the object weakly keeps the delay from prolonging its life; if it is gone by then, the
  // text is not announced.
  platform::RunLoop::main().postAfterDetached(kAnnouncementDelay, [weakSelf, text] {
    const auto self = weakSelf.lock();
    if (self && self->settings_.announcer) self->settings_.announcer->announce(text);
  });
}

void VSHFeedback::sendPendingReports() {
  PLATFORM_ASSERT_MAIN_THREAD("Waiting feedback is sent on the main thread");
  // An entry for which beginSending gives no report is passed over. The entry's name goes along to
  // post, so that endSending can be called for it when the fetch finishes.
  for (const auto& entry : outbox_.entries())
    if (auto report = outbox_.beginSending(entry)) post(std::move(*report), false, entry, nullptr);
}

void VSHFeedback::startWatchingReachability() {
  const auto& reachability = settings_.reachability;
  if (!reachability) return;
  std::weak_ptr<VSHFeedback> weakSelf = weak_from_this();
  // The observer is tied to this reachability object, so changes posted by another one are
  // ignored. It is registered before the notifier starts, so that no change is missed in between.
  reachabilityToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      kNetworkReachabilityChangedNotification, reachability.get(),
      [weakSelf](const platform::Notification&) {
        if (const auto self = weakSelf.lock(); self && self->isOnline()) self->sendPendingReports();
      });
  reachability->startNotifier();
}

// Every path on which this object is still alive ends with endSending for a given entry. An empty
// outboxEntry or sent is allowed and skipped.
void VSHFeedback::post(std::vector<std::uint8_t> body, bool retry,
                       std::optional<std::string> outboxEntry, Sent sent) {
  const auto url = platform::Url::parse(settings_.serviceOrigin + kSubmitPath);
  // A bad origin fails before any request is made, and sent then runs inside this call. In
  // submitFeedback the status is therefore already set when the notification goes out.
  if (!url) {
    VXTLogger::sharedLogger()->logFuncError(__func__, "No feedback service at %@",
                                            settings_.serviceOrigin);
    if (outboxEntry) outbox_.endSending(*outboxEntry, false);
    if (sent) sent(false);
    return;
  }
  platform::UrlRequest request(*url);
  request.setValueForHeader("Content-Type", kContentType);
  const auto fetcher = settings_.fetcherService->fetcherWithRequest(request);
  fetcher->setPostData(std::move(body));
  if (retry) fetcher->setRetryEnabled(true);
  std::weak_ptr<VSHFeedback> weakSelf = weak_from_this();
  fetcher->beginFetchWithCompletionHandler(
      [weakSelf, outboxEntry, sent](const std::optional<VXTHTTPFetcher::Data>&,
                                    const std::optional<platform::Error>& error) {
        // The outbox belongs to this object and is touched only while it lives, whereas sent is
        // called regardless, so a crash report still learns its result.
        if (const auto self = weakSelf.lock(); self && outboxEntry)
          self->outbox_.endSending(*outboxEntry, !error);
        if (sent) sent(!error);
      });
}

platform::Bundle VSHFeedback::resources() {
  const std::lock_guard lock(resourcesMutex_);
  // The library bundle is looked up on first use, with the app's bundle standing in when there is
  // none. The caller gets a copy, so setResources can replace the stored one meanwhile.
  if (!resources_)
    resources_ = settings_.bundle.libraryBundle(kResourcesName).value_or(settings_.bundle);
  return *resources_;
}

void VSHFeedback::setResources(std::optional<platform::Bundle> resources) {
  const std::lock_guard lock(resourcesMutex_);
  resources_ = std::move(resources);
}

std::string VSHFeedback::stringTableName() {
  // resources() takes the same mutex, so it has to be called before the lock below; the other way
  // round would deadlock.
  const auto bundle = resources();
  const std::lock_guard lock(resourcesMutex_);
  if (!stringTableName_)
    stringTableName_ =
        bundle.bundleIdentifier() == kResourcesIdentifier ? "VSHFeedback" : "VeltraFeedback";
  return *stringTableName_;
}

void VSHFeedback::handleLowMemoryWarning() {
  // Drops the held bundle; the next resources() call looks it up again.
  setResources(std::nullopt);
}

std::string VSHFeedback::lookUpString(const std::string& key, const std::string& fallback) {
  return resources().localizedString(key, fallback, stringTableName());
}

// Crash reports.

void VSHFeedback::sendCrashReports(const VSHCrashReportController::ReportList& reports) {
  for (const auto& report : reports) {
    if (!report) continue;
    const auto data = VSHFeedbackCollectedData::collectedDataWithCrashReport(report);
    submitFeedbackWithCollectedDataNoToast(*data);
  }
}

void VSHFeedback::sendAllCrashReports() {
  if (const auto controller = sharedInstance()->crashReportController())
    sendCrashReports(controller->storedCrashReports());
}

bool VSHFeedback::hasCrashReportToSend() {
  const auto controller = sharedInstance()->crashReportController();
  return controller && !controller->storedCrashReports().empty();
}

// A controller given in the settings takes precedence over the shared one.
std::shared_ptr<VSHCrashReportController> VSHFeedback::crashReportController() const {
  return settings_.crashReportController ? settings_.crashReportController
                                         : VSHCrashReportController::sharedInstance();
}

bool VSHFeedback::shouldSendCrashReports() const {
  return platform::UserDefaults::standard()->boolForKey(kSendCrashReportsKey);
}

void VSHFeedback::setShouldSendCrashReports(bool send) {
  const auto defaults = platform::UserDefaults::standard();
  defaults->setBool(kSendCrashReportsKey, send);
  // The second key records that a choice was made, which tells a refusal apart from a user who was
  // never asked.
  defaults->setBool(kSendCrashReportsWasSetKey, true);
  defaults->synchronize();
}

bool VSHFeedback::shouldSendCrashReportsWasSet() const {
  return platform::UserDefaults::standard()->boolForKey(kSendCrashReportsWasSetKey);
}

void VSHFeedback::setShouldSendCrashReportsWasSet(bool wasSet) {
  const auto defaults = platform::UserDefaults::standard();
  defaults->setBool(kSendCrashReportsWasSetKey, wasSet);
  defaults->synchronize();
}

void VSHFeedback::sendCrashReportIfNecessary() {
  // A recorded refusal returns before the stored reports are read; with no answer yet, the reports
  // are read and the user is asked.
  if (shouldSendCrashReportsWasSet() && !shouldSendCrashReports()) return;
  const auto controller = crashReportController();
  if (!controller) return;
  const auto reports = controller->storedCrashReports();
  if (!reports.empty()) sendCrashReportsIfPermitted(reports);
}

void VSHFeedback::sendCrashReportIfPermitted(const std::shared_ptr<VSHCrashReportData>& report) {
  sendCrashReportsIfPermitted({report});
}

void VSHFeedback::sendCrashReportsIfPermitted(const VSHCrashReportController::ReportList& reports) {
  // There are three cases: a recorded yes sends at once, a recorded no does nothing, and no record
  // leads to the prompt below.
  if (shouldSendCrashReportsWasSet()) {
    if (shouldSendCrashReports()) sendCrashReports(reports);
    return;
  }
  if (!settings_.consentPrompter) return;
  // A further call before the user answers replaces this list. If A and then B are waiting, the
  // first yes sends B, and a second answer finds nothing left to send.
  crashReportsToSend_ = reports;
  std::weak_ptr<VSHFeedback> weakSelf = weak_from_this();
  const auto prompter = settings_.consentPrompter;
  platform::RunLoop::main().post([weakSelf, prompter] {
    const auto self = weakSelf.lock();
    if (!self) return;
    prompter->askToSendCrashReports(
        self->lookUpString("CRASH_ALERT_TITLE", "Uh-oh. This app crashed recently."),
        self->lookUpString(
            "REPORT_CRASHES_PROMPT",
            "Would you like to send anonymous crash reports to help improve this app?"),
        self->lookUpString("REPORT_CRASHES_OPT_OUT", "No thanks"),
        self->lookUpString("REPORT_CRASHES_OPT_IN", "OK"), [weakSelf](bool optedIn) {
          // The prompt may stay open for long, so the object is looked up anew when the answer
          // comes.
          const auto answered = weakSelf.lock();
          if (!answered) return;
          // The list is taken out whatever the answer, so a refusal does not leave reports held in
          // memory. The choice is stored before sending, and later calls then follow it without
          // asking.
          auto kept = std::exchange(answered->crashReportsToSend_, std::nullopt);
          answered->setShouldSendCrashReports(optedIn);
          if (optedIn && kept) sendCrashReports(*kept);
        });
  });
}
