#pragma once

#include <memory>

namespace platform {
class WebView;
}

// Supplies the web view of the embedded sign-in page, ready to use, for an app that prepares
// its own.
class SSOWebViewProvider {
 public:
  virtual ~SSOWebViewProvider() = default;
  virtual std::shared_ptr<platform::WebView> webView() = 0;
};
