#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Shared/SSOAuth/AuthorizerCallback.h"
#include "Shared/SSOAuth/SSOAuthorization.h"
#include "Shared/SSOAuth/SSOIdentityPrivate.h"

// The authorizer the sign-in service hands out for one identity and one set of scopes: it signs
// requests with a bearer access token from the identity's token-issue request and keeps the
// token until it expires. Requests that arrive while a token is fetched wait and are all
// answered when it comes, each on the thread that asked (or on the fetcher service's delegate
// queue). May be asked from any thread.
class SSOAuthorizationImpl : public SSOAuthorization,
                             public std::enable_shared_from_this<SSOAuthorizationImpl> {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  // Tokens for the app's client.
  static std::shared_ptr<SSOAuthorizationImpl> create(std::shared_ptr<SSOIdentityPrivate> identity,
                                                      std::vector<std::string> scopes);
  // Tokens for the sign-in library's own client.
  static std::shared_ptr<SSOAuthorizationImpl> libraryAuthorizationWithIdentity(
      std::shared_ptr<SSOIdentityPrivate> identity, std::vector<std::string> scopes);
  // Sets "Authorization: Bearer <token>".
  static void authorizeRequest(platform::UrlRequest& request, const std::string& token);

  SSOAuthorizationImpl(PassKey, std::shared_ptr<SSOIdentityPrivate> identity,
                       std::vector<std::string> scopes, bool libraryAuth);
  SSOAuthorizationImpl(const SSOAuthorizationImpl&) = delete;
  SSOAuthorizationImpl& operator=(const SSOAuthorizationImpl&) = delete;

  std::shared_ptr<SSOIdentity> identity() const override { return identity_; }
  const std::vector<std::string>& scopes() const { return scopes_; }
  bool libraryAuth() const { return libraryAuth_; }
  std::optional<std::string> accessToken() const override;
  // Seconds since 1970.
  std::optional<double> tokenExpirationDate() const;
  // A token is held and has not expired.
  bool hasToken() const;

  void authorizeRequest(const std::shared_ptr<platform::UrlRequest>& request,
                        DidFinish didFinish) override;
  bool authorizeRequestWithCompletionHandler(const std::shared_ptr<platform::UrlRequest>& request,
                                             CompletionHandler handler) override;
  // The identity is signed in.
  std::optional<bool> canAuthorize() const override;
  // Drops the token so that the next request fetches a new one.
  std::optional<bool> primeForRefresh() override;
  bool isAuthorizedRequest(const platform::UrlRequest& request) const override;
  bool isAuthorizingRequest(const std::shared_ptr<platform::UrlRequest>& request) const override;
  void stopAuthorization() override;
  void stopAuthorizationForRequest(const std::shared_ptr<platform::UrlRequest>& request) override;
  std::optional<std::string> userEmail() const override;
  std::optional<bool> shouldAuthorizeAllRequests() const override;
  void setShouldAuthorizeAllRequests(bool value) override;
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService() const override;
  void setFetcherService(const std::weak_ptr<VXTHTTPFetcherServiceProtocol>& service) override;

 private:
  using Record = std::shared_ptr<AuthorizerCallback>;

  void authorize(const std::shared_ptr<platform::UrlRequest>& request, CompletionHandler handler,
                 DidFinish didFinish);
  void tokenArrived(const std::optional<std::string>& token,
                    const std::optional<double>& expirationDate,
                    const std::optional<platform::Error>& error);
  void answer(const Record& record);
  void invokeCallback(const Record& record);
  bool hasTokenLocked() const;

  const std::shared_ptr<SSOIdentityPrivate> identity_;
  const std::vector<std::string> scopes_;
  const bool libraryAuth_;
  std::atomic<bool> shouldAuthorizeAllRequests_ = false;
  mutable std::mutex serviceMutex_;
  std::weak_ptr<VXTHTTPFetcherServiceProtocol> fetcherService_;

  // Guards the token, its expiration, the pending flag and the queue.
  mutable std::mutex mutex_;
  std::deque<Record> authorizationQueue_;
  std::optional<std::string> accessToken_;
  std::optional<double> tokenExpirationDate_;
  bool requestPending_ = false;
};
