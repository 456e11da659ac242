/*
 * Puts a switch at the right of a text row and keeps the switch, the row's object and the row's
 * accessibility value in step. State comes in through updateViewWithObject() when an object is
 * bound, through setOn() from code, and through switched() when the user moves the switch; only
 * switched() tells the delegate or the block. The view holds its object strongly and the object
 * points back weakly, a link that prepareForReuse() undoes.
 */
#include "ui-toolkit/switch/VELSwitchContentView.h"

#include <cmath>

#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/switch/VELSwitchContentViewObject.h"
#include "ui-toolkit/switch/VELSwitchResources.h"

using namespace platform;

const VELSwitchContentViewClass& VELSwitchContentViewClass::shared() {
  static const VELSwitchContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> VELSwitchContentViewClass::makeContentView() const {
  return View::make<VELSwitchContentView>();
}

EdgeInsets VELSwitchContentViewClass::paddingFromObject(const LMObject* object) const {
  EdgeInsets padding = VELTextContentViewClass::paddingFromObject(object);
  padding.right = kSwitchGap;
  return padding;
}

std::optional<float> VELSwitchContentViewClass::heightForObject(const LMObjectPtr& object,
                                                                float width) const {
  return VELTextContentViewClass::heightForObject(object, width - VELSwitch::kWidth);
}

void VELSwitchContentView::didSetUp() {
  VELTextContentView::didSetUp();
  switch_ = VELSwitch::switchControl();
  // The view owns the switch and the switch keeps the handler, so a strong capture here would form
  // a cycle and the row would never be freed.
  const std::weak_ptr<VELSwitchContentView> weakSelf =
      std::static_pointer_cast<VELSwitchContentView>(shared_from_this());
  switch_->addHandler(
      [weakSelf](Control&) {
        if (const auto self = weakSelf.lock()) self->switched();
      },
      ControlEventValueChanged);
  addSubview(switch_);
}

void VELSwitchContentView::updateViewWithObject(const LMObjectPtr& object) {
  VELTextContentView::updateViewWithObject(object);
  // An object of another kind gives null: the base class has taken it by then, and the switch
  // stays as it was.
  object_ = std::dynamic_pointer_cast<VELSwitchContentViewObject>(object);
  if (!object_) return;
  object_->setSwitchContentView(std::static_pointer_cast<VELSwitchContentView>(shared_from_this()));
  // A state set in code sends no value-changed event, so binding a row does not run switched() and
  // report a change nobody made.
  switch_->setOn(object_->isOn(), false);
  updateSwitch(object_->isOn());
  if (const auto& identifier = object_->accessibilityIdentifier()) {
    setAccessibilityIdentifier(identifier);
    switch_->setAccessibilityIdentifier(*identifier + "_switch");
  }
  switch_->setAccessibilityLabel(object_->title());
  switch_->setEnabled(object_->isSwitchEnabled());
  showSwitchState();
}

void VELSwitchContentView::prepareForReuse() {
  VELTextContentView::prepareForReuse();
  // Another view may have bound the object since, and its link must survive this view's reuse.
  if (object_ && object_->switchContentView().get() == this) object_->setSwitchContentView({});
  object_.reset();
  // Binding sets the identifiers only when the object has one, so without this the next row could
  // carry the old ones.
  setAccessibilityIdentifier(std::nullopt);
  switch_->setAccessibilityIdentifier(std::nullopt);
  switch_->setAccessibilityLabel(std::nullopt);
  switch_->setEnabled(true);
}

void VELSwitchContentView::layoutSubviews() {
  VELTextContentView::layoutSubviews();
  const Size size = switch_->frame().size;
  const Rect bounds = this->bounds();
  const float right = contentClass().paddingFromObject(object_.get()).right;
  // In a 320 x 60 row the switch goes to x = 320 - 60 - 13 = 247 and y = floor(16.5) = 16, a whole
  // number.
  switch_->setFrame({bounds.size.width - size.width - right,
                     std::floor((bounds.size.height - size.height) / 2), size.width, size.height});
  // True for exactly this class: a subclass with its own metadata() does not get this call.
  if (&metadata() == &VELSwitchContentViewClass::shared()) vel_relayoutSubviewsForRTL(*this);
}

Rect VELSwitchContentView::boundsForText() const {
  Rect text = VELTextContentView::boundsForText();
  text.size.width -= switch_->frame().size.width + VELSwitchContentViewClass::kSwitchGap;
  return text;
}

void VELSwitchContentView::switched() {
  const bool on = switch_->isOn();
  showSwitchState();
  if (!object_) return;
  // Stored before anyone is told, so the delegate and the block already read the new state from
  // the object.
  object_->setOn(on);
  updateSwitch(on);
  const auto delegate = object_->delegate();
  if (delegate && delegate->switchObject(*object_, on)) return;
  if (object_->switchBlock()) object_->switchBlock()(*object_, object_->elementID(), on);
}

void VELSwitchContentView::setOn(bool on, bool animated) {
  switch_->setOn(on, animated);
  if (object_) object_->setOn(on);
  updateSwitch(on);
  showSwitchState();
}

void VELSwitchContentView::setSwitchEnabled(bool enabled) {
  switch_->setEnabled(enabled);
  if (object_) object_->setSwitchEnabled(enabled);
}

void VELSwitchContentView::showSwitchState() {
  const auto resources = VELResources::sharedInstance();
  setAccessibilityValue(switch_->isOn() ? switchA11yLabelOnString(*resources)
                                        : switchA11yLabelOffString(*resources));
}
