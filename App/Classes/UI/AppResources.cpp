#include "App/Classes/UI/AppResources.h"

#include <optional>

#include "platform/core/Bundle.h"
#include "ui-toolkit/common/VELResources.h"

std::shared_ptr<const platform::Image> AppImageNamed(const std::string& name) {
  return VELResources::sharedInstance()->imageWithResourceName(name, std::nullopt);
}

std::string AppLocalizedString(const std::string& key) {
  return platform::Bundle::main().localizedString(key);
}

std::string AppLocalizedDeviceModel() {
  // The program runs on a computer whose hardware model means nothing to its user.
  return AppLocalizedString("THIS_DEVICE_KIND");
}
