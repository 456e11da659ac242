#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/Classes/UI/CallbackHeaderViewDelegate.h"
#include "app-interop/VSHApp.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "toolbox/VXTHTTPFetcher.h"

// The black bar shown when another app opened this one with an x-callback URL: the calling
// app's icon and name, and a close button. Always 39 points high.
class CallbackHeaderView : public platform::View {
 public:
  static constexpr float kHeight = 39;
  static constexpr float kIconSide = 29;
  // Icons for apps that have none of their own, by screen scale.
  static constexpr const char* kDefaultIconURL =
      "https://ssl.veltrastatic.com/kestrelbox/app-icon-26.png";
  static constexpr const char* kDefaultIconURL2x =
      "https://ssl.veltrastatic.com/kestrelbox/app-icon-52.png";

  // The app's 29-point icon, else the default icon for the scale.
  static std::string iconURLForApp(const std::shared_ptr<VSHApp>& app, float screenScale);

  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  // Shows the app and fetches its icon, stopping the fetch of an earlier app.
  void setApp(std::shared_ptr<VSHApp> app);
  const std::shared_ptr<VSHApp>& app() const { return app_; }
  std::shared_ptr<CallbackHeaderViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CallbackHeaderViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void didTapCancelButton();
  void didTapHeaderView();

  const std::shared_ptr<platform::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<VXTHTTPFetcher>& imageFetcher() const { return imageFetcher_; }

 private:
  void fetchIcon(const std::string& url);
  std::string titleText() const;

  std::shared_ptr<platform::Label> title_;
  std::shared_ptr<platform::ImageView> iconView_;
  std::shared_ptr<platform::Button> cancelButton_;
  std::shared_ptr<platform::TapGestureRecognizer> tapGesture_;
  std::shared_ptr<platform::GestureRecognizerDelegate> tapGestureFilter_;
  std::shared_ptr<VXTHTTPFetcher> imageFetcher_;
  std::shared_ptr<VSHApp> app_;
  std::weak_ptr<CallbackHeaderViewDelegate> delegate_;
};
