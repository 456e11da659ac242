#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/CallerContext.h"
#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlRequest.h"
#include "toolbox/VXTFetcherAuthorizationProtocol.h"

// One authorization call in flight: the request, whom to call back and on which thread, and
// the outcome (none means the request was authorized). Every accessor is atomic.
class VXTOAuth2AuthorizationArgs {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using DidFinish = VXTFetcherAuthorizationProtocol::DidFinish;
  using CompletionHandler = VXTFetcherAuthorizationProtocol::CompletionHandler;

  // thread: where the asker runs; empty when nobody is called back.
  static std::shared_ptr<VXTOAuth2AuthorizationArgs> argsWithRequest(
      std::shared_ptr<platform::UrlRequest> request, DidFinish didFinish,
      CompletionHandler completionHandler, std::optional<platform::CallerContext> thread);

  VXTOAuth2AuthorizationArgs(PassKey, std::shared_ptr<platform::UrlRequest> request,
                             DidFinish didFinish, CompletionHandler completionHandler,
                             std::optional<platform::CallerContext> thread);
  VXTOAuth2AuthorizationArgs(const VXTOAuth2AuthorizationArgs&) = delete;
  VXTOAuth2AuthorizationArgs& operator=(const VXTOAuth2AuthorizationArgs&) = delete;

  std::shared_ptr<platform::UrlRequest> request() const;
  DidFinish didFinish() const;
  CompletionHandler completionHandler() const;
  bool hasCallback() const;
  std::optional<platform::CallerContext> thread() const;
  std::optional<platform::Error> error() const;
  void setError(std::optional<platform::Error> error);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<platform::UrlRequest> request_;
  DidFinish didFinish_;
  CompletionHandler completionHandler_;
  std::optional<platform::CallerContext> thread_;
  std::optional<platform::Error> error_;
};
