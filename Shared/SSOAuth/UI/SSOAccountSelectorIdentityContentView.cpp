/*
 * Draws an account row with an optional accessory on the right and an optional annotation below
 * the two standard lines. updateViewWithObject() copies the row object's state into the views and
 * picks the accessory, and layoutSubviews() then places everything. The row object's editing and
 * selected flags decide between remove button, check mark and nothing, and boundsForText() narrows
 * the text by the same choice. The remove button reports to the delegate of the row object shown
 * at the time of the tap.
 */
#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentView.h"

#include <cmath>

#include "Shared/SSOAuth/SSOIdentityPrivate.h"
#include "Shared/SSOAuth/SSOResources.h"
#include "platform/ui/Accessibility.h"
#include "ui-toolkit/common/VELButton.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

constexpr float kCheckSide = 24;
// Moves the check mark this much closer to the right edge than the remove button.
constexpr float kCheckRightPaddingReduction = 2;

// Annotations live on SSOIdentityPrivate, so an identity of another type has none.
std::optional<std::string> annotationOf(const SSOIdentity& identity) {
  const auto* known = dynamic_cast<const SSOIdentityPrivate*>(&identity);
  return known ? known->filterAnnotation() : std::nullopt;
}

}  // namespace

const SSOAccountSelectorIdentityContentViewClass&
SSOAccountSelectorIdentityContentViewClass::shared() {
  static const SSOAccountSelectorIdentityContentViewClass metadata;
  return metadata;
}

std::shared_ptr<platform::View> SSOAccountSelectorIdentityContentViewClass::makeContentView()
    const {
  return platform::View::make<SSOAccountSelectorIdentityContentView>();
}

// Light text marks an account that cannot be selected. In remove mode it stays dark, since such an
// account can still be removed. An object of another type, or null, also gets the dark colour.
std::optional<platform::Color> SSOAccountSelectorIdentityContentViewClass::textColorFromObject(
    const LMObject* object) const {
  const auto* row = dynamic_cast<const SSOAccountSelectorIdentityContentViewObject*>(object);
  const auto identity = row ? row->identity() : nullptr;
  const auto resources = VELResources::sharedInstance();
  const bool dimmed = identity && !row->isEditing() && !identity->canSelect();
  return dimmed ? resources->lightTextColor() : resources->darkTextColor();
}

std::optional<std::string> SSOAccountSelectorIdentityContentViewClass::subDetailTextFromObject(
    const LMObject* object) const {
  const auto* row = dynamic_cast<const SSOAccountSelectorIdentityContentViewObject*>(object);
  const auto identity = row ? row->identity() : nullptr;
  if (!identity || row->isEditing()) return std::nullopt;
  auto annotation = annotationOf(*identity);
  // An empty annotation counts as none, so the row keeps its two-line layout.
  if (!annotation || annotation->empty()) return std::nullopt;
  return annotation;
}

void SSOAccountSelectorIdentityContentView::didSetUp() {
  SSOIdentityContentView::didSetUp();
  auto& resources = SSOResources::resources();
  checkedView_ =
      platform::Button::make(platform::ButtonType::Custom, {0, 0, kCheckSide, kCheckSide});
  checkedView_->setImage(resources.checkImage(), platform::ControlStateNormal);
  // The check mark is a button used as a picture: it is disabled and lets touches pass to the row.
  // Image adjustment is turned off because the disabled state would otherwise dim it.
  checkedView_->setEnabled(false);
  checkedView_->setAdjustsImageWhenHighlighted(false);
  checkedView_->setAdjustsImageWhenDisabled(false);
  checkedView_->setUserInteractionEnabled(false);
  checkedView_->setBackgroundColor(platform::Color::clear());

  const std::string removeTitle = resources.stringForID(kSSOAuthRemoveAccount);
  removeButton_ = VELButton::destructiveActionButton();
  removeButton_->setTitle(removeTitle, platform::ControlStateNormal);
  removeButton_->setAccessibilityLabel(removeTitle);
  removeButton_->titleLabel()->setFont(VELResources::sharedInstance()->boldTextFontWithSize(12));
  removeButton_->setContentEdgeInsets({4, 8, 4, 8});
  // The view owns the button and the button owns its handler, so a strong reference here would
  // form a cycle and keep the view alive.
  std::weak_ptr<SSOAccountSelectorIdentityContentView> weakSelf =
      std::static_pointer_cast<SSOAccountSelectorIdentityContentView>(shared_from_this());
  removeButton_->addHandler(
      [weakSelf](platform::Control&) {
        const auto self = weakSelf.lock();
        if (!self || !self->accountObject_) return;
        // The local copy keeps the row object alive during the call, even if the delegate's
        // reaction gives this view another object.
        const auto object = self->accountObject_;
        if (const auto delegate = object->accountDelegate())
          delegate->accountSelectorIdentityContentViewDidTapRemove(*object);
      },
      platform::ControlEventTouchUpInside);
  // Must follow the title, font and insets. The resulting size is what frameForAccessoryView() and
  // boundsForText() reckon with.
  removeButton_->sizeToFit();

  subDetailLabel_ = platform::View::make<platform::Label>();
  // The third line takes its style from the detail label, which the base didSetUp() has to have
  // created.
  subDetailLabel_->setFont(contentClass().detailTextFont());
  subDetailLabel_->setTextColor(detailTextLabel()->textColor());
  subDetailLabel_->setLineBreakMode(detailTextLabel()->lineBreakMode());
  subDetailLabel_->setTextAlignment(detailTextLabel()->textAlignment());
  addSubview(subDetailLabel_);
}

void SSOAccountSelectorIdentityContentView::updateViewWithObject(const LMObjectPtr& object) {
  SSOIdentityContentView::updateViewWithObject(object);
  accountObject_ = std::dynamic_pointer_cast<SSOAccountSelectorIdentityContentViewObject>(object);
  if (!accountObject_) return;
  const auto detail = detailTextLabel();
  // Copied again on each update, after the base has set up the detail label for the new object, so
  // that both lines keep matching.
  subDetailLabel_->setTextAlignment(detail->textAlignment());
  subDetailLabel_->setLineBreakMode(detail->lineBreakMode());
  subDetailLabel_->setTextColor(detail->textColor());
  subDetailLabel_->setText(SSOAccountSelectorIdentityContentViewClass::shared()
                               .subDetailTextFromObject(object.get())
                               .value_or(""));
  updateAccessoryViewVisibility();
  setNeedsLayout();
}

// Editing wins over selected, the same order as in updateAccessoryViewVisibility(); the two must
// agree or the text would leave room for the wrong view.
std::shared_ptr<platform::View> SSOAccountSelectorIdentityContentView::shownAccessory() const {
  if (!accountObject_) return nullptr;
  if (accountObject_->isEditing()) return removeButton_;
  if (accountObject_->isSelected()) return checkedView_;
  return nullptr;
}

// Needs a non-null accountObject_, which its caller has checked. Both branches also take away the
// accessory not in use, since the view may have shown another row before.
void SSOAccountSelectorIdentityContentView::updateAccessoryViewVisibility() {
  if (accountObject_->isEditing()) {
    const auto identity = accountObject_->identity();
    // The remove buttons share one label, so the e-mail address as value tells a screen reader
    // user which account a button belongs to.
    removeButton_->setAccessibilityValue(identity ? identity->userEmail() : std::nullopt);
    removeButton_->setFrame(frameForAccessoryView(*removeButton_));
    addSubview(removeButton_);
    checkedView_->removeFromSuperview();
  } else {
    removeButton_->removeFromSuperview();
    if (accountObject_->isSelected()) {
      checkedView_->setFrame(frameForAccessoryView(*checkedView_));
      // The check mark is silent for screen readers; the selected trait set below carries the same
      // information.
      checkedView_->setIsAccessibilityElement(false);
      addSubview(checkedView_);
    } else {
      checkedView_->removeFromSuperview();
    }
  }
  // Only the selected bit is changed and the other traits are kept. The constant is widened to 64
  // bits before it is inverted, so that the upper bits of the mask are ones.
  std::uint64_t traits = viewTraits();
  if (!accountObject_->isEditing() && accountObject_->isSelected())
    traits |= platform::AccessibilityTraitSelected;
  else
    traits &= ~std::uint64_t{platform::AccessibilityTraitSelected};
  setViewTraits(traits);
  updateAccessibility();
}

// Puts the accessory at the right end of the padded area, centred vertically. With bounds of 320 x
// 60, padding of 8 above and below and 10 on the right, the 24-wide check gets a right padding of
// 8, so x is 312 - 24 = 288 and y is 8 + (44 - 24) / 2 = 18.
platform::Rect SSOAccountSelectorIdentityContentView::frameForAccessoryView(
    const platform::View& accessory) const {
  auto padding = contentClass().paddingFromObject(object().get());
  if (&accessory == checkedView_.get()) padding.right -= kCheckRightPaddingReduction;
  const auto area = bounds().insetBy(padding);
  const auto size = accessory.bounds().size;
  const auto slice = area.divided(size.width, platform::RectEdge::MaxX).first;
  return {slice.origin.x + std::floor((slice.size.width - size.width) / 2),
          slice.origin.y + std::floor((slice.size.height - size.height) / 2), size.width,
          size.height};
}

// Takes the accessory and one more right padding off the base width: a check of 24 and a padding
// of 10 turn 250 into 216. The full padding is used here, without the check's reduction.
platform::Rect SSOAccountSelectorIdentityContentView::boundsForText() const {
  auto text = SSOIdentityContentView::boundsForText();
  if (const auto accessory = shownAccessory()) {
    const auto padding = contentClass().paddingFromObject(object().get());
    text.size.width -= accessory->bounds().size.width + padding.right;
  }
  return text;
}

void SSOAccountSelectorIdentityContentView::layoutSubviews() {
  SSOIdentityContentView::layoutSubviews();
  checkedView_->setFrame(frameForAccessoryView(*checkedView_));
  removeButton_->setFrame(frameForAccessoryView(*removeButton_));
  // Without an annotation the base layout of title and detail stands as it is.
  if (subDetailLabel_->text().empty()) {
    subDetailLabel_->setFrame({});
    return;
  }
  const auto& cls = contentClass();
  const auto text = boundsForText();
  // Measures a label with its own font, line limit and break mode at the narrowed text width.
  const auto heightOf = [&](platform::Label& label) {
    return VELTextContentViewClass::heightOfString(
        label.text().empty() ? VELContentString() : VELContentString(label.text()), label.font(),
        label.numberOfLines(), label.lineBreakMode(), 0, nullptr, text.size.width);
  };
  const auto title = textLabel();
  const auto detail = detailTextLabel();
  const float gap = cls.verticalDistanceBetweenLabels();
  const float titleHeight = heightOf(*title);
  const float detailHeight = heightOf(*detail);
  const float annotationHeight = heightOf(*subDetailLabel_);
  // Centres the three lines as one block. Heights of 20, 16 and 14 with gaps of 2 make 54; in a
  // text area 60 high starting at 0 the lines begin at 3, 25 and 43. A block taller than the area
  // gets a negative offset and sticks out at both ends.
  const float total = titleHeight + gap + detailHeight + gap + annotationHeight;
  float y = text.origin.y + std::floor((text.size.height - total) / 2);
  title->setFrame({text.origin.x, y, text.size.width, titleHeight});
  y += titleHeight + gap;
  detail->setFrame({text.origin.x, y, text.size.width, detailHeight});
  y += detailHeight + gap;
  subDetailLabel_->setFrame({text.origin.x, y, text.size.width, annotationHeight});
}
