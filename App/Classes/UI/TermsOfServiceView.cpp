/*
 * Shows a bundled terms page in a web view that does not scroll itself but sits at full height
 * inside a scroll view. Set-up builds the views and starts the load; the finished load measures
 * the page and asks for layout, which places everything. The measured height doubles as the loaded
 * flag: while it is 0 the buttons stay hidden and content-size changes are ignored. Later size
 * changes run the same measuring again.
 */
#include "App/Classes/UI/TermsOfServiceView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "internal/AppUISupport.h"
#include "platform/core/Locale.h"
#include "ui-toolkit/common/VELIdiom.h"

namespace {

constexpr const char* kPageName = "termsOfService";
constexpr const char* kGermanPageName = "termsOfService_DE";

// Cuts at the first separator: "de_AT" and "de-AT" both give "de". With no separator the search
// answers npos, and substr then returns the whole string.
std::string languageOf(const std::string& localization) {
  const auto end = localization.find_first_of("_-");
  return localization.substr(0, end);
}

}  // namespace

std::optional<std::filesystem::path> TermsOfServiceView::termsOfServicePathForLocaleIdentifier(
    const platform::Bundle& bundle, const std::string& localeIdentifier,
    const std::string& preferredLanguageCode) {
  const char* name = preferredLanguageCode == "de" ? kGermanPageName : kPageName;
  return bundle.pathForResource(name, "html", localeIdentifier + ".lproj");
}

// For the localisations "de-AT" and "en" the language is "de", so the German page is looked for in
// "de-AT.lproj", then "en.lproj", then "en_US.lproj". The language is fixed before the loop and
// does not follow the directory being tried.
std::optional<std::filesystem::path> TermsOfServiceView::termsOfServicePath(
    const platform::Bundle& bundle) {
  const auto localizations = bundle.preferredLocalizations();
  const std::string languageCode = localizations.empty() ? "" : languageOf(localizations.front());
  for (const auto& localization : localizations)
    if (auto path = termsOfServicePathForLocaleIdentifier(bundle, localization, languageCode))
      return path;
  return termsOfServicePathForLocaleIdentifier(
      bundle, platform::Locale::localeIdentifierFromComponents("en", "US"), languageCode);
}

void TermsOfServiceView::didSetUp() {
  View::didSetUp();
  setBackgroundColor(AppBackgroundColor());

  acceptButton_ = VELButton::primaryActionButton();
  acceptButton_->setTitle(AppLocalizedString("TOS_ACCEPT_BUTTON"), platform::ControlStateNormal);
  acceptButton_->setAccessibilityIdentifier(kAcceptIdentifier);
  acceptButton_->sizeToFit();
  addSubview(acceptButton_);
  declineButton_ = VELButton::normalActionButton();
  declineButton_->setTitle(AppLocalizedString("TOS_DECLINE_BUTTON"), platform::ControlStateNormal);
  declineButton_->setAccessibilityIdentifier(kDeclineIdentifier);
  declineButton_->sizeToFit();
  addSubview(declineButton_);

  scrollView_ = platform::View::make<platform::ScrollView>();
  addSubview(scrollView_);
  webView_ = platform::View::make<platform::WebView>();
  webView_->setDelegate(std::static_pointer_cast<TermsOfServiceView>(shared_from_this()));
  // The outer scroll view does the scrolling; the web view is laid out as tall as its page.
  webView_->setScrollEnabled(false);
  scrollView_->addSubview(webView_);
  // The callback holds the view weakly because the view owns both the web view and the observation
  // token; a strong pointer could keep the view alive through its own members.
  contentSizeObservation_ = webView_->observeContentSize(
      [weak = std::weak_ptr<View>(shared_from_this())](const platform::Size&) {
        const auto self = std::static_pointer_cast<TermsOfServiceView>(weak.lock());
        // Before the page has loaded its size waits for the load's end.
        if (!self || self->webViewDesiredHeight_ <= 0) return;
        self->webViewDidFinishLoad(*self->webView_);
      });

  // Comes last, so that the delegate and the size observation are in place before a load can
  // finish.
  if (const auto path = termsOfServicePath(platform::Bundle::main()))
    if (const auto url = platform::Url::parse("file://" + path->string()))
      webView_->loadRequest(platform::UrlRequest(*url));
}

float TermsOfServiceView::contentWidth() const {
  return std::min(bounds().width(), AppMaxContentWidth());
}

// Loads that are not link taps, such as the terms page itself, go ahead in the web view. A tapped
// link is opened outside and answered with false, so the terms stay on screen.
std::optional<bool> TermsOfServiceView::webViewShouldStartLoad(
    platform::WebView&, const platform::UrlRequest& request, platform::WebViewNavigationType type) {
  if (type != platform::WebViewNavigationType::LinkClicked) return true;
  const auto& url = request.url();
  // The placeholder takes the application's locale identifier: "de" turns the privacy path into
  // "/intl/de/policies/privacy/".
  const auto policyPage = [](const char* path) {
    return std::string(kPolicySite) + platform::format(path, plx_applicationLocaleIdentifier());
  };
  std::string target;
  if (url.scheme() == "privacypolicy")
    target = policyPage("/intl/%@/policies/privacy/");
  else if (url.scheme() == "termsofservice")
    target = policyPage("/intl/%@/policies/terms/");
  else
    target = url.absoluteString();
  app_ui::openURL(target);
  return false;
}

// An unbounded height makes the width the only limit, so the answer is the page's full height at
// the content width. The layout requested here also reveals the buttons.
void TermsOfServiceView::webViewDidFinishLoad(platform::WebView& webView) {
  webViewDesiredHeight_ =
      webView.sizeThatFits({contentWidth(), std::numeric_limits<float>::max()}).height;
  setNeedsLayout();
}

void TermsOfServiceView::layoutSubviews() {
  const float width = bounds().width();
  const float height = bounds().height();
  const float contentWidth = this->contentWidth();
  const bool loaded = webViewDesiredHeight_ > 0;
  acceptButton_->setHidden(!loaded);
  declineButton_->setHidden(!loaded);

  // The previous pass set both buttons to a common width; fitting them again brings back their
  // natural sizes for the measurements below.
  acceptButton_->sizeToFit();
  declineButton_->sizeToFit();
  // Three gaps: above accept, between the buttons and below decline. Buttons 44 high with a
  // spacing of 10 need 88 + 30 = 118.
  const float spacing = AppVerticalSpacing();
  const float buttonArea =
      acceptButton_->bounds().height() + declineButton_->bounds().height() + 3 * spacing;
  float scrollHeight = height - 2 - buttonArea;
  if (VELIsPadIdiom()) scrollHeight = std::min(scrollHeight, webViewDesiredHeight_);
  // Centres page and buttons between 2 and the bottom edge when room is left over. On a tablet
  // 1024 high, a page of 500 and a button area of 118 give round((1026 - 618) * 0.5) = 204. A
  // phone's scroll view takes all the height there is, so its top stays at 2.
  const float scrollTop = buttonArea + scrollHeight + 2 < height
                              ? std::round((height + 2 - (buttonArea + scrollHeight)) * 0.5f)
                              : 2;
  scrollView_->setFrame(platform::Rect(std::round((width - contentWidth) * 0.5f), scrollTop,
                                       contentWidth, scrollHeight));
  webView_->setFrame(platform::Rect(0, 0, contentWidth, std::max(webViewDesiredHeight_, 1.0f)));
  scrollView_->setContentSize({contentWidth, webViewDesiredHeight_});

  // The gradient marks a page that continues below the visible part. It is made on first need,
  // added after the scroll view so that it lies over it, and afterwards just hidden or shown.
  if (scrollHeight < webViewDesiredHeight_) {
    if (!buttonAreaTopGradient_) {
      buttonAreaTopGradient_ = platform::View::make<platform::ImageView>();
      if (const auto image = AppImageNamed("tos_button_top_gradient"))
        buttonAreaTopGradient_->setImage(
            image->resizable({}, platform::ImageResizingMode::Stretch));
      addSubview(buttonAreaTopGradient_);
    }
    buttonAreaTopGradient_->setHidden(false);
    // Restores the image's own height before the frame stretches it across the whole view, its
    // lower edge on the scroll view's.
    buttonAreaTopGradient_->sizeToFit();
    const float gradientHeight = buttonAreaTopGradient_->bounds().height();
    buttonAreaTopGradient_->setFrame(
        platform::Rect(0, scrollView_->frame().maxY() - gradientHeight, width, gradientHeight));
  } else if (buttonAreaTopGradient_) {
    buttonAreaTopGradient_->setHidden(true);
  }

  // Both buttons get the width of the wider one, but at least the minimum: 120 and 150 give 180.
  const float buttonWidth = std::max(
      {acceptButton_->bounds().width(), declineButton_->bounds().width(), kMinimumButtonWidth});
  acceptButton_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      {buttonWidth, acceptButton_->bounds().height()}, scrollView_->frame(), spacing));
  // Hangs from the accept button's frame, so that frame must be set first.
  declineButton_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      {buttonWidth, declineButton_->bounds().height()}, acceptButton_->frame(), spacing));
}
