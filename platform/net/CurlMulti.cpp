/*
 * Runs curl transfers on one thread's run loop through curl's multi-socket interface. curl names
 * the sockets to watch and the time to be woken through onSocket and onTimer; the wake-ups lead to
 * drive, which lets curl work and then tells the clients. While drive is inside curl, insideCurl_
 * makes removals wait for a posted task. Easy handles can be kept as spares for later transfers.
 */
#include "internal/CurlMulti.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/core/Assert.h"

namespace platform {

CurlMulti& CurlMulti::current() {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // One multi handle per thread, bound to that thread's run loop. It is held by shared_ptr so that
  // posted tasks can keep a weak reference.
  thread_local const auto multi = std::make_shared<CurlMulti>(PassKey<CurlMulti>());
  return *multi;
}

CurlMulti::CurlMulti(PassKey<CurlMulti>)
    : loop_(RunLoop::current()),
      multi_(curl_multi_init()),
      timerFd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
  PLATFORM_ASSERT(multi_ && timerFd_ >= 0, "Cannot create the URL loading multi handle");
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  timerWatch_ = loop_.watchFd(timerFd_, kFdRead, [this](unsigned) {
    uint64_t expirations;
    // Reading also clears the descriptor's readiness, without which the watch would fire again.
    // The descriptor does not block, so with nothing expired the read fails and the callback ends.
    if (read(timerFd_, &expirations, sizeof expirations) <= 0) return;
    timerArmed_ = false;
    drive(CURL_SOCKET_TIMEOUT, 0);
  });
}

CurlMulti::~CurlMulti() {
  // Transfers leave the multi handle before their clients are released, and the watches end before
  // the descriptor and the multi handle they use are closed.
  for (const auto& [easy, client] : clients_) curl_multi_remove_handle(multi_, easy);
  clients_.clear();
  sockets_.clear();
  timerWatch_.cancel();
  for (CURL* easy : spareEasies_) curl_easy_cleanup(easy);
  curl_multi_cleanup(multi_);
  close(timerFd_);
}

void CurlMulti::add(CURL* easy, std::shared_ptr<Client> client) {
  PLATFORM_ASSERT(loop_.isCurrent(), "URL transfers run on the thread that made them");
  clients_[easy] = std::move(client);
  curl_multi_add_handle(multi_, easy);
}

CURL* CurlMulti::makeEasy() {
  if (spareEasies_.empty()) return curl_easy_init();
  CURL* easy = spareEasies_.back();
  spareEasies_.pop_back();
  return easy;
}

void CurlMulti::remove(CURL* easy, Recycle recycle) {
  const auto it = clients_.find(easy);
  if (it == clients_.end()) {
    // No client means that the transfer has finished or was removed before; its handle may still
    // go to the spares.
    if (recycle != Recycle::kNo) detach(easy, recycle);
    return;
  }
  if (!insideCurl_) {
    clients_.erase(it);
    detach(easy, recycle);
    return;
  }
  // curl forbids removal from its own callbacks; the client stays alive until it is done.
  loop_.post([weak = weak_from_this(), easy, recycle, client = it->second] {
    const auto self = weak.lock();
    if (!self) return;
    const auto again = self->clients_.find(easy);
    // By now the transfer may have finished, or the handle may have another client; only the entry
    // seen when the removal was asked for is erased.
    if (again != self->clients_.end() && again->second == client) self->clients_.erase(again);
    self->detach(easy, recycle);
  });
}

// With kNo the easy handle stays the caller's. Otherwise it is taken over here: kept as a spare
// or, when eight are already kept, cleaned up.
void CurlMulti::detach(CURL* easy, Recycle recycle) {
  curl_multi_remove_handle(multi_, easy);
  if (recycle == Recycle::kNo) return;
  constexpr size_t kMaxSpare = 8;
  if (spareEasies_.size() >= kMaxSpare) {
    curl_easy_cleanup(easy);
    return;
  }
  if (recycle == Recycle::kReset) curl_easy_reset(easy);
  spareEasies_.push_back(easy);
}

int CurlMulti::onSocket(CURL*, curl_socket_t fd, int what, void* self, void*) {
  auto& multi = *static_cast<CurlMulti*>(self);
  auto it = multi.sockets_.find(fd);
  if (what == CURL_POLL_REMOVE) {
    if (it != multi.sockets_.end()) multi.sockets_.erase(it);
    return 0;
  }
  const unsigned events =
      ((what & CURL_POLL_IN) ? kFdRead : 0u) | ((what & CURL_POLL_OUT) ? kFdWrite : 0u);
  // A known socket only changes its events; a new watch would replace the old one, whose callback
  // may be running at this moment.
  if (it != multi.sockets_.end()) {
    it->second.setEvents(events);
  } else {
    multi.sockets_[fd] = multi.loop_.watchFd(fd, events, [&multi, fd](unsigned ready) {
      int mask = 0;
      if (ready & kFdRead) mask |= CURL_CSELECT_IN;
      if (ready & kFdWrite) mask |= CURL_CSELECT_OUT;
      // Woken for neither reading nor writing, as by a hang-up: curl is told of an error so that
      // it looks at the socket.
      if (mask == 0) mask = CURL_CSELECT_ERR;
      multi.drive(fd, mask);
    });
  }
  return 0;
}

int CurlMulti::onTimer(CURLM*, long timeoutMs, void* self) {
  auto& multi = *static_cast<CurlMulti*>(self);
  itimerspec spec{};
  // curl wants to be driven now but must not be entered again from its own callback, so a task
  // does it; drivePosted_ keeps that to one waiting task.
  if (timeoutMs == 0) {
    if (!multi.drivePosted_) {
      multi.drivePosted_ = true;
      multi.loop_.post([weak = multi.weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->drivePosted_ = false;
        self->drive(CURL_SOCKET_TIMEOUT, 0);
      });
    }
  } else if (timeoutMs > 0) {
    // For 1500 ms this gives 1 s and 500000000 ns.
    spec.it_value.tv_sec = timeoutMs / 1000;
    spec.it_value.tv_nsec = (timeoutMs % 1000) * 1000000L;
  }
  const bool arm = timeoutMs > 0;
  // After 0 or a negative time-out the spec is still all zeros, which disarms the timer; the call
  // is skipped if it was not armed.
  if (arm || multi.timerArmed_) timerfd_settime(multi.timerFd_, 0, &spec, nullptr);
  multi.timerArmed_ = arm;
  return 0;
}

void CurlMulti::drive(curl_socket_t fd, int events) {
  int running = 0;
  insideCurl_ = true;
  curl_multi_socket_action(multi_, fd, events, &running);
  insideCurl_ = false;

  // Snapshot first: delivering may add, remove or destroy transfers.
  std::vector<std::shared_ptr<Client>> touched;
  touched.reserve(clients_.size());
  for (const auto& [easy, client] : clients_) touched.push_back(client);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // Copied because the message is no longer valid once its handle is removed below.
    const CURLcode result = message->data.result;
    const auto it = clients_.find(easy);
    if (it == clients_.end()) continue;
    // A reference of its own, so that the client outlives its erased entry while it is being told.
    auto client = it->second;
    curl_multi_remove_handle(multi_, easy);
    clients_.erase(it);
    client->transferDone(result);
  }
  // curl is no longer on the stack here, so clients may remove transfers directly. Those that
  // finished in this round are in the snapshot too and get this call after transferDone.
  for (const auto& client : touched) client->deliverPending();
}

}  // namespace platform
