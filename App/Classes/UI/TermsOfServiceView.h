#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "ui-toolkit/common/VELButton.h"

// The terms as a local page chosen by language, with the accept and decline buttons under it
// once the page has loaded; the page's view is as tall as its content at the content width
// (the tablet centres a page that fits, with its buttons, and scrolls only a longer one). Tapped links open outside: the "privacypolicy" and
// "termsofservice" schemes the maker's policy pages, any other link its own address.
class TermsOfServiceView : public platform::View, public platform::WebViewDelegate {
 public:
  static constexpr const char* kAcceptIdentifier = "TermsAcceptButton";
  static constexpr const char* kDeclineIdentifier = "TermsDeclineButton";
  static constexpr const char* kPolicySite = "https://www.veltra.com";
  static constexpr float kMinimumButtonWidth = 180;

  TermsOfServiceView() = default;

  // The page "termsOfService_DE" for the language "de", else "termsOfService", of the
  // localisation's directory; none when it has no such page.
  static std::optional<std::filesystem::path> termsOfServicePathForLocaleIdentifier(
      const platform::Bundle& bundle, const std::string& localeIdentifier,
      const std::string& preferredLanguageCode);
  // The page of the first preferred localisation that has one (the language of the first
  // localisation deciding the page), else that of "en_US".
  static std::optional<std::filesystem::path> termsOfServicePath(const platform::Bundle& bundle);

  const std::shared_ptr<VELButton>& acceptButton() const { return acceptButton_; }
  const std::shared_ptr<VELButton>& declineButton() const { return declineButton_; }
  const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
  const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
  float webViewDesiredHeight() const { return webViewDesiredHeight_; }

  void layoutSubviews() override;

  std::optional<bool> webViewShouldStartLoad(platform::WebView& webView,
                                             const platform::UrlRequest& request,
                                             platform::WebViewNavigationType type) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;

 protected:
  void didSetUp() override;

 private:
  float contentWidth() const;

  std::shared_ptr<platform::ImageView> buttonAreaTopGradient_;
  std::shared_ptr<platform::WebView> webView_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  // The height of the page's content at the content width, once it has loaded.
  float webViewDesiredHeight_ = 0;
  // The page laid out anew (at a new width) sizes the web view again.
  platform::ObservationToken contentSizeObservation_;
  std::shared_ptr<VELButton> acceptButton_;
  std::shared_ptr<VELButton> declineButton_;
};
