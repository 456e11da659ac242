/*
 * Lays a loading view over a web view of the same bounds and fades that cover out on request.
 * loadingView_ doubles as the state: it is set until a fade completes and null afterwards.
 */
#include "App/Classes/UI/OneTimeLoadingWebView.h"

namespace {

constexpr double kFadeDuration = 0.5;

}  // namespace

void OneTimeLoadingWebView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  webView_ = View::make<platform::WebView>(bounds());
  webView_->setScalesPageToFit(true);
  addSubview(webView_);
  loadingView_ = View::make<LoadingView>(bounds());
  addSubview(loadingView_);
}

void OneTimeLoadingWebView::layoutSubviews() {
  webView_->setFrame(bounds());
  if (loadingView_) loadingView_->setFrame(bounds());
}

void OneTimeLoadingWebView::stopLoading() {
  if (!loadingView_) return;
  const std::weak_ptr<View> weakSelf = shared_from_this();
  const std::shared_ptr<LoadingView> fading = loadingView_;
  View::animate(
      kFadeDuration, [fading] { fading->setAlpha(0); },
      [weakSelf, fading](bool finished) {
        // An interrupted fade keeps loadingView_, so a later stopLoading() can run it again.
        if (!finished) return;
        fading->removeFromSuperview();
        const auto self = std::static_pointer_cast<OneTimeLoadingWebView>(weakSelf.lock());
        if (self && self->loadingView_ == fading) self->loadingView_.reset();
      });
}
