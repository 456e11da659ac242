#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/CallerContext.h"
#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlRequest.h"
#include "toolbox/VXTFetcherAuthorizationProtocol.h"

// One request waiting for a sign-in authorizer's token: whom to answer, on which thread, and
// the outcome. Every accessor is atomic.
class AuthorizerCallback {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Handler = VXTFetcherAuthorizationProtocol::CompletionHandler;
  using DidFinish = VXTFetcherAuthorizationProtocol::DidFinish;

  static std::shared_ptr<AuthorizerCallback> callbackWithRequest(
      std::shared_ptr<platform::UrlRequest> request, Handler handler, DidFinish didFinish,
      std::optional<platform::CallerContext> thread);

  AuthorizerCallback(PassKey, std::shared_ptr<platform::UrlRequest> request, Handler handler,
                     DidFinish didFinish, std::optional<platform::CallerContext> thread);
  AuthorizerCallback(const AuthorizerCallback&) = delete;
  AuthorizerCallback& operator=(const AuthorizerCallback&) = delete;

  std::shared_ptr<platform::UrlRequest> request() const;
  Handler handler() const;
  DidFinish didFinish() const;
  std::optional<platform::CallerContext> thread() const;
  std::optional<platform::Error> error() const;
  void setError(std::optional<platform::Error> error);
  // Drops the request and whom to answer; the error stays.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<platform::UrlRequest> request_;
  Handler handler_;
  DidFinish didFinish_;
  std::optional<platform::CallerContext> thread_;
  std::optional<platform::Error> error_;
};
