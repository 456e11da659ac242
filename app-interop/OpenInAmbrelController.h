#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/NamedPasteboard.h"
#include "platform/core/Url.h"
#include "platform/system/UrlLauncher.h"

// Opens web links in the maker's browser when it is installed: through its x-callback entry
// when it offers one (so the browser can lead back to this app), else through its plain schemes.
// Only http and https links are handed over, and only to the browser's own schemes.
class OpenInAmbrelController {
 public:
  static constexpr const char* kPlainScheme = "veltraambrel:";
  static constexpr const char* kSecureScheme = "veltraambrels:";
  static constexpr const char* kXCallbackScheme = "veltraambrel-x-callback:";

  // The process's controller, on the platform's launcher and the user's pasteboards.
  static std::shared_ptr<OpenInAmbrelController> sharedInstance();
  // Without a launcher, the platform's shared one.
  explicit OpenInAmbrelController(
      std::shared_ptr<platform::UrlLauncher> launcher = nullptr,
      std::string pasteboardDirectory = platform::NamedPasteboard::defaultDirectory());

  bool isAmbrelInstalled() const;
  bool openInAmbrel(const platform::Url& url) { return openInAmbrel(url, std::nullopt, false); }
  bool openInAmbrel(const platform::Url& url, const std::optional<platform::Url>& callbackURL,
                    bool createNewTab);
  // The shared preference on opening links in the browser; 0 when any step is missing.
  long openInAmbrelPreference() const;
  // The shared pasteboard's content, read without creating the pasteboard.
  std::optional<platform::Json> pasteboardContent() const;

 private:
  std::shared_ptr<platform::UrlLauncher> launcher() const;

  std::shared_ptr<platform::UrlLauncher> launcher_;
  std::string pasteboardDirectory_;
};
