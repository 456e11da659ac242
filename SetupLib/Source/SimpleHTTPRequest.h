#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SetupLib/Source/MimeData.h"
#include "SetupLib/Source/SimpleHTTPRequestDelegate.h"
#include "platform/core/Url.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlConnectionDelegate.h"

// One HTTP exchange on the calling thread's run loop, with a time-out, request headers, a cap on
// the reply's size and redirect tracking. Owned by std::shared_ptr; started once (until
// cancelled). Cancelling tells nobody.
class SimpleHTTPRequest : public platform::UrlConnectionDelegate,
                          public std::enable_shared_from_this<SimpleHTTPRequest> {
 public:
  SimpleHTTPRequest() = default;
  ~SimpleHTTPRequest() override;
  SimpleHTTPRequest(const SimpleHTTPRequest&) = delete;
  SimpleHTTPRequest& operator=(const SimpleHTTPRequest&) = delete;

  void startGetRequest(const platform::Url& url);
  void startPostRequest(const platform::Url& url, const std::optional<MimeData>& data);
  void startDeleteRequest(const platform::Url& url);
  void cancel();

  // Stores the header, or removes it when there is no value. Only before starting.
  void setValueForHTTPHeaderField(std::optional<std::string> value, std::string_view name);
  const platform::HttpHeaders& requestHeaders() const { return requestHeaders_; }

  const std::optional<platform::Url>& url() const { return url_; }
  // The URL after the last redirect, or the request URL when there was none.
  std::optional<platform::Url> finalUrl() const { return finalURL_ ? finalURL_ : url_; }

  double timeout() const { return timeout_; }
  void setTimeout(double seconds) { timeout_ = seconds; }
  // Bytes of the reply kept at most; negative: no cap.
  int32_t maxResponseSize() const { return maxResponseSize_; }
  void setMaxResponseSize(int32_t size) { maxResponseSize_ = size; }

  // Whether a redirect may lead to another origin (scheme, host or port). When it may not,
  // such a redirect fails the exchange without being followed. False at creation.
  bool followsRedirectsToOtherOrigins() const { return followsRedirectsToOtherOrigins_; }
  void setFollowsRedirectsToOtherOrigins(bool follows) {
    followsRedirectsToOtherOrigins_ = follows;
  }

  bool started() const { return started_; }
  bool truncated() const { return truncated_; }
  int32_t status() const { return status_; }
  const platform::HttpHeaders& responseHeaders() const { return responseHeaders_; }
  const std::optional<std::vector<uint8_t>>& responseData() const { return responseData_; }
  const std::optional<std::string>& responseMimeType() const { return responseMimeType_; }

  std::weak_ptr<SimpleHTTPRequestDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<SimpleHTTPRequestDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  std::string description() const;

  // Connection events.
  std::optional<platform::UrlRequest> willSendRequest(
      platform::UrlConnection& connection, platform::UrlRequest request,
      const platform::UrlResponse& redirectResponse) override;
  void didReceiveResponse(platform::UrlConnection& connection,
                          const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection& connection, std::span<const uint8_t> data) override;
  void didFinishLoading(platform::UrlConnection& connection) override;
  void didFailWithError(platform::UrlConnection& connection, const platform::Error& error) override;

 private:
  void start(const platform::Url& url, const char* method, const std::optional<MimeData>& body);
  void fail(const platform::Error& error);
  // Stops the transfer and reports the error now.
  void abandon(const platform::Error& error);

  std::optional<platform::Url> url_;
  std::optional<platform::Url> finalURL_;
  double timeout_ = platform::UrlRequest::kDefaultTimeout;
  int32_t maxResponseSize_ = 0;
  platform::HttpHeaders requestHeaders_;
  bool followsRedirectsToOtherOrigins_ = false;
  bool started_ = false;
  bool truncated_ = false;
  std::shared_ptr<platform::UrlConnection> connection_;
  platform::HttpHeaders responseHeaders_;
  std::optional<std::vector<uint8_t>> responseData_;
  std::optional<std::string> responseMimeType_;
  int32_t status_ = 0;
  std::weak_ptr<SimpleHTTPRequestDelegate> delegate_;
};
