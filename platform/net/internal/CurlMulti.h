#pragma once

#include <curl/curl.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"

namespace platform {

// One libcurl multi handle per thread, driven by that thread's run loop: sockets through fd
// watches, curl's own timer through a monotonic timer fd (curl's internal timers follow real
// time even while a test holds the shared clock still). Transfers share its connection cache.
class CurlMulti : public std::enable_shared_from_this<CurlMulti> {
 public:
  // A transfer's owner. Both calls happen on the loop thread, outside any curl call.
  class Client {
   public:
    virtual ~Client() = default;
    virtual void transferDone(CURLcode result) = 0;
    // Runs after every turn of curl so that the client can hand on what its callbacks queued.
    virtual void deliverPending() = 0;
  };

  explicit CurlMulti(PassKey<CurlMulti>);
  ~CurlMulti();
  CurlMulti(const CurlMulti&) = delete;
  CurlMulti& operator=(const CurlMulti&) = delete;

  // The calling thread's multi, made on first use.
  static CurlMulti& current();

  RunLoop& loop() const { return loop_; }
  // A fresh easy handle, reused from finished transfers where possible.
  CURL* makeEasy();
  // Starts a transfer; the multi holds the client until the transfer is done or removed.
  void add(CURL* easy, std::shared_ptr<Client> client);
  // How a stopped transfer's handle is treated.
  enum class Recycle {
    kNo,     // the caller keeps the handle
    kReset,  // the multi takes it back and resets its options
    kAsIs,   // the multi takes it back as it is: it holds only options that every transfer sets
  };
  // Stops a transfer (inside a curl callback, once curl has returned). A recycled handle
  // belongs to the multi again, and the caller must not use it any more.
  void remove(CURL* easy, Recycle recycle = Recycle::kNo);

 private:
  static int onSocket(CURL* easy, curl_socket_t fd, int what, void* self, void* socketData);
  static int onTimer(CURLM* multi, long timeoutMs, void* self);
  void drive(curl_socket_t fd, int events);
  void detach(CURL* easy, Recycle recycle);

  RunLoop& loop_;
  CURLM* multi_;
  int timerFd_;
  FdWatchHandle timerWatch_;  // its callback uses this object, which the handle cannot outlive
  bool insideCurl_ = false;
  bool drivePosted_ = false;
  bool timerArmed_ = false;  // disarming a disarmed timer would only cost a system call
  std::vector<CURL*> spareEasies_;
  std::map<curl_socket_t, FdWatchHandle> sockets_;  // the same holds for these
  std::map<CURL*, std::shared_ptr<Client>> clients_;
};

}  // namespace platform
