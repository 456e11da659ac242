/*
 * Shows a text row whose trailing check mark follows a checkbox object. Binding an object makes
 * the view its delegate and shows its current state; later changes come back through
 * checkboxObject and end in the same showChecked. Reuse undoes the binding. The unchecked state
 * uses a blank image of the mark's size.
 */
#include "ui-toolkit/content-views/VELCheckboxContentView.h"

#include <cmath>

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Accessibility.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELCheckboxContentViewObject.h"

using namespace platform;

const VELCheckboxContentViewClass& VELCheckboxContentViewClass::shared() {
  static const VELCheckboxContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> VELCheckboxContentViewClass::makeContentView() const {
  return View::make<VELCheckboxContentView>();
}

EdgeInsets VELCheckboxContentViewClass::textInsetsFromObject(const LMObject* object) const {
  EdgeInsets insets = VELTextContentViewClass::textInsetsFromObject(object);
  const auto checkmark = VELResources::sharedInstance()->checkmarkImage();
  // Reserves the mark's width plus a 10-point gap, so a 14-point mark takes 24 points from the
  // text.
  insets.right += (checkmark ? checkmark->size().width : 0) + 10;
  return insets;
}

std::shared_ptr<const Image> VELCheckboxContentViewClass::emptyCheckImage() {
  static const std::shared_ptr<const Image> image = [] {
    // Read on the first call only; a check mark of another size later on would not change the
    // blank image.
    const auto checkmark = VELResources::sharedInstance()->checkmarkImage();
    const Size size = checkmark ? checkmark->size() : Size{};
    GraphicsContextStack::beginImageContext(size, false, 0);
    // The image has to be taken while its context is still current, before the matching end call.
    auto drawn = GraphicsContextStack::imageFromCurrentImageContext();
    GraphicsContextStack::endImageContext();
    return drawn;
  }();
  return image;
}

void VELCheckboxContentView::didSetUp() {
  VELTextContentView::didSetUp();
  checkImageView_ = View::make<ImageView>();
  checkImageView_->setImage(VELCheckboxContentViewClass::emptyCheckImage());
  addSubview(checkImageView_);
}

void VELCheckboxContentView::updateViewWithObject(const LMObjectPtr& object) {
  VELTextContentView::updateViewWithObject(object);
  object_ = std::dynamic_pointer_cast<VELCheckboxContentViewObject>(object);
  // An object of another type still gets the base class's text update but no checkbox binding.
  if (!object_) return;
  // The object keeps this only weakly, while the view owns the object, so the two form no cycle.
  // The view itself must be held by a shared_ptr.
  object_->setDelegate(std::dynamic_pointer_cast<VELCheckboxContentView>(shared_from_this()));
  setAccessibilityIdentifier(object_->accessibilityIdentifier());
  showChecked(object_->isChecked());
}

void VELCheckboxContentView::prepareForReuse() {
  VELTextContentView::prepareForReuse();
  // Another view may have bound the same object since; its registration must survive this view's
  // reuse.
  if (object_ && object_->delegate().get() == this) object_->setDelegate({});
  object_.reset();
  setAccessibilityIdentifier(std::nullopt);
}

void VELCheckboxContentView::checkboxObject(VELCheckboxContentViewObject& /*object*/,
                                            bool checked) {
  showChecked(checked);
}

void VELCheckboxContentView::showChecked(bool checked) {
  if (checked) {
    checkImageView_->setImage(VELResources::sharedInstance()->checkmarkImage());
    setViewTraits(viewTraits() | AccessibilityTraitSelected);
  } else {
    checkImageView_->setImage(VELCheckboxContentViewClass::emptyCheckImage());
    // Widened before the complement, because an unsigned 32-bit mask would also clear the upper
    // half of the traits.
    setViewTraits(viewTraits() & ~std::uint64_t{AccessibilityTraitSelected});
  }
  updateAccessibility();
}

void VELCheckboxContentView::layoutSubviews() {
  VELTextContentView::layoutSubviews();
  const auto image = checkImageView_->image();
  const Size size = image ? image->size() : checkImageView_->frame().size;
  const Rect bounds = this->bounds();
  // In a 320 × 44 row with a right padding of 10, a 14 × 11 mark sits at x = 296 and y = 16, with
  // 16.5 rounded down to a whole point.
  checkImageView_->setFrame({bounds.size.width - size.width - contentClass().padding().right,
                             std::floor((bounds.size.height - size.height) / 2), size.width,
                             size.height});
}
