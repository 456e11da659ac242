#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "ui-toolkit/content-views/VELErrorContentViewObjectDelegate.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// An error in place of a list's content, with an optional try-again button that calls the
// handler or, without one, tells the delegate.
class VELErrorContentViewObject : public VELTextContentViewObject {
 public:
  using ErrorHandler = std::function<void()>;

  using VELTextContentViewObject::VELTextContentViewObject;
  static std::shared_ptr<VELErrorContentViewObject> objectWithTitle(
      std::optional<std::string> title);
  static std::shared_ptr<VELErrorContentViewObject> objectWithTitle(
      std::optional<std::string> title, std::optional<std::string> detailText);
  static std::shared_ptr<VELErrorContentViewObject> objectWithTitle(
      std::optional<std::string> title, ErrorHandler tryAgainHandler);
  static std::shared_ptr<VELErrorContentViewObject> objectWithTitle(
      std::optional<std::string> title, std::optional<std::string> detailText,
      std::weak_ptr<VELErrorContentViewObjectDelegate> delegate);
  // "No network" for a lost or missing connection, else "no server".
  static std::shared_ptr<VELErrorContentViewObject> objectWithNetworkError(
      const platform::Error& error);
  // As a network error for URL-loading errors, else the default error title; with try again.
  static std::shared_ptr<VELErrorContentViewObject> objectWithError(const platform::Error& error,
                                                                    ErrorHandler tryAgainHandler);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;

  const std::optional<std::string>& detailText() const { return detailText_; }
  void setDetailText(std::optional<std::string> text) { detailText_ = std::move(text); }
  const std::shared_ptr<const platform::Image>& errorImage() const { return errorImage_; }
  void setErrorImage(std::shared_ptr<const platform::Image> image) {
    errorImage_ = std::move(image);
  }
  const ErrorHandler& errorHandler() const { return errorHandler_; }
  void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
  std::shared_ptr<VELErrorContentViewObjectDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELErrorContentViewObjectDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::optional<std::string>& buttonTitle() const { return buttonTitle_; }
  void setButtonTitle(std::optional<std::string> title) { buttonTitle_ = std::move(title); }

  // A button title and someone to tell of taps.
  bool wantsButton() const;

 protected:
  // What every factory gives: the toolkit's error image.
  static void setUpForFactory(VELErrorContentViewObject& object);

 private:
  std::optional<std::string> detailText_;
  std::shared_ptr<const platform::Image> errorImage_;
  ErrorHandler errorHandler_;
  std::weak_ptr<VELErrorContentViewObjectDelegate> delegate_;
  std::optional<std::string> buttonTitle_;
};
