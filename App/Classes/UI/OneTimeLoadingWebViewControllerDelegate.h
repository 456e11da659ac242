#pragma once

#include "platform/core/Error.h"

class OneTimeLoadingWebViewController;

// Hears the page's failed loads; the screen itself neither retries nor shows them.
class OneTimeLoadingWebViewControllerDelegate {
 public:
  virtual ~OneTimeLoadingWebViewControllerDelegate() = default;
  virtual void oneTimeLoadingWebViewControllerDidFailLoadWithError(
      OneTimeLoadingWebViewController& /*controller*/, const platform::Error& /*error*/) {}
};
