#pragma once

#include <memory>

#include "platform/net/UrlConnectionDelegate.h"
#include "platform/net/UrlRequest.h"

namespace platform {

// One asynchronous HTTP or HTTPS exchange. start() binds it to the calling thread's run loop,
// and every delegate call arrives on that thread. (A delegate queue can be added later beside
// the run loop: the calls all go through one delivery point.)
//
// - Redirects are not followed by themselves: the delegate's willSendRequest() decides each.
// - The request's time-out is an idle time-out: the connection fails with kTimedOut when no
//   byte was sent or received for that many seconds, measured on the shared clock.
// - TLS certificates are checked against the system trust store and the host name; the
//   delegate sees the verdict as a server-trust challenge and may overrule it.
// - Nothing is cached and no cookies are stored or added.
// - While loading, the connection keeps itself alive; the delegate is held weakly, and a
//   connection whose delegate is gone stops.
class UrlConnection : public std::enable_shared_from_this<UrlConnection> {
 public:
  static std::shared_ptr<UrlConnection> create(UrlRequest request,
                                               std::weak_ptr<UrlConnectionDelegate> delegate);
  ~UrlConnection();
  UrlConnection(const UrlConnection&) = delete;
  UrlConnection& operator=(const UrlConnection&) = delete;

  // Starts loading; only the first call counts.
  void start();
  // Stops loading; no delegate call follows, even from a callback in progress on another
  // thread once it returns. May be called from any thread and more than once.
  void cancel();

  const UrlRequest& originalRequest() const;
  // The request being sent: the original one, or the last redirect the delegate accepted.
  const UrlRequest& currentRequest() const;

 private:
  class State;
  UrlConnection(UrlRequest request, std::weak_ptr<UrlConnectionDelegate> delegate);

  std::shared_ptr<State> state_;
};

}  // namespace platform
