/*
 * Announces a service through the Avahi daemon and moves to another name when the wanted one is
 * taken. The Avahi work runs on one shared thread; the public methods hand it a task and wait
 * until it has run, so the State needs no lock. When the client is running, the entry group is
 * made and the service added; the group's state then leads to a report of success, a new name or a
 * failure. The delegate is called directly on the publishing thread.
 */
#include "internal/AvahiServicePublisher.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "internal/AvahiRunLoopPoll.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadStart.h"

namespace platform {

namespace {

constexpr const char* kPublishErrorDomain = "ServicePublisherErrorDomain";

Error publishError(int code) {
  return Error::make(kPublishErrorDomain, code, avahi_strerror(code));
}

// The one thread on whose run loop every publication of the process lives.
class PublishingThread {
 public:
  static PublishingThread& shared() {
    static PublishingThread thread;
    return thread;
  }

  // Runs the task on the thread and returns when it has run.
  void perform(const std::function<void()>& task) {
    // A call from the thread itself, such as a delegate asking for publishedName during its
    // report, runs in place; waiting there for a posted task would never end.
    if (std::this_thread::get_id() == thread_.get_id()) return task();
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    loop_->post([&] {
      task();
      // Set and signalled under the lock, so that the waiter cannot return and destroy the mutex
      // and the condition on its stack while they are still in use here.
      std::lock_guard lock(mutex);
      finished = true;
      done.notify_one();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
  }

  RunLoop& loop() { return *loop_; }

 private:
  // Returns only once the new thread has stored its run loop, so that perform and loop never meet
  // a null pointer.
  PublishingThread() {
    std::mutex mutex;
    std::condition_variable ready;
    thread_ = startThread("dns-sd.publish", [&] {
      RunLoop& loop = RunLoop::current();
      {
        std::lock_guard lock(mutex);
        loop_ = &loop;
      }
      ready.notify_one();
      loop.run();
    });
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return loop_ != nullptr; });
  }
  // The thread ends when run returns, so the loop has to be stopped before the join.
  ~PublishingThread() {
    loop_->stop();
    thread_.join();
  }

  RunLoop* loop_ = nullptr;
  std::thread thread_;
};

// Each pair becomes one "key=value" entry, built as bytes so that a value may hold zeros; an empty
// value still gives "key=". The caller frees the list. An empty record gives null, which is
// Avahi's empty list.
AvahiStringList* stringList(const TxtRecord& txt) {
  AvahiStringList* list = nullptr;
  for (const auto& [key, value] : txt) {
    std::vector<std::uint8_t> entry(key.begin(), key.end());
    entry.push_back('=');
    entry.insert(entry.end(), value.begin(), value.end());
    list = avahi_string_list_add_arbitrary(list, entry.data(), entry.size());
  }
  return list;
}

}  // namespace

// Lives on the publishing thread: every field is touched only there.
struct AvahiServicePublisher::State {
  std::weak_ptr<ServicePublisherDelegate> delegate;
  std::unique_ptr<AvahiRunLoopPoll> poll;
  AvahiClient* client = nullptr;
  AvahiEntryGroup* group = nullptr;
  // The request as it was given; a rename changes only the separate name below.
  NetService service;
  std::string name;  // as announced
  std::uint16_t port = 0;
  TxtRecord txt;
  bool failed = false;  // reported once per publication

  explicit State(std::weak_ptr<ServicePublisherDelegate> d) : delegate(std::move(d)) {}
  ~State() { release(); }

  void release() {
    // Freeing the client frees its entry group.
    if (client) avahi_client_free(client);
    client = nullptr;
    group = nullptr;
  }

  NetService announced() const {
    auto result = service;
    result.name = name;
    return result;
  }

  // The Avahi objects stay until the next publish or stop: they may be inside their callback.
  void fail(int code) {
    if (failed) return;
    failed = true;
    if (const auto target = delegate.lock())
      target->servicePublisherDidNotPublish(announced(), publishError(code));
  }

  // Adds the service and commits the group, which starts the probing for the name. A collision can
  // show here at once or later in onGroup; both go to rename. False means that fail has been
  // called.
  bool addService() {
    // An empty name stands for the host's name, filled in here because asking for it takes a
    // client.
    if (name.empty()) name = avahi_client_get_host_name(client);
    AvahiStringList* list = stringList(txt);
    int result = avahi_entry_group_add_service_strlst(
        group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0), name.c_str(),
        service.type.c_str(), service.domain.empty() ? nullptr : service.domain.c_str(), nullptr,
        port, list);
    avahi_string_list_free(list);
    if (result == AVAHI_ERR_COLLISION) return rename();
    // The commit runs only if the adding went well, and result then takes its code, so fail gets
    // the code of the step that failed.
    if (result < 0 || (result = avahi_entry_group_commit(group)) < 0) {
      fail(result);
      return false;
    }
    return true;
  }

  // Avahi derives the next candidate from the present name: "Printer" becomes "Printer #2", then
  // "Printer #3". The group is reset so that the new name starts from an empty one. addService may
  // come back here until a name is accepted.
  bool rename() {
    char* alternative = avahi_alternative_service_name(name.c_str());
    name = alternative;
    avahi_free(alternative);
    avahi_entry_group_reset(group);
    return addService();
  }

  static void onGroup(AvahiEntryGroup*, AvahiEntryGroupState groupState, void* userdata) {
    auto* self = static_cast<State*>(userdata);
    switch (groupState) {
      // Success is reported here and not after the commit, because only now has the name passed
      // its probing.
      case AVAHI_ENTRY_GROUP_ESTABLISHED:
        if (const auto target = self->delegate.lock())
          target->servicePublisherDidPublish(self->announced());
        break;
      case AVAHI_ENTRY_GROUP_COLLISION:
        self->rename();
        break;
      case AVAHI_ENTRY_GROUP_FAILURE:
        self->fail(avahi_client_errno(self->client));
        break;
      default:
        break;
    }
  }

  static void onClient(AvahiClient* client, AvahiClientState clientState, void* userdata) {
    auto* self = static_cast<State*>(userdata);
    // The running state can be reported more than once; the check on the group keeps the service
    // from being added again.
    if (clientState == AVAHI_CLIENT_S_RUNNING && !self->group) {
      self->client = client;  // the callback can run before avahi_client_new returns
      self->group = avahi_entry_group_new(client, onGroup, self);
      if (!self->group)
        self->fail(avahi_client_errno(client));
      else
        self->addService();
    } else if (clientState == AVAHI_CLIENT_FAILURE) {
      self->fail(avahi_client_errno(client));
    }
  }

  // Dropping the old client also withdraws what it announced. The poll is made here because the
  // constructor runs on the caller's thread; later publications reuse it.
  void publish() {
    release();
    failed = false;
    if (!poll) poll = std::make_unique<AvahiRunLoopPoll>(PublishingThread::shared().loop());
    int error = 0;
    AvahiClient* made =
        avahi_client_new(poll->poll(), static_cast<AvahiClientFlags>(0), onClient, this, &error);
    if (!made) return fail(error);
    client = made;
  }

  // The daemon takes a new record in every state of a committed group: while it still probes
  // the name it probes again with the new record, so the old one is never announced.
  void updateTxt() {
    // Without a group the new record just waits in txt, where addService picks it up.
    if (!group) return;
    AvahiStringList* list = stringList(txt);
    avahi_entry_group_update_service_txt_strlst(
        group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0), name.c_str(),
        service.type.c_str(), service.domain.empty() ? nullptr : service.domain.c_str(), list);
    avahi_string_list_free(list);
  }
};

AvahiServicePublisher::AvahiServicePublisher(std::weak_ptr<ServicePublisherDelegate> delegate)
    : state_(std::make_shared<State>(std::move(delegate))) {}

AvahiServicePublisher::~AvahiServicePublisher() {
  // The state is released on the publishing thread, where its Avahi objects live.
  PublishingThread::shared().perform([&] { state_.reset(); });
}

// Returns once the client has been asked for, not when the service is announced; the outcome comes
// through the delegate. The references captured stay valid because perform waits.
void AvahiServicePublisher::publish(const NetService& service, std::uint16_t port,
                                    const TxtRecord& txt) {
  PublishingThread::shared().perform([&] {
    state_->service = service;
    state_->name = service.name;
    state_->port = port;
    state_->txt = txt;
    state_->publish();
  });
}

void AvahiServicePublisher::setTXTRecord(const TxtRecord& txt) {
  PublishingThread::shared().perform([&] {
    state_->txt = txt;
    state_->updateTxt();
  });
}

// Empty before the first publish, after stop and after a failure. The name is also given while it
// is still being probed, so a collision may change it afterwards.
std::optional<std::string> AvahiServicePublisher::publishedName() const {
  std::optional<std::string> name;
  PublishingThread::shared().perform([&] {
    if (state_->client && !state_->failed) name = state_->name;
  });
  return name;
}

// Freeing the client withdraws the service without a report; the poll stays for the next publish.
void AvahiServicePublisher::stop() {
  PublishingThread::shared().perform([&] { state_->release(); });
}

ServicePublisher::Factory ServicePublisher::defaultFactory() {
  return [](std::weak_ptr<ServicePublisherDelegate> delegate) -> std::unique_ptr<ServicePublisher> {
    return std::make_unique<AvahiServicePublisher>(std::move(delegate));
  };
}

}  // namespace platform
