/*
 * Wraps the launch step that subclasses supply in a yes-or-no call, and holds the process-wide
 * launcher, which is the GIO one unless another is set.
 */
#include "platform/system/UrlLauncher.h"

#include "platform/core/SharedInstance.h"
#include "platform/core/Text.h"
#include "platform/core/Url.h"
#include "platform/system/GioUrlLauncher.h"

namespace platform {
namespace {

SharedInstance<UrlLauncher>& sharedLauncher() {
  static SharedInstance<UrlLauncher> instance;
  return instance;
}

}  // namespace

std::shared_ptr<UrlLauncher> UrlLauncher::shared() {
  return sharedLauncher().get([] { return std::make_shared<GioUrlLauncher>(); });
}

bool UrlLauncher::openUrl(const std::string& url, Error* error) {
  auto failure = launch(url);
  // The caller's error is written on failure only. Moving the content out leaves the optional
  // engaged, so the return below still sees the failure.
  if (failure && error) *error = std::move(*failure);
  return !failure;
}

std::optional<std::string> UrlLauncher::schemeOf(const std::string& url) {
  const auto parsed = Url::parse(url);
  if (!parsed || !parsed->isAbsolute()) return std::nullopt;
  return asciiLowercased(parsed->scheme());
}

void UrlLauncher::setShared(std::shared_ptr<UrlLauncher> launcher) {
  sharedLauncher().set(std::move(launcher));
}

}  // namespace platform
