#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Url.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/InputStream.h"

namespace platform {

// An HTTP request as handed to a UrlConnection. Nothing is cached and no cookies are added or
// stored by the connection: callers that want cookies keep their own store.
class UrlRequest {
 public:
  static constexpr double kDefaultTimeout = 60;

  explicit UrlRequest(Url url, double timeout = kDefaultTimeout);

  const Url& url() const { return url_; }
  void setUrl(Url url) { url_ = std::move(url); }

  // "GET" at creation.
  const std::string& method() const { return method_; }
  void setMethod(std::string method) { method_ = std::move(method); }

  const HttpHeaders& headers() const { return headers_; }
  HttpHeaders& headers() { return headers_; }
  std::optional<std::string> valueForHeader(std::string_view name) const {
    return headers_.value(name);
  }
  // Sets the field, or removes it when there is no value.
  void setValueForHeader(std::string_view name, std::optional<std::string> value);
  void addValueForHeader(std::string_view name, std::string value) {
    headers_.add(name, std::move(value));
  }

  // The body: bytes, or a stream when there are no bytes. Setting one clears the other.
  const std::optional<std::vector<uint8_t>>& body() const { return body_; }
  void setBody(std::optional<std::vector<uint8_t>> body);
  const std::shared_ptr<InputStream>& bodyStream() const { return bodyStream_; }
  void setBodyStream(std::shared_ptr<InputStream> stream);

  // Seconds without any bytes sent or received after which the request fails as timed out.
  double timeout() const { return timeout_; }
  void setTimeout(double seconds) { timeout_ = seconds; }

  std::string description() const;

 private:
  Url url_;
  std::string method_ = "GET";
  HttpHeaders headers_;
  std::optional<std::vector<uint8_t>> body_;
  std::shared_ptr<InputStream> bodyStream_;
  double timeout_;
};

}  // namespace platform
