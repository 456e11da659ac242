#pragma once

#include <memory>

#include "platform/core/PassKey.h"
#include "platform/net/UrlConnectionDelegate.h"
#include "platform/net/UrlRequest.h"

namespace platform {

class DispatchQueue;

// One asynchronous HTTP or HTTPS exchange. start() binds it to the calling thread's run loop,
// and every delegate call arrives on that thread. With the main queue as delegate queue the
// transfer runs on the main loop; with a serial queue it runs on the shared URL loading thread
// and every call is posted to the queue, in order (a call that needs an answer, a redirect or
// a challenge, holds the transfer until the queue has answered).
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
  UrlConnection(platform::PassKey<UrlConnection>, UrlRequest request,
                std::weak_ptr<UrlConnectionDelegate> delegate);
  ~UrlConnection();
  UrlConnection(const UrlConnection&) = delete;
  UrlConnection& operator=(const UrlConnection&) = delete;

  // Set before start(). The main queue or a serial queue; a concurrent queue cannot take the
  // calls, as they must arrive one at a time.
  void setDelegateQueue(std::shared_ptr<DispatchQueue> queue);
  static bool canUseDelegateQueue(const DispatchQueue& queue);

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

  std::shared_ptr<State> state_;
  std::shared_ptr<DispatchQueue> delegateQueue_;
};

}  // namespace platform
