/*
 * Supplies the wording of the feedback screens and messages. Each method hands a fixed key and an
 * English fallback to VSHFeedback::localizedString, which searches the string table of the shared
 * service's resources. Nothing is kept here, so a later call can return other text once the
 * resources change. The keys are the link to the string table: renaming one here without renaming
 * it there makes the English fallback appear in every language. Changing a fallback does not alter
 * what users see where the table has an entry.
 */
#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"

#include "Shared/Feedback/Classes/VSHFeedback.h"

std::string VSHFeedbackLocalizedString::yesString() {
  return VSHFeedback::localizedString("yes", "Yes");
}

std::string VSHFeedbackLocalizedString::noString() {
  return VSHFeedback::localizedString("no", "No");
}

// Pairs with sendMessageLaterString: this text says the report is on its way, the other that it
// waits for a connection.
std::string VSHFeedbackLocalizedString::sendMessageString() {
  return VSHFeedback::localizedString("sendMessage", "Thanks, your report is being sent.");
}

// The promise to retry rests on the service's outbox, which keeps a report until its post
// succeeds.
std::string VSHFeedbackLocalizedString::sendMessageLaterString() {
  return VSHFeedback::localizedString(
      "sendMessageLater", "Your device seems to be offline. We will retry when you are connected.");
}

// Returns a pattern, not finished text: the caller replaces %@ with a name, so "Notes" gives "It
// looks like Notes crashed previously." A translation has to keep the placeholder.
std::string VSHFeedbackLocalizedString::crashedPreviouslyFormatString() {
  return VSHFeedback::localizedString("crashedFormat", "It looks like %@ crashed previously.");
}

std::string VSHFeedbackLocalizedString::clickReportString() {
  return VSHFeedback::localizedString("clickReport",
                                      "Click Report to see details or send a report to Veltra.");
}

std::string VSHFeedbackLocalizedString::closeButtonString() {
  return VSHFeedback::localizedString("closeButton", "Close");
}

// The ellipsis is one non-ASCII character, three bytes in UTF-8, so the fallback has 7 characters
// but 9 bytes; don't cut or measure it by bytes.
std::string VSHFeedbackLocalizedString::reportButtonString() {
  return VSHFeedback::localizedString("reportButton", "Report…");
}

std::string VSHFeedbackLocalizedString::applicationNameHeadingString() {
  return VSHFeedback::localizedString("applicationNameHeading", "Application name");
}

std::string VSHFeedbackLocalizedString::versionHeadingString() {
  return VSHFeedback::localizedString("versionHeading", "Application version");
}

std::string VSHFeedbackLocalizedString::deviceModelHeadingString() {
  return VSHFeedback::localizedString("deviceModelHeading", "Device model");
}

std::string VSHFeedbackLocalizedString::osVersionHeadingString() {
  return VSHFeedback::localizedString("osVersionHeading", "OS version");
}

std::string VSHFeedbackLocalizedString::systemLogHeadingString() {
  return VSHFeedback::localizedString("systemLogHeading", "System Log");
}

// Has the same fallback as includeScreenshotHeadingString but its own key, so the two can be
// translated differently.
std::string VSHFeedbackLocalizedString::screenshotHeadingString() {
  return VSHFeedback::localizedString("screenshotHeading", "Screenshot");
}

std::string VSHFeedbackLocalizedString::previewReportTitleString() {
  return VSHFeedback::localizedString("previewReportTitle", "Preview Report");
}

std::string VSHFeedbackLocalizedString::sendString() {
  return VSHFeedback::localizedString("send", "Send");
}

std::string VSHFeedbackLocalizedString::backString() {
  return VSHFeedback::localizedString("back", "Back");
}

// The adjacent literals form one string; the space at the end of a piece keeps words apart where
// the pieces meet, so keep it when rewrapping the text.
std::string VSHFeedbackLocalizedString::privacyBodyString() {
  return VSHFeedback::localizedString(
      "privacyBody",
      "By choosing Send, you acknowledge that the information in this report will be used by "
      "Veltra in accordance with the privacy policies of the app from which you are sending it, "
      "and that Veltra may use your feedback to improve its products and services.");
}

std::string VSHFeedbackLocalizedString::privacyPolicyHeadingString() {
  return VSHFeedback::localizedString("privacyPolicyHeading", "Privacy Policy");
}

std::string VSHFeedbackLocalizedString::okString() {
  return VSHFeedback::localizedString("ok", "OK");
}

std::string VSHFeedbackLocalizedString::previewString() {
  return VSHFeedback::localizedString("preview", "Preview");
}

std::string VSHFeedbackLocalizedString::reportIssueString() {
  return VSHFeedback::localizedString("reportIssue", "Report an Issue");
}

std::string VSHFeedbackLocalizedString::feedbackMainHeadingString() {
  return VSHFeedback::localizedString("feedbackMainHeading", "Feedback");
}

std::string VSHFeedbackLocalizedString::privacyMainHeadingString() {
  return VSHFeedback::localizedString("privacyMainHeading", "Include these?");
}

std::string VSHFeedbackLocalizedString::helpString() {
  return VSHFeedback::localizedString("help", "Help");
}

std::string VSHFeedbackLocalizedString::includeSystemDataHeadingString() {
  return VSHFeedback::localizedString("includeSystemDataHeading", "System data");
}

// Heading and subtext are looked up separately, so a table holding just one of them leaves the
// other in English.
std::string VSHFeedbackLocalizedString::includeSystemDataSubtextString() {
  return VSHFeedback::localizedString("includeSystemDataSubtext",
                                      "Details to help solve the problem.");
}

std::string VSHFeedbackLocalizedString::includeUserEmailHeadingString() {
  return VSHFeedback::localizedString("includeUserEmailHeading", "My email address");
}

std::string VSHFeedbackLocalizedString::includeScreenshotHeadingString() {
  return VSHFeedback::localizedString("includeScreenshotHeading", "Screenshot");
}

std::string VSHFeedbackLocalizedString::includeScreenshotSubtextString() {
  return VSHFeedback::localizedString("includeScreenshotSubtext",
                                      "A picture of the most recent page.");
}

// The key contains "Your", which the method name lacks; search the string table by key, not by
// method name. The subtext below follows the same pattern.
std::string VSHFeedbackLocalizedString::includeUserAccountHeadingString() {
  return VSHFeedback::localizedString("includeYourUserAccountHeading", "Veltra account");
}

std::string VSHFeedbackLocalizedString::includeUserAccountSubtextString() {
  return VSHFeedback::localizedString("includeYourUserAccountSubtext",
                                      "Include your Veltra account information");
}

// This key ends in "String", as do those of the question's body and the description placeholder,
// while the other keys leave that suffix out.
std::string VSHFeedbackLocalizedString::sendWithoutDescriptionTitleString() {
  return VSHFeedback::localizedString("sendWithoutDescriptionTitleString", "No description?");
}

std::string VSHFeedbackLocalizedString::sendWithoutDescriptionString() {
  return VSHFeedback::localizedString(
      "sendWithoutDescriptionString",
      "Are you sure you want to send a report without a description?");
}

std::string VSHFeedbackLocalizedString::descriptionPlaceholderString() {
  return VSHFeedback::localizedString("descriptionPlaceholderString",
                                      "Type your description here.");
}

// The key ends in "Title", not in the method's own wording.
std::string VSHFeedbackLocalizedString::applicationCrashString() {
  return VSHFeedback::localizedString("applicationCrashTitle", "Application crash");
}

std::string VSHFeedbackLocalizedString::lastSessionClosedString() {
  return VSHFeedback::localizedString(
      "lastSessionClosed", "Your last session closed unexpectedly. Send a crash report?");
}

std::string VSHFeedbackLocalizedString::noThanksString() {
  return VSHFeedback::localizedString("noThanks", "No, thanks ");
}

std::string VSHFeedbackLocalizedString::sendReportString() {
  return VSHFeedback::localizedString("sendReport", "Send Report");
}

// The fallback holds no placeholder despite the method's name, so it can be shown as it stands.
std::string VSHFeedbackLocalizedString::problemReportFormatString() {
  return VSHFeedback::localizedString("problemReportFormat", "Problem Report");
}

// The key shortens "Information" to "Info". The fallback ends in a colon, as the one below does,
// so it reads as a lead-in to what follows it.
std::string VSHFeedbackLocalizedString::problemAndSystemInformationString() {
  return VSHFeedback::localizedString("problemAndSystemInfo", "Problem and system information:");
}

std::string VSHFeedbackLocalizedString::pleaseDescribeString() {
  return VSHFeedback::localizedString(
      "pleaseDescribe", "Please describe what you were doing when the problem happened:");
}

// The whole passage has a single key, so a translation replaces it entirely, including the support
// address; a change to one sentence here has to be made in each translation as well.
std::string VSHFeedbackLocalizedString::yourReportWillHelpString() {
  return VSHFeedback::localizedString(
      "yourReportWillHelp",
      "Your report helps Veltra improve this app. No personal information is sent with it, and you "
      "will not be contacted in response. For product support, visit www.veltra.com/support.");
}
