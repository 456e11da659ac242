/*
 * Holds an account with its picture source and produces the avatar for it. The avatar starts as
 * the cached picture or the default one and is turned grey, pixel by pixel, when the account
 * cannot be selected. Lookups go through the virtual accessors, so subclasses can supply the
 * account and source in another way.
 */
#include "Shared/SSOAuth/UI/SSOIdentityContentViewObject.h"

#include <cmath>

#include "Shared/SSOAuth/SSOResources.h"
#include "Shared/SSOAuth/UI/SSOIdentityContentView.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/GraphicsContextStack.h"

SSOIdentityContentViewObject::SSOIdentityContentViewObject(
    std::shared_ptr<SSOIdentity> identity, std::shared_ptr<SSOProfileSource> profileSource)
    : identity_(std::move(identity)), profileSource_(std::move(profileSource)) {}

std::shared_ptr<SSOIdentityContentViewObject> SSOIdentityContentViewObject::objectWithIdentity(
    std::shared_ptr<SSOIdentity> identity, std::shared_ptr<SSOProfileSource> profileSource) {
  return std::make_shared<SSOIdentityContentViewObject>(std::move(identity),
                                                        std::move(profileSource));
}

const LMClass& SSOIdentityContentViewObject::classObject() {
  static const LMClass cls("SSOIdentityContentViewObject",
                           &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& SSOIdentityContentViewObject::contentViewClass() const {
  return SSOIdentityContentViewClass::shared();
}

std::shared_ptr<const platform::Image> SSOIdentityContentViewObject::profileImage() const {
  // Read once through the virtual accessor, so the picture lookup and the selectable check are
  // about the same account.
  const auto identity = this->identity();
  const auto source = profileSource();
  std::shared_ptr<const platform::Image> image =
      identity && source ? source->cachedProfileImageForIdentity(identity) : nullptr;
  if (!image) image = SSOResources::resources().defaultAvatar();
  // The default avatar is greyed too, but a row without an account keeps it in colour.
  if (image && identity && !identity->canSelect()) image = disabledImage(*image);
  return image;
}

std::shared_ptr<const platform::Image> SSOIdentityContentViewObject::disabledImage(
    const platform::Image& image) {
  // Black drawn over the picture in the hue blend mode keeps only each pixel's luminosity.
  const float scale = image.scale();
  platform::GraphicsContextStack::beginImageContext(image.size(), true, scale);
  const auto context = platform::GraphicsContextStack::currentContext();
  for (int y = 0; y < image.pixelHeight(); ++y) {
    for (int x = 0; x < image.pixelWidth(); ++x) {
      const auto pixel = image.pixelAt(x, y);
      // The weights add up to 1, so white stays 1 while pure red becomes 0.3 and pure green 0.59.
      const float luminosity =
          (0.3f * pixel.red + 0.59f * pixel.green + 0.11f * pixel.blue) / 255.0f;
      // The context is opaque, so transparency turns into darkness: pure red at alpha 128 is drawn
      // as about 0.15.
      context->setFillColor(platform::Color::white(luminosity * pixel.alpha / 255.0f));
      // The loop counts pixels but the context draws in points: at scale 2, pixel (3, 4) fills the
      // half-point square at (1.5, 2).
      context->fillRect({x / scale, y / scale, 1 / scale, 1 / scale});
    }
  }
  auto result = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  return result;
}
