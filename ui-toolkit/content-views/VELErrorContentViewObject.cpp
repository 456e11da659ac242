/*
 * Chooses the texts and image that the error factories put into an object, and links the object to
 * its view class. An error is sorted first by domain and then, for URL errors, by code. The shared
 * VELResources instance is fetched anew on each call, so nothing is cached here.
 */
#include "ui-toolkit/content-views/VELErrorContentViewObject.h"

#include <utility>

#include "platform/net/UrlError.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELContentViewsResources.h"
#include "ui-toolkit/content-views/VELErrorContentView.h"

std::shared_ptr<const platform::Image> VELErrorContentViewObject::defaultErrorImage() {
  return contentViewsErrorImage(*VELResources::sharedInstance());
}

std::optional<std::string> VELErrorContentViewObject::tryAgainButtonTitle() {
  return contentViewsTryAgainButtonString(*VELResources::sharedInstance());
}

// Compares the code alone and does not check the domain. errorTitle checks it first, while
// objectWithNetworkError relies on its caller to pass a URL error.
std::optional<std::string> VELErrorContentViewObject::networkErrorTitle(
    const platform::Error& error) {
  const auto resources = VELResources::sharedInstance();
  if (error.code() == platform::UrlError::kNotConnectedToInternet ||
      error.code() == platform::UrlError::kNetworkConnectionLost) {
    return contentViewsNoNetworkString(*resources);
  }
  return contentViewsNoServerButtonString(*resources);
}

std::optional<std::string> VELErrorContentViewObject::errorTitle(const platform::Error& error) {
  if (error.domain() == platform::UrlError::kDomain) return networkErrorTitle(error);
  return contentViewsDefaultErrorString(*VELResources::sharedInstance());
}

const LMClass& VELErrorContentViewObject::classObject() {
  static const LMClass cls("VELErrorContentViewObject", &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELErrorContentViewObject::contentViewClass() const {
  return VELErrorContentViewClass::shared();
}

// A title with neither a handler nor a live delegate gives no button, as a tap would reach no one.
// The answer can change from true to false when the delegate is destroyed.
bool VELErrorContentViewObject::wantsButton() const {
  return buttonTitle_ && (errorHandler_ || delegate());
}
