#pragma once

#include <functional>
#include <string>

// Asks the user whether crash reports may be sent; the user interface implements it.
class VSHCrashReportConsentPrompter {
 public:
  virtual ~VSHCrashReportConsentPrompter() = default;
  // The answer is true when the user opted in.
  virtual void askToSendCrashReports(const std::string& title, const std::string& message,
                                     const std::string& optOutTitle, const std::string& optInTitle,
                                     std::function<void(bool optedIn)> answer) = 0;
};
