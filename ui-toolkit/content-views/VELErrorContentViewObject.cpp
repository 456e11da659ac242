#include "ui-toolkit/content-views/VELErrorContentViewObject.h"

#include <utility>

#include "platform/net/UrlError.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELContentViewsResources.h"
#include "ui-toolkit/content-views/VELErrorContentView.h"

namespace {

std::optional<std::string> networkErrorTitle(const platform::Error& error) {
  const auto resources = VELResources::sharedInstance();
  if (error.code() == platform::UrlError::kNotConnectedToInternet ||
      error.code() == platform::UrlError::kNetworkConnectionLost) {
    return contentViewsNoNetworkString(*resources);
  }
  return contentViewsNoServerButtonString(*resources);
}

std::optional<std::string> tryAgainTitle() {
  return contentViewsTryAgainButtonString(*VELResources::sharedInstance());
}

}  // namespace

void VELErrorContentViewObject::setUpForFactory(VELErrorContentViewObject& object) {
  object.setErrorImage(contentViewsErrorImage(*VELResources::sharedInstance()));
}

std::shared_ptr<VELErrorContentViewObject> VELErrorContentViewObject::objectWithTitle(
    std::optional<std::string> title) {
  auto object = std::make_shared<VELErrorContentViewObject>(std::move(title));
  setUpForFactory(*object);
  return object;
}

std::shared_ptr<VELErrorContentViewObject> VELErrorContentViewObject::objectWithTitle(
    std::optional<std::string> title, std::optional<std::string> detailText) {
  auto object = objectWithTitle(std::move(title));
  object->setDetailText(std::move(detailText));
  return object;
}

std::shared_ptr<VELErrorContentViewObject> VELErrorContentViewObject::objectWithTitle(
    std::optional<std::string> title, ErrorHandler tryAgainHandler) {
  auto object = objectWithTitle(std::move(title));
  object->setButtonTitle(tryAgainTitle());
  object->setErrorHandler(std::move(tryAgainHandler));
  return object;
}

std::shared_ptr<VELErrorContentViewObject> VELErrorContentViewObject::objectWithTitle(
    std::optional<std::string> title, std::optional<std::string> detailText,
    std::weak_ptr<VELErrorContentViewObjectDelegate> delegate) {
  auto object = objectWithTitle(std::move(title), std::move(detailText));
  object->setButtonTitle(tryAgainTitle());
  object->setDelegate(std::move(delegate));
  return object;
}

std::shared_ptr<VELErrorContentViewObject> VELErrorContentViewObject::objectWithNetworkError(
    const platform::Error& error) {
  return objectWithTitle(networkErrorTitle(error));
}

std::shared_ptr<VELErrorContentViewObject> VELErrorContentViewObject::objectWithError(
    const platform::Error& error, ErrorHandler tryAgainHandler) {
  const auto title = error.domain() == platform::UrlError::kDomain
                         ? networkErrorTitle(error)
                         : contentViewsDefaultErrorString(*VELResources::sharedInstance());
  return objectWithTitle(title, std::move(tryAgainHandler));
}

const LMClass& VELErrorContentViewObject::classObject() {
  static const LMClass cls("VELErrorContentViewObject", &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELErrorContentViewObject::contentViewClass() const {
  return VELErrorContentViewClass::shared();
}

bool VELErrorContentViewObject::wantsButton() const {
  return buttonTitle_ && (errorHandler_ || delegate());
}
