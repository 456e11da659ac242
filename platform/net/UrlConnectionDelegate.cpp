/*
 * Supplies the default reactions of a delegate, so that a subclass overrides just the events it
 * needs: a redirect is followed, a challenge gets the default handling and the remaining events
 * are ignored.
 */
#include "platform/net/UrlConnectionDelegate.h"

namespace platform {

std::optional<UrlRequest> UrlConnectionDelegate::willSendRequest(UrlConnection&, UrlRequest request,
                                                                 const UrlResponse&) {
  // Handing back the proposed request unchanged accepts the redirect.
  return request;
}

UrlChallengeAnswer UrlConnectionDelegate::didReceiveAuthenticationChallenge(
    UrlConnection&, const UrlAuthenticationChallenge&) {
  return UrlChallengeAnswer::performDefaultHandling();
}

void UrlConnectionDelegate::didReceiveResponse(UrlConnection&, const UrlResponse&) {}
void UrlConnectionDelegate::didReceiveData(UrlConnection&, std::span<const uint8_t>) {}
void UrlConnectionDelegate::didSendBodyData(UrlConnection&, int64_t, int64_t, int64_t) {}
void UrlConnectionDelegate::didFinishLoading(UrlConnection&) {}
void UrlConnectionDelegate::didFailWithError(UrlConnection&, const Error&) {}

}  // namespace platform
