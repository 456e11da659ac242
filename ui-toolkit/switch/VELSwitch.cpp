/*
 * Implements an on/off switch drawn from images: a track and a thumb slide inside a masked view,
 * and the two labels are children of the thumb, so they travel with it. Set-up builds the views
 * and gesture recognizers; the factory then installs the images and insets, with the thumb before
 * the labels because label frames are computed from its size. Taps, drags and setOn change on_ and
 * then share one update method, which moves thumb and track to their end positions. Only taps and
 * drags that change the value notify listeners.
 */
#include "ui-toolkit/switch/VELSwitch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/switch/VELSwitchResources.h"

using namespace platform;

namespace {

constexpr float kThumbInset = 2;
constexpr float kLabelGap = 2;
constexpr float kOnProgress = 0.5f;

// Looks at the first preferred language only, and rfind with position 0 matches only at its start.
// "en-GB" counts as English; a list of "fr" then "en" does not, and neither does an empty list, so
// both get the "I" and "O" labels.
bool prefersEnglish() {
  const auto languages = Locale::preferredLanguages();
  return !languages.empty() && languages.front().rfind("en", 0) == 0;
}

}  // namespace

const VELSwitchClass& VELSwitchClass::shared() {
  static const VELSwitchClass metadata;
  return metadata;
}

std::shared_ptr<VELSwitch> VELSwitch::switchControl() {
  auto control = View::make<VELSwitch>({0, 0, kWidth, kHeight});
  const auto resources = VELResources::sharedInstance();
  control->setTrackImage(switchTrackImage(*resources));
  control->setTrackMaskImage(switchMaskImage(*resources));
  control->setThumbImage(switchThumbImage(*resources));
  control->setThumbInsetX(kThumbInset);
  control->setThumbInsetY(kThumbInset);
  const bool english = prefersEnglish();
  control->setLabelOnImage(switchLabelWithResourceName(*resources, english ? "on" : "I"));
  control->setLabelOffImage(switchLabelWithResourceName(*resources, english ? "off" : "O"));
  // Repeated after the images are set, because the end positions depend on the thumb's width,
  // which was still zero during set-up.
  control->updateSwitchWithAnimation(false, false);
  return control;
}

void VELSwitch::didSetUp() {
  Control::didSetUp();
  setClipsToBounds(true);
  maskView_ = View::make<View>(bounds());
  trackImageView_ = View::make<ImageView>();
  thumbImageView_ = View::make<ImageView>();
  thumbImageView_->setUserInteractionEnabled(true);
  labelOn_ = View::make<ImageView>();
  labelOff_ = View::make<ImageView>();
  maskView_->addSubview(trackImageView_);
  maskView_->addSubview(thumbImageView_);
  thumbImageView_->addSubview(labelOn_);
  thumbImageView_->addSubview(labelOff_);
  addSubview(maskView_);

  // The control owns the recognizers and they own these actions, so a shared pointer here would
  // form a cycle and keep the control alive. shared_from_this also needs an existing shared owner,
  // so this cannot run from a constructor.
  const std::weak_ptr<VELSwitch> weakSelf = std::static_pointer_cast<VELSwitch>(shared_from_this());
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addAction([weakSelf](GestureRecognizer&) {
    if (const auto self = weakSelf.lock()) self->handleTap();
  });
  addGestureRecognizer(tap);
  auto pan = std::make_shared<PanGestureRecognizer>();
  pan->setMinimumNumberOfTouches(1);
  pan->addAction([weakSelf](GestureRecognizer& recognizer) {
    if (const auto self = weakSelf.lock()) {
      self->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
    }
  });
  addGestureRecognizer(pan);

  updateSwitchWithAnimation(false, false);
  setIsAccessibilityElement(true);
  setAccessibilityTraits(AccessibilityTraitButton);
  setAccessibilityHint(switchA11yHintString(*VELResources::sharedInstance()));
  updateAccessibilityValue();
}

// Sends no value-changed action, so code that sets the switch from a listener does not trigger
// itself.
void VELSwitch::setOn(bool on, bool animated) {
  on_ = on;
  updateSwitchWithAnimation(animated, false);
}

void VELSwitch::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  setAlpha(enabled ? 1.0f : 0.4f);
}

void VELSwitch::setTrackImage(std::shared_ptr<const Image> image) {
  // The size is read before the image is moved away. A null image gives an empty frame.
  const Size size = image ? image->size() : Size{};
  trackImageView_->setImage(std::move(image));
  // Centres the track on the left edge, the off position, so the right half of the image shows. An
  // update has to follow if the switch is on.
  trackImageView_->setFrame({-size.width / 2, 0, size.width, size.height});
}

void VELSwitch::setTrackMaskImage(std::shared_ptr<const Image> image) {
  auto mask = Layer::create();
  mask->setFrame(bounds());
  mask->setContents(std::move(image));
  maskView_->layer().setMask(mask);
}

// Keeps the origin and changes the size only. Labels already set are not placed again, so the
// thumb image has to come first.
void VELSwitch::setThumbImage(std::shared_ptr<const Image> image) {
  const Size size = image ? image->size() : Size{};
  thumbImageView_->setImage(std::move(image));
  Rect frame = thumbImageView_->frame();
  frame.size = size;
  thumbImageView_->setFrame(frame);
}

void VELSwitch::setThumbInsetX(float inset) {
  thumbInsetX_ = inset;
  Rect frame = thumbImageView_->frame();
  frame.origin.x = inset;
  thumbImageView_->setFrame(frame);
}

void VELSwitch::setThumbInsetY(float inset) {
  thumbInsetY_ = inset;
  Rect frame = thumbImageView_->frame();
  frame.origin.y = inset;
  thumbImageView_->setFrame(frame);
}

float VELSwitch::thumbWidth() const {
  return thumbImageView_->frame().size.width;
}

// Space beside the thumb for a label. With a width of 50 and a thumb of 20, it is 50 - 20 - 2 =
// 28.
float VELSwitch::getLabelAvailableWidth() const {
  return kWidth - thumbWidth() - kLabelGap;
}

void VELSwitch::setLabelOnImage(std::shared_ptr<const Image> image) {
  labelOn_->setImage(std::move(image));
  labelOn_->sizeToFit();
  const Size label = labelOn_->frame().size;
  const Size thumb = thumbImageView_->frame().size;
  // The coordinates are the thumb's, so a negative x puts the label to its left, where there is
  // room when the switch is on. With 28 points available and a label 9 wide, x is ceil(-14 - 4.5)
  // = -18.
  labelOn_->setFrame({std::ceil(-getLabelAvailableWidth() / 2 - label.width / 2),
                      std::ceil(thumb.height / 2 - label.height / 2), label.width, label.height});
}

void VELSwitch::setLabelOffImage(std::shared_ptr<const Image> image) {
  labelOff_->setImage(std::move(image));
  labelOff_->sizeToFit();
  const Size label = labelOff_->frame().size;
  const Size thumb = thumbImageView_->frame().size;
  // Mirrors the on label to the thumb's right: with the same sizes, ceil(20 + 14 - 4.5) = 30.
  labelOff_->setFrame({std::ceil(thumb.width + getLabelAvailableWidth() / 2 - label.width / 2),
                       std::ceil(thumb.height / 2 - label.height / 2), label.width, label.height});
}

// Moves by centres. With a width of 50, a thumb of 20 and an inset of 2, the thumb's centre goes
// to 38 for on and 12 for off, while the track's centre goes to the right or left edge.
void VELSwitch::updateSwitchWithAnimation(bool animated, bool sendActions) {
  const float halfThumb = thumbWidth() / 2;
  const float width = frame().size.width;
  const float thumbX = on_ ? width - halfThumb - thumbInsetX_ : halfThumb + thumbInsetX_;
  const float trackX = on_ ? width : 0;
  const std::weak_ptr<VELSwitch> weakSelf = std::static_pointer_cast<VELSwitch>(shared_from_this());
  View::animate(
      animated ? kAnimationDuration : 0,
      [this, thumbX, trackX] {
        thumbImageView_->setCenter({thumbX, thumbImageView_->center().y});
        trackImageView_->setCenter({trackX, trackImageView_->center().y});
      },
      [weakSelf, sendActions](bool) {
        const auto self = weakSelf.lock();
        if (!self) return;
        self->updateAccessibilityValue();
        if (sendActions) self->sendActionsForControlEvents(ControlEventValueChanged);
      });
}

void VELSwitch::updateAccessibilityValue() {
  const auto resources = VELResources::sharedInstance();
  setAccessibilityValue(on_ ? switchA11yLabelOnString(*resources)
                            : switchA11yLabelOffString(*resources));
}

void VELSwitch::handleTap() {
  if (!isEnabled()) return;
  // A tap always flips the value, so the action is sent unconditionally; a drag has to compare
  // first.
  on_ = !on_;
  updateSwitchWithAnimation(true, true);
}

void VELSwitch::handlePan(PanGestureRecognizer& recognizer) {
  if (!isEnabled()) return;
  const Rect thumb = thumbImageView_->frame();
  // Share of the thumb's travel, 0 at the off end and 1 at the on end. With a width of 50, a thumb
  // of 20 and an inset of 2, the travel is 26, so an origin of 15 gives 13 / 26 = 0.5.
  const float progress =
      (thumb.origin.x - thumbInsetX_) / (frame().size.width - 2 * thumbInsetX_ - thumb.size.width);
  switch (recognizer.state()) {
    case GestureRecognizerState::Began:
    case GestureRecognizerState::Changed: {
      const float moved = thumb.origin.x + recognizer.translationInView(thumbImageView_.get()).x;
      Rect frame = thumb;
      const float rightmost = bounds().size.width - thumb.size.width - thumbInsetX_;
      // Keeps the thumb between the two insets however far the finger goes.
      frame.origin.x = std::max(thumbInsetX_, std::min(moved, rightmost));
      thumbImageView_->setFrame(frame);
      const Size track = trackImageView_->frame().size;
      // Slides the track from -width / 2 at progress 0 to 0 at progress 1. This meets the animated
      // on position when the image is twice as wide as the control.
      trackImageView_->setFrame(
          {progress * track.width / 2 - track.width / 2, 0, track.width, track.height});
      const float fingerX = recognizer.locationInView(this).x;
      if (fingerX >= bounds().minX() && fingerX <= bounds().maxX()) {
        // The translation is added to the thumb's current origin, so it is cleared once used or it
        // would count again. It is left to build up while the finger is outside the control, so
        // the thumb stays at its end until the finger comes back.
        recognizer.setTranslation({0, 0}, thumbImageView_.get());
      }
      break;
    }
    case GestureRecognizerState::Ended: {
      // Exactly half way counts as off. A drag that ends on the side it began still animates the
      // thumb to its end, but sends no action.
      const bool on = progress > kOnProgress;
      const bool changed = on != on_;
      on_ = on;
      updateSwitchWithAnimation(true, changed);
      break;
    }
    default:
      break;
  }
}
