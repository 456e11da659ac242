/*
 * Shows a spinner centred in a row of fixed height. The indicator is made and started once at
 * set-up, an update refreshes the accessibility identifier, and layout centres the indicator again
 * whenever the row's size changes.
 */
#include "ui-toolkit/content-views/VELLoadingContentView.h"

#include "loom/LMCore.h"
#include "ui-toolkit/content-views/VELLoadingContentViewObject.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

using namespace platform;

const VELLoadingContentViewClass& VELLoadingContentViewClass::shared() {
  static const VELLoadingContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> VELLoadingContentViewClass::makeContentView() const {
  return View::make<VELLoadingContentView>();
}

std::optional<float> VELLoadingContentViewClass::heightForObject(const LMObjectPtr& /*object*/,
                                                                 float /*width*/) const {
  return 44.0f;
}

void VELLoadingContentView::didSetUp() {
  View::didSetUp();
  setAccessibilityIdentifier(std::string(kAutomationIdentifier));
  indicator_ = View::make<ActivityIndicatorView>({}, ActivityIndicatorViewStyle::Gray);
  // The indicator is made with an empty frame, so it needs its natural size before it can be
  // centred.
  indicator_->sizeToFit();
  indicator_->startAnimating();
  addSubview(indicator_);
}

// Accepts a text object as well as a loading one, so either can drive this row. Null or another
// kind leaves the identifier as it was.
void VELLoadingContentView::updateViewWithObject(const LMObjectPtr& object) {
  if (const auto* loading = dynamic_cast<const VELLoadingContentViewObject*>(object.get())) {
    setAccessibilityIdentifier(loading->accessibilityIdentifier());
  } else if (const auto* text = dynamic_cast<const VELTextContentViewObject*>(object.get())) {
    setAccessibilityIdentifier(text->accessibilityIdentifier());
  }
  // Started again on update, so that a reused row spins even if the indicator was stopped in the
  // meantime.
  indicator_->startAnimating();
}

void VELLoadingContentView::layoutSubviews() {
  View::layoutSubviews();
  indicator_->setFrame(LMCenteredFrameForView(*indicator_, *this));
}
