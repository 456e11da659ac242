#pragma once

#include <string>

#include "platform/system/UrlLauncher.h"

namespace platform {

// Opens URLs with the desktop's default handler of their scheme (the desktop entries and
// "mimeapps.list" files of the XDG directories), starting it directly with the URL as one
// argument: no shell sees it.
class GioUrlLauncher final : public UrlLauncher {
 public:
  bool canOpenUrl(const std::string& url) override;
  bool openUrl(const std::string& url) override;
};

}  // namespace platform
