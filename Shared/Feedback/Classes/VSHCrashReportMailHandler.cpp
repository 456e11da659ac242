/*
 * Mails a batch of crash reports and writes the outcome back to each report as its status. A batch
 * is held in batch_, sent from the main run loop by sendCrashes, and let go in finish, which both
 * the failure path and the composer's callback go through. The callbacks hold the handler weakly,
 * so whoever created it must keep it alive until the mail is done.
 */
#include "Shared/Feedback/Classes/VSHCrashReportMailHandler.h"

#include <algorithm>

#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "toolbox/VXTLogger.h"

std::shared_ptr<VSHCrashReportMailHandler> VSHCrashReportMailHandler::create(
    std::string recipientEmail, std::shared_ptr<platform::MailComposer> composer) {
  return std::make_shared<VSHCrashReportMailHandler>(Private{}, std::move(recipientEmail),
                                                     std::move(composer));
}

VSHCrashReportMailHandler::VSHCrashReportMailHandler(
    Private, std::string recipientEmail, std::shared_ptr<platform::MailComposer> composer)
    : recipientEmail_(std::move(recipientEmail)),
      composer_(std::move(composer)),
      appName_(platform::Bundle::main().infoString("CFBundleDisplayName").value_or("")),
      appVersion_(platform::Bundle::main().infoString("CFBundleVersion").value_or("")) {}

void VSHCrashReportMailHandler::handleCrashReportData(const ReportList& reports) {
  if (batch_)
    VXTLogger::sharedLogger()->logFuncError(__func__,
                                            "handleCrash while still handling other reports?");
  // The new batch replaces the old one here, but a mail already under way goes on, as each posted
  // call carries its own copy of the list.
  batch_ = reports;
  std::weak_ptr<VSHCrashReportMailHandler> weakSelf = weak_from_this();
  platform::RunLoop::main().post([weakSelf, reports] {
    if (const auto self = weakSelf.lock()) self->sendCrashes(reports);
  });
}

void VSHCrashReportMailHandler::sendCrashes(const ReportList& reports) {
  // The shared composer is looked up for each mail rather than stored, so a replacement made after
  // creation is used.
  const auto composer = composer_ ? composer_ : platform::MailComposer::shared();
  if (recipientEmail_.empty() || !composer || !composer->canSendMail()) {
    VXTLogger::sharedLogger()->logFuncError(
        __func__, "Unable to mail crash reports: %@",
        recipientEmail_.empty() ? "no recipient" : "no mail program");
    // storeUnsentReports_ is not consulted here: without a recipient or mail program the reports
    // count as unsuccessful in either setting.
    finish(reports, VSHCrashReportData::kStatusHandledWithoutSuccess);
    return;
  }
  std::weak_ptr<VSHCrashReportMailHandler> weakSelf = weak_from_this();
  composer->compose(message(reports), [weakSelf, reports](platform::MailComposeResult result) {
    const auto self = weakSelf.lock();
    if (!self) return;
    const bool taken = result == platform::MailComposeResult::kHandedOver;
    // With storeUnsentReports_ false, a failed mail still gives kStatusHandled; with it true, the
    // same failure gives kStatusHandledWithoutSuccess. A mail that was handed over gives
    // kStatusHandled in both cases.
    self->finish(reports, taken || !self->storeUnsentReports_
                              ? VSHCrashReportData::kStatusHandled
                              : VSHCrashReportData::kStatusHandledWithoutSuccess);
  });
}

platform::MailMessage VSHCrashReportMailHandler::message(const ReportList& reports) const {
  platform::MailMessage mail;
  mail.recipients = {recipientEmail_};
  mail.subject = platform::format("[Crash Report] %@ (v%@)", appName_, appVersion_);
  mail.body = platform::format("%@ (v%@)\n\n<Insert Comments Here>", appName_, appVersion_);
  for (const auto& report : reports) {
    const std::string text = report->stringValue();
    mail.attachments.push_back({std::vector<std::uint8_t>(text.begin(), text.end()), "text/plain",
                                attachmentFileName(*report)});
  }
  return mail;
}

// Releases the batch before setting statuses, so an observer told of a status already finds
// isHandlingReports false. The lists compare by report pointer, and a direct call to sendCrashes
// that never set batch_ passes through unharmed.
void VSHCrashReportMailHandler::finish(const ReportList& reports, std::int32_t status) {
  // A later batch that replaced this one stays held.
  if (batch_ && *batch_ == reports) batch_.reset();
  for (const auto& report : reports) report->setReportStatus(status);
}

// App "Demo", version "1.2.3" and crash date 1000 give "Demo-v1_2_3-1000.txt"; a report without a
// date gets 0 in that place.
std::string VSHCrashReportMailHandler::attachmentFileName(const VSHCrashReportData& report) {
  std::string version = report.appVersion();
  std::replace(version.begin(), version.end(), '.', '_');
  return platform::format("%@-v%@-%0.f.txt", report.appName(), version,
                          report.crashDate().value_or(0));
}
