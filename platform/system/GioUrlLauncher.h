#pragma once

#include <string>

#include "platform/system/UrlLauncher.h"
#include "platform/system/UserEnvironment.h"

namespace platform {

// Opens URLs with the desktop's default handler of their scheme (the desktop entries and
// "mimeapps.list" files of the XDG directories), starting it directly with the URL as one
// argument: no shell sees it. The handler gets the user's environment, not the settings this
// program made for itself.
class GioUrlLauncher final : public UrlLauncher {
 public:
  explicit GioUrlLauncher(const UserEnvironment& environment = UserEnvironment::shared());

  bool canOpenUrl(const std::string& url) override;

 protected:
  std::optional<Error> launch(const std::string& url) override;

 private:
  const UserEnvironment& environment_;
};

}  // namespace platform
