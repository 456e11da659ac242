/*
 * Holds what an error row shows and whom a tap should reach. The inherited factories create the
 * object and fill it through the setters, calling the static functions here for the default image
 * and texts. The row's view then reads it back, having been chosen through contentViewClass(). The
 * setters do not notify a view that already shows the object, so a change appears after its next
 * update.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "ui-toolkit/content-views/VELErrorContentViewObjectDelegate.h"
#include "ui-toolkit/content-views/VELErrorContentViewObjectFactories.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// An error in place of a list's content, with an optional try-again button that calls the
// handler or, without one, tells the delegate.
class VELErrorContentViewObject
    : public VELTextContentViewObject,
      public VELErrorContentViewObjectFactories<VELErrorContentViewObject> {
 public:
  using ErrorHandler = std::function<void()>;

  using VELTextContentViewObject::VELTextContentViewObject;
  // The error factories, in place of the text object's.
  using VELErrorContentViewObjectFactories<VELErrorContentViewObject>::objectWithTitle;

  // What the factories fill in.
  static std::shared_ptr<const platform::Image> defaultErrorImage();
  // The factories call these through their type parameter T, so an error class can declare its own
  // versions and have them used.
  static std::optional<std::string> tryAgainButtonTitle();
  static std::optional<std::string> networkErrorTitle(const platform::Error& error);
  static std::optional<std::string> errorTitle(const platform::Error& error);

  // Static, for use without an object; objectClass() gives the same answer through a virtual call,
  // so a subclass has to provide both.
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
  // Locks the weak reference, so the result is null when no delegate was set or it has been
  // destroyed.
  std::shared_ptr<VELErrorContentViewObjectDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELErrorContentViewObjectDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::optional<std::string>& buttonTitle() const { return buttonTitle_; }
  void setButtonTitle(std::optional<std::string> title) { buttonTitle_ = std::move(title); }

  // A button title and someone to tell of taps.
  bool wantsButton() const;

 private:
  std::optional<std::string> detailText_;
  std::shared_ptr<const platform::Image> errorImage_;
  // An empty function counts as no handler, and the delegate is then asked instead.
  ErrorHandler errorHandler_;
  // Weak, so a row does not keep alive the delegate, which may itself own the row.
  std::weak_ptr<VELErrorContentViewObjectDelegate> delegate_;
  // Without a title there is no button, even if a handler or delegate is set.
  std::optional<std::string> buttonTitle_;
};
