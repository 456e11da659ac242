#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/net/UrlRequest.h"

class VXTHTTPFetcherServiceProtocol;

// What a fetcher and its service need of an object that signs requests. The optional
// operations have bodies giving the behaviour of an authorizer that does not offer them.
class VXTFetcherAuthorizationProtocol {
 public:
  // Called with (authorizer, request, error); no error means the request is signed.
  using DidFinish = std::function<void(VXTFetcherAuthorizationProtocol& authorizer,
                                       const std::shared_ptr<platform::UrlRequest>& request,
                                       const std::optional<platform::Error>& error)>;
  using CompletionHandler = std::function<void(const std::optional<platform::Error>& error)>;

  virtual ~VXTFetcherAuthorizationProtocol() = default;

  // Signs the request in place (adds "Authorization", refreshing the token when it must) and
  // then calls didFinish, at once or later.
  virtual void authorizeRequest(const std::shared_ptr<platform::UrlRequest>& request,
                                DidFinish didFinish) = 0;
  virtual void stopAuthorization() = 0;
  virtual void stopAuthorizationForRequest(
      const std::shared_ptr<platform::UrlRequest>& request) = 0;
  virtual bool isAuthorizingRequest(const std::shared_ptr<platform::UrlRequest>& request) const = 0;
  // True when the request's "Authorization" field is not empty.
  virtual bool isAuthorizedRequest(const platform::UrlRequest& request) const = 0;
  virtual std::optional<std::string> userEmail() const = 0;

  // Optional: signs the request and calls the handler; not offered by default.
  virtual bool authorizeRequestWithCompletionHandler(
      const std::shared_ptr<platform::UrlRequest>& /*request*/, CompletionHandler /*handler*/) {
    return false;
  }
  // Optional: prepares a refresh of the credentials for the next authorization and answers
  // whether one will happen; empty when not offered.
  virtual std::optional<bool> primeForRefresh() { return std::nullopt; }
  virtual std::optional<bool> canAuthorize() const { return std::nullopt; }
  virtual std::optional<bool> shouldAuthorizeAllRequests() const { return std::nullopt; }
  virtual void setShouldAuthorizeAllRequests(bool /*value*/) {}
  // The service with which the authorizer makes its own fetchers; held weakly.
  virtual std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService() const { return nullptr; }
  virtual void setFetcherService(const std::weak_ptr<VXTHTTPFetcherServiceProtocol>& /*service*/) {}
};
