#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "SetupLib/Source/MimeData.h"
#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "SetupLib/Source/SimpleHTTPRequest.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"

// The base of every request the set-up library makes: it adds the library's headers, maps the
// HTTP outcome to a NetworkRequestError code and tells its delegate. Subclasses override
// execute() with one of the perform calls and parse the reply in processResponse(). Owned by
// std::shared_ptr; a request may be executed again, each time over a new SimpleHTTPRequest.
class NetworkRequest : public SimpleHTTPRequestDelegate,
                       public std::enable_shared_from_this<NetworkRequest> {
 public:
  // The info-dictionary key of the "Origin" header's value, and the value used without it.
  static constexpr const char* kOriginInfoKey = "SetupRequestOrigin";
  static constexpr const char* kDefaultOrigin = "https://www.veltra.com";

  explicit NetworkRequest(std::string userAgent);
  ~NetworkRequest() override;
  NetworkRequest(const NetworkRequest&) = delete;
  NetworkRequest& operator=(const NetworkRequest&) = delete;

  // "<bundle identifier>/<short version>" of the main bundle.
  static std::string buildUserAgentString();
  // The "Origin" of every request, from the main bundle's info dictionary.
  static std::string origin();

  virtual void execute();
  // Cancels the exchange in flight, then tells the delegate networkRequestWasCancelled().
  virtual void cancel();

  const std::string& userAgent() const { return userAgent_; }
  const std::shared_ptr<SimpleHTTPRequest>& httpRequest() const { return httpRequest_; }
  std::weak_ptr<NetworkRequestDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<NetworkRequestDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The JSON value of the text, or none when it is not a JSON object or array.
  static std::optional<platform::Json> parseJSON(std::string_view text);
  static std::optional<std::string> writeJSON(const platform::Json& value);

  virtual std::string description() const;

  // SimpleHTTPRequestDelegate.
  void httpRequest(SimpleHTTPRequest& request, int statusCode, const platform::Url& finalURL,
                   const platform::HttpHeaders& headers,
                   const std::optional<MimeData>& data) override;
  void httpRequest(SimpleHTTPRequest& request, const platform::Error& error) override;
  // The platform request has no cellular switch to turn off, so this adds nothing yet.
  void configureURLRequest(platform::UrlRequest& urlRequest, SimpleHTTPRequest& request) override;

 protected:
  void performHTTPGet(const platform::Url& url, double timeout, int32_t maxResponseSize);
  void performHTTPPost(const platform::Url& url, const std::optional<MimeData>& data,
                       double timeout, int32_t maxResponseSize);
  void performHTTPDelete(const platform::Url& url, double timeout);
  // Reports a failed exchange without sending anything (for a URL that can't be made); the
  // delegate hears it from the run loop, never from inside execute().
  void failWithoutSending(const platform::Error& error);

  void addRequestHeaders(SimpleHTTPRequest& request) const;

  // 0 for success, else a NetworkRequestError code. Here: 0 for status 200, else 4.
  virtual long processResponse(int statusCode, const platform::Url& finalURL,
                               const platform::HttpHeaders& headers,
                               const std::optional<MimeData>& data);
  // Whether the exchange may follow a redirect to another origin; the device's own requests
  // must not be sent elsewhere, so false here.
  virtual bool followsRedirectsToOtherOrigins() const { return false; }
  // Hooks run just before the delegate is told.
  virtual void didComplete() {}
  virtual void didFailWithError(const platform::Error& error);

 private:
  std::shared_ptr<SimpleHTTPRequest> makeHTTPRequest(double timeout);
  void reportFailure(const platform::Error& error);

  std::string userAgent_;
  std::shared_ptr<SimpleHTTPRequest> httpRequest_;
  std::weak_ptr<NetworkRequestDelegate> delegate_;
  platform::TaskHandle pendingFailure_;
};
