/*
 * Keeps the state of one authorization call behind a single mutex, so it can be read and updated
 * from different threads. The request, callbacks and caller context are fixed at construction;
 * only the error changes later, through setError.
 */
#include "oauth2/VXTOAuth2AuthorizationArgs.h"

std::shared_ptr<VXTOAuth2AuthorizationArgs> VXTOAuth2AuthorizationArgs::argsWithRequest(
    std::shared_ptr<platform::UrlRequest> request, DidFinish didFinish,
    CompletionHandler completionHandler, std::optional<platform::CallerContext> thread) {
  // The constructor has to be public for make_shared, but PassKey is private to the class, so this
  // factory stays the one way to build an instance.
  return std::make_shared<VXTOAuth2AuthorizationArgs>(
      PassKey(), std::move(request), std::move(didFinish), std::move(completionHandler), thread);
}

VXTOAuth2AuthorizationArgs::VXTOAuth2AuthorizationArgs(
    PassKey, std::shared_ptr<platform::UrlRequest> request, DidFinish didFinish,
    CompletionHandler completionHandler, std::optional<platform::CallerContext> thread)
    : request_(std::move(request)),
      didFinish_(std::move(didFinish)),
      completionHandler_(std::move(completionHandler)),
      thread_(thread) {}

std::shared_ptr<platform::UrlRequest> VXTOAuth2AuthorizationArgs::request() const {
  std::lock_guard lock(mutex_);
  return request_;
}

VXTOAuth2AuthorizationArgs::DidFinish VXTOAuth2AuthorizationArgs::didFinish() const {
  std::lock_guard lock(mutex_);
  // The copy is made under the lock and invoked by the caller after its release, so a callback
  // that reads this object again cannot deadlock on the non-recursive mutex.
  return didFinish_;
}

VXTOAuth2AuthorizationArgs::CompletionHandler VXTOAuth2AuthorizationArgs::completionHandler()
    const {
  std::lock_guard lock(mutex_);
  return completionHandler_;
}

bool VXTOAuth2AuthorizationArgs::hasCallback() const {
  std::lock_guard lock(mutex_);
  // Either form of callback is enough.
  return didFinish_ || completionHandler_;
}

std::optional<platform::CallerContext> VXTOAuth2AuthorizationArgs::thread() const {
  std::lock_guard lock(mutex_);
  return thread_;
}

std::optional<platform::Error> VXTOAuth2AuthorizationArgs::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void VXTOAuth2AuthorizationArgs::setError(std::optional<platform::Error> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}
