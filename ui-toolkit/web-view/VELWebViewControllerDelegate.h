#pragma once

#include <memory>
#include <optional>

#include "platform/core/Error.h"
#include "platform/core/Url.h"
#include "platform/gfx/Rect.h"
#include "platform/net/UrlRequest.h"
#include "platform/ui/View.h"
#include "platform/ui/WebViewNavigationType.h"

class VELWebViewController;

// News of a web screen's loads and its action button; every operation is optional. Notices
// answer whether they were handled; an empty answer to the question allows the load.
class VELWebViewControllerDelegate {
 public:
  virtual ~VELWebViewControllerDelegate() = default;

  virtual bool webViewControllerDidStartLoad(VELWebViewController& /*controller*/) { return false; }
  virtual bool webViewControllerDidFinishLoad(VELWebViewController& /*controller*/) {
    return false;
  }
  virtual std::optional<bool> webViewControllerShouldStartLoadWithRequest(
      VELWebViewController& /*controller*/, const platform::UrlRequest& /*request*/,
      platform::WebViewNavigationType /*type*/) {
    return std::nullopt;
  }
  virtual bool webViewControllerDidFailWithError(VELWebViewController& /*controller*/,
                                                 const platform::Error& /*error*/) {
    return false;
  }

  // The action button shows only for a delegate that implements this.
  virtual bool implementsShowActionsForURL() const { return false; }
  virtual void webViewControllerShowActionsForURL(
      VELWebViewController& /*controller*/, const std::optional<platform::Url>& /*url*/,
      const platform::Rect& /*fromRect*/, const std::shared_ptr<platform::View>& /*inView*/) {}
};
