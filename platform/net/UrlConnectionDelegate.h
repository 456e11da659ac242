#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/core/Error.h"
#include "platform/net/UrlAuthenticationChallenge.h"
#include "platform/net/UrlChallengeAnswer.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

namespace platform {

class UrlConnection;

// The events of a UrlConnection, in this order: redirects and challenges as they come, then one
// response, its data in chunks (with body-sent progress while the body goes out), and at last
// either finish or fail. Nothing is called after cancel(). The bodies here are what happens
// when a delegate does not override a call.
class UrlConnectionDelegate {
 public:
  virtual ~UrlConnectionDelegate() = default;

  // A redirect: return the request to send instead (the proposed one, changed or not), or
  // nothing to refuse it, which delivers the redirect response as the response.
  virtual std::optional<UrlRequest> willSendRequest(UrlConnection& connection, UrlRequest request,
                                                    const UrlResponse& redirectResponse);
  // HTTP authentication (401) and server trust. Credentials are sent with "Basic"
  // authentication; a cancelled challenge fails the connection with kUserCancelledAuthentication.
  virtual UrlChallengeAnswer didReceiveAuthenticationChallenge(
      UrlConnection& connection, const UrlAuthenticationChallenge& challenge);
  virtual void didReceiveResponse(UrlConnection& connection, const UrlResponse& response);
  virtual void didReceiveData(UrlConnection& connection, std::span<const uint8_t> data);
  // totalBytesExpectedToWrite is -1 for a body stream of unknown length.
  virtual void didSendBodyData(UrlConnection& connection, int64_t bytesWritten,
                               int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite);
  virtual void didFinishLoading(UrlConnection& connection);
  virtual void didFailWithError(UrlConnection& connection, const Error& error);
};

}  // namespace platform
