#pragma once

#include <memory>

#include "App/Classes/UI/LoadingView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

// A web view under a waiting page that goes away for good after the first load.
class OneTimeLoadingWebView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  // Fades the waiting page out over 0.5 s and then drops it; nothing once it is gone.
  void stopLoading();

  const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
  // Null once the first load has faded it out.
  const std::shared_ptr<LoadingView>& loadingView() const { return loadingView_; }

 private:
  std::shared_ptr<platform::WebView> webView_;
  std::shared_ptr<LoadingView> loadingView_;
};
