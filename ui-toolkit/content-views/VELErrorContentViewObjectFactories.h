#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Error.h"

class VELErrorContentViewObjectDelegate;

// The factories of an error object class T: every kind of error row makes objects of its own
// kind with the toolkit's error image and, where it offers to try again, the button's title.
template <class T>
class VELErrorContentViewObjectFactories {
 public:
  static std::shared_ptr<T> objectWithTitle(std::optional<std::string> title) {
    auto object = std::make_shared<T>(std::move(title));
    object->setErrorImage(T::defaultErrorImage());
    return object;
  }
  static std::shared_ptr<T> objectWithTitle(std::optional<std::string> title,
                                            std::optional<std::string> detailText) {
    auto object = objectWithTitle(std::move(title));
    object->setDetailText(std::move(detailText));
    return object;
  }
  static std::shared_ptr<T> objectWithTitle(std::optional<std::string> title,
                                            std::function<void()> tryAgainHandler) {
    auto object = objectWithTitle(std::move(title));
    object->setButtonTitle(T::tryAgainButtonTitle());
    object->setErrorHandler(std::move(tryAgainHandler));
    return object;
  }
  static std::shared_ptr<T> objectWithTitle(
      std::optional<std::string> title, std::optional<std::string> detailText,
      std::weak_ptr<VELErrorContentViewObjectDelegate> delegate) {
    auto object = objectWithTitle(std::move(title), std::move(detailText));
    object->setButtonTitle(T::tryAgainButtonTitle());
    object->setDelegate(std::move(delegate));
    return object;
  }
  // "No network" for a lost or missing connection, else "no server".
  static std::shared_ptr<T> objectWithNetworkError(const platform::Error& error) {
    return objectWithTitle(T::networkErrorTitle(error));
  }
  // As a network error for URL-loading errors, else the default error title; with try again.
  static std::shared_ptr<T> objectWithError(const platform::Error& error,
                                            std::function<void()> tryAgainHandler) {
    return objectWithTitle(T::errorTitle(error), std::move(tryAgainHandler));
  }
};
