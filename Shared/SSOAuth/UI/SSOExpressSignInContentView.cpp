/*
 * Extends the identity card with a button to continue as the shown account and a footer link to
 * choose another one. Updating the view with a cell object sets the button title and hands the
 * footer to the object's sign-in delegate, or withdraws it. Taps on the button go straight to the
 * service, while the link opens the account interface; both report their result to that same
 * delegate. A change in the device's account list clears an express identity that is no longer
 * valid and refreshes the card. Without a cell object of the expected type, taps and list changes
 * are ignored.
 */
#include "Shared/SSOAuth/UI/SSOExpressSignInContentView.h"

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOResources.h"
#include "internal/SSOUISupport.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/AttributedString.h"
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/common/VELResources.h"

using sso_auth_ui::text;

namespace {

// The room exceeds the button height by 10, which becomes the gap between the identity content and
// the button.
constexpr float kButtonRoom = 60;
constexpr float kButtonHeight = 50;

}  // namespace

const SSOExpressSignInContentViewClass& SSOExpressSignInContentViewClass::shared() {
  // Built on the first call and then shared; C++ makes the initialization of a function-local
  // static thread-safe.
  static const SSOExpressSignInContentViewClass metadata;
  return metadata;
}

std::shared_ptr<platform::View> SSOExpressSignInContentViewClass::makeContentView() const {
  return platform::View::make<SSOExpressSignInContentView>();
}

platform::EdgeInsets SSOExpressSignInContentViewClass::paddingFromObject(
    const LMObject* object) const {
  auto padding = SSOIdentityContentViewClass::paddingFromObject(object);
  // Keeps the inherited content clear of the button: a base bottom padding of 16 becomes 76.
  padding.bottom += kButtonRoom;
  return padding;
}

std::optional<float> SSOExpressSignInContentViewClass::heightForObject(const LMObjectPtr& object,
                                                                       float width) const {
  // Without a base height the result is the button's room alone, 60. The amount must match the
  // padding added above, or the content would be squeezed or leave a gap.
  return SSOIdentityContentViewClass::heightForObject(object, width).value_or(0) + kButtonRoom;
}

void SSOExpressSignInContentView::didSetUp() {
  SSOIdentityContentView::didSetUp();
  const auto resources = VELResources::sharedInstance();
  // The view owns the button, and the button owns its handler, so a strong capture would keep the
  // view alive forever.
  std::weak_ptr<SSOExpressSignInContentView> weakSelf =
      std::static_pointer_cast<SSOExpressSignInContentView>(shared_from_this());

  signInButton_ = VELButton::primaryActionButton();
  signInButton_->titleLabel()->setFont(resources->mediumTextFontWithSize(14));
  signInButton_->setContentEdgeInsets({4, 8, 4, 8});
  signInButton_->addHandler(
      [weakSelf](platform::Control&) {
        if (const auto self = weakSelf.lock()) self->signInDidTap();
      },
      platform::ControlEventTouchUpInside);
  addSubview(signInButton_);

  chooseAccountLabel_ = View::make<LMAttributedLabel>();
  chooseAccountLabel_->setBackgroundColor(platform::Color::clear());
  chooseAccountLabel_->setUserInteractionEnabled(true);
  chooseAccountLabel_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                           platform::AutoresizingFlexibleHeight);
  chooseAccountLabel_->setTextAlignment(platform::TextAlignment::Center);
  chooseAccountLabel_->setLinkColor(resources->lightTextColor());
  chooseAccountLabel_->setFont(resources->mediumTextFontWithSize(14));
  chooseAccountLabel_->setLinksHaveUnderlines(true);
  chooseAccountLabel_->setDelegate(weakSelf);
  const std::string linkText = text(kSSOAuthButtonChooseAnotherAccount);
  chooseAccountLabel_->setText(linkText);
  // The link covers the whole text. Its length is taken from an attributed string because
  // linkText.length() counts bytes, which can exceed the character count in translated text.
  chooseAccountLabel_->addLink(*platform::Url::parse(kChooseAccountURL),
                               {0, platform::AttributedString(linkText).length()});
  // Must come before the width is read, since footer and label are both given that width. Starting
  // at equal size, the flexible mask then lets the label fill the footer when the footer is
  // resized.
  chooseAccountLabel_->sizeToFit();
  const auto labelWidth = chooseAccountLabel_->bounds().size.width;
  footerView_ = View::make<platform::View>({0, 0, labelWidth, kFooterHeight});
  chooseAccountLabel_->setFrame({0, 0, labelWidth, kFooterHeight});
  footerView_->addSubview(chooseAccountLabel_);

  listObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kSSOAuthIdentityListDidChangeNotification, [weakSelf](const platform::Notification&) {
        if (const auto self = weakSelf.lock()) self->identityListDidChange();
      });
}

void SSOExpressSignInContentView::updateViewWithObject(const LMObjectPtr& object) {
  SSOIdentityContentView::updateViewWithObject(object);
  // The cast gives null for an object of another type, which also drops the previous cell object,
  // so later taps do not act on it.
  cellObject_ = std::dynamic_pointer_cast<SSOExpressSignInContentViewObject>(object);
  if (!cellObject_) return;
  const auto identity = cellObject_->identity();
  std::optional<std::string> title;
  if (identity) {
    const auto name = identity->userFullName();
    // An empty name is treated like none, so the title does not end up with a blank where the name
    // belongs.
    title = name && !name->empty()
                ? platform::format(text(kSSOAuthButtonContinueSignInFullName), *name)
                : text(kSSOAuthButtonContinueSignInDefault);
  }
  signInButton_->setTitle(title, platform::ControlStateNormal);
  signInButton_->setAccessibilityLabel(title);
  // Without an account there is nothing to continue with: no button to tap.
  signInButton_->setHidden(!identity);
  const auto delegate = cellObject_->signInDelegate();
  if (!delegate) return;
  // The footer is withheld only for exactly one known account without the override. With none or
  // with two, the user still needs the link.
  const bool single =
      !cellObject_->alwaysShowSelectFooter() && cellObject_->service()->identities().size() == 1;
  delegate->expressSignInContentViewSetFooter(*this, single ? nullptr : footerView_);
}

void SSOExpressSignInContentView::layoutSubviews() {
  SSOIdentityContentView::layoutSubviews();
  if (!object()) {
    signInButton_->setFrame({});
  } else {
    // Uses the base class's padding on purpose: this view's own padding already excludes the
    // button's room. In a view 200 high with a base bottom padding of 10, the area ends at 190 and
    // the button spans 140 to 190.
    const auto& cls = SSOIdentityContentViewClass::shared();
    const auto area = bounds().insetBy(cls.paddingFromObject(object().get()));
    signInButton_->setFrame(area.divided(kButtonHeight, platform::RectEdge::MaxY).first);
  }
  // Comes after the frames are set, since it works on the subviews' finished left-to-right layout.
  vel_relayoutSubviewsForRTL(*this);
}

void SSOExpressSignInContentView::signInDidTap() {
  if (!cellObject_) return;
  // The callback keeps this object, so the result goes to the delegate of the cell that was tapped
  // even if the view shows another object by then.
  const auto object = cellObject_;
  const auto service = object->service();
  const auto identity = service->recentlySelectedIdentity();
  if (!identity) return;
  std::weak_ptr<SSOExpressSignInContentView> weakSelf =
      std::static_pointer_cast<SSOExpressSignInContentView>(shared_from_this());
  service->signInIdentity(
      identity, [weakSelf, object](const std::shared_ptr<SSOIdentity>& identity,
                                   const std::optional<platform::Error>& error) {
        const auto self = weakSelf.lock();
        const auto delegate = object->signInDelegate();
        // Both success and failure are passed on, but only while the view and the delegate still
        // exist.
        if (self && delegate)
          delegate->expressSignInContentViewDidSignInIdentity(*self, identity, error);
      });
}

void SSOExpressSignInContentView::chooseAnotherAccount() {
  if (!cellObject_) return;
  const auto object = cellObject_;
  const auto service = object->service();
  // Stored in a member so that the controller outlives this call while its interface is in use.
  interfaceController_ = SSOInterfaceController::create(service);
  interfaceController_->setDelegate(object->interfaceDelegate());
  std::weak_ptr<SSOExpressSignInContentView> weakSelf =
      std::static_pointer_cast<SSOExpressSignInContentView>(shared_from_this());
  // Shared by both paths below. It captures the view weakly, because the view owns the controller
  // that receives this callback.
  const auto report = [weakSelf, object](const std::shared_ptr<SSOIdentity>& identity,
                                         const std::optional<platform::Error>& error) {
    const auto self = weakSelf.lock();
    if (!self) return;
    self->interfaceController_.reset();
    // Backing out is not a result: the delegate hears nothing and the card stays as it was.
    if (error && SSOError::isCanceledError(*error)) return;
    if (const auto delegate = object->signInDelegate())
      delegate->expressSignInContentViewDidSignInIdentity(*self, identity, error);
  };
  if (const auto shown = object->identity()) {
    // The express identity stands in when no account was chosen on the device yet.
    const std::shared_ptr<SSOIdentity> recent = service->recentlySelectedIdentity();
    // If the recent account is A and the card shows B, the switch starts from A; B is used only
    // when there is no recent one. The wrapper drops the callback's first argument so that the
    // rest fits report.
    interfaceController_->startSwitchAccount(
        recent ? recent : shown,
        [report](const auto&, const std::shared_ptr<SSOIdentity>& newIdentity,
                 const std::optional<platform::Error>& error) { report(newIdentity, error); });
  } else {
    interfaceController_->startSignIn(report);
  }
}

bool SSOExpressSignInContentView::attributedLabelDidSelectTextCheckingResult(
    LMAttributedLabel& /*label*/, const platform::TextCheckingResult& /*result*/,
    platform::Point /*point*/) {
  // The label has a single link, so there is no need to look at which result was tapped.
  chooseAnotherAccount();
  return true;
}

std::optional<bool> SSOExpressSignInContentView::attributedLabelShouldPresentActionSheet(
    LMAttributedLabel& /*label*/, platform::ActionSheet& /*actionSheet*/,
    const platform::TextCheckingResult& /*result*/, platform::Point /*point*/) {
  // Declines the sheet, since the link's URL only makes the text tappable and is no page to open
  // or copy.
  return false;
}

void SSOExpressSignInContentView::identityListDidChange() {
  if (!cellObject_) return;
  const auto& express = cellObject_->expressIdentity();
  // A valid express identity needs no change. If it is absent or no longer valid, the card is
  // rebuilt, which also counts the accounts again for the footer.
  if (express && cellObject_->service()->isValidIdentity(express)) return;
  cellObject_->setExpressIdentity(nullptr);
  updateViewWithObject(cellObject_);
}
