/*
 * Gathers the wording of the feedback and crash report screens in one class of static functions,
 * so that a screen asks for a text by function name and holds neither a key nor an English literal
 * itself. The functions take no arguments and the class declares no data, so there is nothing to
 * set up and no order of calls to keep. A text with places to fill in has to be completed by the
 * caller, since no value can be passed here.
 */
#pragma once

#include <string>

// The feedback library's visible texts: each is looked up by its key in the library's string
// table (VSHFeedback::localizedString), with a built-in English text when the table lacks it.
class VSHFeedbackLocalizedString {
 public:
  // The class only gives the functions a common scope; deleting the constructor turns an attempt
  // to create an object into a compile error.
  VSHFeedbackLocalizedString() = delete;

  // Results are returned by value, so a caller may keep or change its string without affecting
  // what another caller gets.
  static std::string yesString();
  static std::string noString();
  static std::string sendMessageString();
  static std::string sendMessageLaterString();
  static std::string crashedPreviouslyFormatString();
  static std::string clickReportString();
  static std::string closeButtonString();
  static std::string reportButtonString();
  static std::string applicationNameHeadingString();
  static std::string versionHeadingString();
  static std::string deviceModelHeadingString();
  static std::string osVersionHeadingString();
  static std::string systemLogHeadingString();
  static std::string screenshotHeadingString();
  static std::string previewReportTitleString();
  static std::string sendString();
  static std::string backString();
  static std::string privacyBodyString();
  static std::string privacyPolicyHeadingString();
  static std::string okString();
  static std::string previewString();
  static std::string reportIssueString();
  static std::string feedbackMainHeadingString();
  static std::string privacyMainHeadingString();
  static std::string helpString();
  static std::string includeSystemDataHeadingString();
  static std::string includeSystemDataSubtextString();
  static std::string includeUserEmailHeadingString();
  static std::string includeScreenshotHeadingString();
  static std::string includeScreenshotSubtextString();
  static std::string includeUserAccountHeadingString();
  static std::string includeUserAccountSubtextString();
  static std::string sendWithoutDescriptionTitleString();
  static std::string sendWithoutDescriptionString();
  static std::string descriptionPlaceholderString();
  static std::string applicationCrashString();
  static std::string lastSessionClosedString();
  static std::string noThanksString();
  static std::string sendReportString();
  static std::string problemReportFormatString();
  static std::string problemAndSystemInformationString();
  static std::string pleaseDescribeString();
  static std::string yourReportWillHelpString();
};
