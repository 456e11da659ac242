#pragma once

#include <memory>
#include <string>

namespace platform {

// Hands URLs to the programs of the user's desktop that handle their schemes. The shared
// launcher asks the desktop's registered handlers; tests install their own.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;

  static std::shared_ptr<UrlLauncher> shared();
  static void setShared(std::shared_ptr<UrlLauncher> launcher);

  // Whether some program handles the URL's scheme ("scheme:" alone asks about the scheme);
  // false for text that is not an absolute URL.
  virtual bool canOpenUrl(const std::string& url) = 0;
  // Starts that program with the URL, without waiting for it; false when there is none or it
  // could not be started.
  virtual bool openUrl(const std::string& url) = 0;
};

}  // namespace platform
