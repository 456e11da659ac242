#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Url.h"
#include "platform/net/HttpHeaders.h"

namespace platform {

// The head of an HTTP response: final URL, status, header fields and the MIME type.
class UrlResponse {
 public:
  UrlResponse(Url url, int statusCode, HttpHeaders headers);

  const Url& url() const { return url_; }
  // The HTTP status; 0 for a response that is not HTTP.
  int statusCode() const { return statusCode_; }
  const HttpHeaders& headers() const { return headers_; }
  // The "Content-Type" without parameters, lower-cased; empty when there is none.
  const std::string& mimeType() const { return mimeType_; }
  // The "charset" parameter of "Content-Type"; empty when there is none.
  const std::string& textEncodingName() const { return textEncodingName_; }
  // The "Content-Length", or -1 when unknown.
  int64_t expectedContentLength() const { return expectedContentLength_; }

  std::string description() const;

 private:
  Url url_;
  int statusCode_;
  HttpHeaders headers_;
  std::string mimeType_;
  std::string textEncodingName_;
  int64_t expectedContentLength_ = -1;
};

}  // namespace platform
