#include "platform/system/UrlLauncher.h"

#include "platform/core/SharedInstance.h"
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

void UrlLauncher::setShared(std::shared_ptr<UrlLauncher> launcher) {
  sharedLauncher().set(std::move(launcher));
}

}  // namespace platform
