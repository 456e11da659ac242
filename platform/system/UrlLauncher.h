#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace platform {

// Hands URLs to the programs of the user's desktop that handle their schemes. The shared
// launcher asks the desktop's registered handlers; tests install their own.
class UrlLauncher {
 public:
  static constexpr const char* kErrorDomain = "UrlLauncherErrorDomain";
  enum ErrorCode : long {
    kNotAUrl = 1,
    // No program of the desktop opens links of the URL's scheme.
    kNoProgram = 2,
    // The program could not be started.
    kNotStarted = 3,
  };

  virtual ~UrlLauncher() = default;

  static std::shared_ptr<UrlLauncher> shared();
  static void setShared(std::shared_ptr<UrlLauncher> launcher);

  // Whether some program handles the URL's scheme ("scheme:" alone asks about the scheme);
  // false for text that is not an absolute URL.
  virtual bool canOpenUrl(const std::string& url) = 0;
  // Starts that program with the URL, without waiting for it; false when there is none or it
  // could not be started, with the reason in error when one is given.
  bool openUrl(const std::string& url, Error* error = nullptr);

 protected:
  // Starts the program; the reason when it could not.
  virtual std::optional<Error> launch(const std::string& url) = 0;
  // The URL's scheme in lower case, when the text is an absolute URL.
  static std::optional<std::string> schemeOf(const std::string& url);
};

}  // namespace platform
