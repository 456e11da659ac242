#include "idle-screen/UI/HalcrestSettingsResources.h"

#include "platform/core/Bundle.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

std::string halcrestSettingsText(const std::string& key) {
  return platform::Bundle::main().localizedString(key);
}

std::shared_ptr<const platform::Image> halcrestSettingsImage(const std::string& name) {
  return platform::Image::named(name, platform::Bundle::main(), platform::Screen::main()->scale());
}

std::shared_ptr<platform::ImageView> halcrestSettingsImageView(const std::string& name) {
  auto imageView = platform::View::make<platform::ImageView>();
  imageView->setImage(halcrestSettingsImage(name));
  imageView->sizeToFit();
  imageView->setAccessibilityIdentifier(name);
  return imageView;
}
