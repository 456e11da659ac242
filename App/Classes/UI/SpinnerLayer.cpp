/*
 * Draws a spinner by turning a mask over a still background image. create builds the object and
 * then its two sublayers, startAnimating and stopAnimating act on the mask alone, and
 * layoutSublayers fits both layers to the bounds.
 */
#include "App/Classes/UI/SpinnerLayer.h"

#include <limits>
#include <numbers>

#include "App/Classes/UI/AppResources.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Transaction.h"

namespace {

constexpr const char* kRotationKey = "transform.rotation";
constexpr double kTurnDuration = 1.0;

}  // namespace

// Construction takes two steps: the constructor merely checks the type, and the sublayers exist
// after setUpImages. Use create, because the other methods rely on those layers.
std::shared_ptr<SpinnerLayer> SpinnerLayer::create(std::int64_t type) {
  auto layer = std::make_shared<SpinnerLayer>(type);
  layer->setUpImages(type);
  return layer;
}

SpinnerLayer::SpinnerLayer(std::int64_t type) {
  PLATFORM_ASSERT(type == kTypeLarge || type == kTypeSmall,
                  platform::format("Unknown spinner type %ld", static_cast<long>(type)));
}

void SpinnerLayer::setUpImages(std::int64_t type) {
  const bool large = type == kTypeLarge;
  auto background = AppImageNamed(large ? "spinner_large_background" : "spinner_small_background");
  auto mask = AppImageNamed(large ? "spinner_large_mask" : "spinner_small_mask");
  // If the image is not found, the preferred size keeps its default value.
  if (background) preferredSize_ = background->size();
  backgroundLayer_ = platform::Layer::create();
  backgroundLayer_->setContents(std::move(background));
  maskLayer_ = platform::Layer::create();
  maskLayer_->setContents(std::move(mask));
  backgroundLayer_->setMask(maskLayer_);
  addSublayer(backgroundLayer_);
}

void SpinnerLayer::startAnimating() {
  // A repeated call leaves the running turn alone instead of starting it again from zero.
  if (animating_) return;
  animating_ = true;
  auto turn = platform::KeyframeAnimation::withKeyPath(kRotationKey);
  // The turn ends at the angle where it began, and paced mode keeps the speed even, so the endless
  // repeat shows no jump.
  turn->setValues({0.0f, std::numbers::pi_v<float>, 2 * std::numbers::pi_v<float>});
  turn->setCalculationMode(platform::KeyframeAnimation::CalculationMode::Paced);
  turn->setDuration(kTurnDuration);
  turn->setRepeatCount(std::numeric_limits<float>::infinity());
  platform::Transaction::begin();
  maskLayer_->addAnimation(turn, kRotationKey);
  platform::Transaction::commit();
}

void SpinnerLayer::stopAnimating() {
  if (!animating_) return;
  animating_ = false;
  maskLayer_->removeAllAnimations();
}

void SpinnerLayer::layoutSublayers() {
  platform::Transaction::begin();
  // Without this, the frame changes would be animated implicitly and the images would slide to
  // their new places.
  platform::Transaction::setDisableActions(true);
  backgroundLayer_->setFrame(bounds());
  // A mask is positioned in the coordinates of the layer it masks, hence the background's bounds
  // and not its frame.
  maskLayer_->setFrame(backgroundLayer_->bounds());
  platform::Transaction::commit();
}
