/*
 * Holds one pending request with its handlers, the caller's thread and an error, all guarded by a
 * single mutex. The factory fills everything but the error, which starts empty and arrives through
 * setError. Getters return copies, so a caller can use a handler after the lock is released.
 */
#include "Shared/SSOAuth/AuthorizerCallback.h"

std::shared_ptr<AuthorizerCallback> AuthorizerCallback::callbackWithRequest(
    std::shared_ptr<platform::UrlRequest> request, Handler handler, DidFinish didFinish,
    std::optional<platform::CallerContext> thread) {
  return std::make_shared<AuthorizerCallback>(PassKey(), std::move(request), std::move(handler),
                                              std::move(didFinish), thread);
}

AuthorizerCallback::AuthorizerCallback(PassKey, std::shared_ptr<platform::UrlRequest> request,
                                       Handler handler, DidFinish didFinish,
                                       std::optional<platform::CallerContext> thread)
    : request_(std::move(request)),
      handler_(std::move(handler)),
      didFinish_(std::move(didFinish)),
      thread_(thread) {}

std::shared_ptr<platform::UrlRequest> AuthorizerCallback::request() const {
  std::lock_guard lock(mutex_);
  return request_;
}

// Null once clear() has run, so check the result before calling it.
AuthorizerCallback::Handler AuthorizerCallback::handler() const {
  std::lock_guard lock(mutex_);
  return handler_;
}

AuthorizerCallback::DidFinish AuthorizerCallback::didFinish() const {
  std::lock_guard lock(mutex_);
  return didFinish_;
}

std::optional<platform::CallerContext> AuthorizerCallback::thread() const {
  std::lock_guard lock(mutex_);
  return thread_;
}

std::optional<platform::Error> AuthorizerCallback::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void AuthorizerCallback::setError(std::optional<platform::Error> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

// One lock covers all four fields, but two getter calls in a row may still fall on either side of
// it.
void AuthorizerCallback::clear() {
  std::lock_guard lock(mutex_);
  request_.reset();
  handler_ = nullptr;
  didFinish_ = nullptr;
  thread_.reset();
}
