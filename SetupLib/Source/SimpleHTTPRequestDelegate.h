#pragma once

#include <optional>

#include "SetupLib/Source/MimeData.h"
#include "platform/core/Error.h"
#include "platform/core/Url.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/UrlRequest.h"

class SimpleHTTPRequest;

// Hears how one HTTP exchange ended.
class SimpleHTTPRequestDelegate {
 public:
  virtual ~SimpleHTTPRequestDelegate() = default;

  // An HTTP reply arrived whole; data is the body with its MIME type.
  virtual void httpRequestDidCompleteWithStatusCode(SimpleHTTPRequest& request, int statusCode,
                                                    const platform::Url& finalURL,
                                                    const platform::HttpHeaders& headers,
                                                    const std::optional<MimeData>& data) = 0;
  virtual void httpRequestDidFailWithError(SimpleHTTPRequest& request,
                                           const platform::Error& error) = 0;
  // A last look at the platform request before it is sent; nothing by default.
  virtual void configureURLRequest(platform::UrlRequest& urlRequest, SimpleHTTPRequest& request);
};
