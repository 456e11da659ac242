/*
 * Turns the text row into a section heading: light text, no touches, and a spoken label that joins
 * title and detail. Text, fonts and basic layout come from VELTextContentView, and the overrides
 * here adjust its result after calling it.
 */
#include "ui-toolkit/content-views/VELSectionHeaderContentView.h"

#include "platform/core/Format.h"
#include "platform/ui/Accessibility.h"
#include "ui-toolkit/common/VELResources.h"

using namespace platform;

const VELSectionHeaderContentViewClass& VELSectionHeaderContentViewClass::shared() {
  static const VELSectionHeaderContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> VELSectionHeaderContentViewClass::makeContentView() const {
  return View::make<VELSectionHeaderContentView>();
}

float VELSectionHeaderContentViewClass::minimumTextFontSize() const {
  return VELResources::sharedInstance()->minimumCardHeaderFontSize();
}

void VELSectionHeaderContentView::didSetUp() {
  VELTextContentView::didSetUp();
  textLabel()->setTextColor(VELResources::sharedInstance()->lightTextColor());
  setUserInteractionEnabled(false);
  updateAccessibility();
}

void VELSectionHeaderContentView::updateStyleWithEnabled(bool enabled) {
  VELTextContentView::updateStyleWithEnabled(enabled);
  // Set again after the base call, so a header stays non-interactive whatever the base does for an
  // enabled row.
  setUserInteractionEnabled(false);
}

void VELSectionHeaderContentView::layoutSubviews() {
  VELTextContentView::layoutSubviews();
  // Mirrors the subviews for right-to-left only when the view is exactly this class. A subclass
  // with its own metadata is left out, so it can finish its own layout before mirroring.
  if (&metadata() == &VELSectionHeaderContentViewClass::shared()) {
    vel_relayoutSubviewsForRTL(*this);
  }
}

std::optional<std::string> VELSectionHeaderContentView::contentAccessibilityLabel() {
  const auto& cls = contentClass();
  const auto title = cls.textFromObject(object().get());
  const auto detail = cls.detailTextFromObject(object().get());
  // Title "Photos" and detail "12" are read as "Photos, 12". If either is missing, the base class
  // decides the label.
  if (title && detail) return platform::format("%@, %@", *title, *detail);
  return VELTextContentView::contentAccessibilityLabel();
}

std::uint64_t VELSectionHeaderContentView::contentAccessibilityTraits() const {
  return AccessibilityTraitHeader;
}
