#pragma once

#include <optional>

#include "platform/core/Error.h"
#include "platform/net/UrlRequest.h"
#include "platform/ui/WebViewNavigationType.h"

namespace platform {

class WebView;

// Optional questions and news of a web view's main-frame loads, on the main thread. An empty
// answer to the question allows the load.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Asked before every navigation of the main frame, redirects included; false cancels it
  // without any further call.
  virtual std::optional<bool> webViewShouldStartLoad(WebView& /*webView*/,
                                                     const UrlRequest& /*request*/,
                                                     WebViewNavigationType /*type*/) {
    return std::nullopt;
  }
  virtual void webViewDidStartLoad(WebView& /*webView*/) {}
  virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
  // The error's domain is WebViewError::kDomain for pages the engine will not show (code
  // kFrameLoadInterrupted when another navigation replaced the load) and UrlError::kDomain for
  // network failures (kCancelled when the load was stopped).
  virtual void webViewDidFailLoad(WebView& /*webView*/, const Error& /*error*/) {}
};

}  // namespace platform
