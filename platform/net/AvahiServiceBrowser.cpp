/*
 * Finds network services through the Avahi daemon and resolves them to host, port, address and TXT
 * pairs, on the main run loop. A search makes one client with a browser; resolving adds a resolver
 * to that same client, so a search has to be started first. Avahi's callbacks do not call the
 * delegate directly but post a report, which is dropped if the state is gone or stopped by then. A
 * resolver stays open after its first answer, and later answers are reported as changes of the TXT
 * record.
 */
#include "internal/AvahiServiceBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

#include <vector>

#include "internal/AvahiRunLoopPoll.h"
#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"
#include "platform/net/SocketAddressData.h"

namespace platform {

namespace {

constexpr const char* kBrowseErrorDomain = "ServiceBrowserErrorDomain";

Error browseError(int code) {
  return Error::make(kBrowseErrorDomain, code, avahi_strerror(code));
}

// Splits at the first equals sign: "path=/a=b" gives the key "path" and the value "/a=b". Both
// "flag" and "flag=" give an empty value, and "=x" is skipped because it has no key.
std::map<std::string, std::vector<std::uint8_t>> txtPairs(AvahiStringList* txt) {
  std::map<std::string, std::vector<std::uint8_t>> pairs;
  for (auto* item = txt; item; item = avahi_string_list_get_next(item)) {
    const auto* text = avahi_string_list_get_text(item);
    // Built with an explicit size, since a TXT value may hold any bytes, zeros included.
    const std::string entry(reinterpret_cast<const char*>(text), avahi_string_list_get_size(item));
    const auto equals = entry.find('=');
    const auto key = entry.substr(0, equals);
    if (key.empty()) continue;
    std::vector<std::uint8_t> value;
    if (equals != std::string::npos) value.assign(entry.begin() + equals + 1, entry.end());
    pairs.emplace(key, std::move(value));  // the first of repeated keys counts
  }
  return pairs;
}

}  // namespace

struct AvahiServiceBrowser::State : std::enable_shared_from_this<State> {
  // One service being resolved or, once resolved, watched for changes. It is held by unique_ptr so
  // that its address stays fixed while the vector changes; the time-out task keeps a raw pointer
  // to it.
  struct Resolution {
    NetService service;
    AvahiServiceResolver* resolver = nullptr;
    TaskHandle timeout;
    bool resolved = false;
    // The latest answer. Whether there is one decides if a failure is reported as a stop or as not
    // resolved.
    std::optional<NetServiceRecord> lastRecord;
  };

  std::weak_ptr<ServiceBrowserDelegate> delegate;
  AvahiRunLoopPoll poll{RunLoop::main()};
  AvahiClient* client = nullptr;
  ::AvahiServiceBrowser* browser = nullptr;
  std::vector<std::unique_ptr<Resolution>> resolutions;
  bool stopped = false;

  explicit State(std::weak_ptr<ServiceBrowserDelegate> d) : delegate(std::move(d)) {}
  // Runs before the members are destroyed, so the client is freed while the poll it uses still
  // exists.
  ~State() { release(); }

  // Reports from the run loop so that the delegate may drop the browser while being told.
  void deliver(std::function<void(ServiceBrowserDelegate&)> report) {
    // The conditions are checked when the task runs, not when it is posted, so a stop in between
    // also silences reports that are already waiting.
    RunLoop::main().post([weak = weak_from_this(), report = std::move(report)] {
      const auto self = weak.lock();
      if (!self || self->stopped) return;
      if (const auto target = self->delegate.lock()) report(*target);
    });
  }

  void failSearch(const Error& error) {
    deliver([error](ServiceBrowserDelegate& d) { d.serviceBrowserDidNotSearch(error); });
  }

  void release() {
    resolutions.clear();
    // Freeing the client frees its browser and resolvers.
    if (client) avahi_client_free(client);
    client = nullptr;
    browser = nullptr;
  }

  Resolution* find(const NetService& service) {
    for (auto& resolution : resolutions)
      if (resolution->service == service) return resolution.get();
    return nullptr;
  }

  // Unlike release, this keeps the client, so the resolver has to be freed by itself. The
  // resolution is gone afterwards; callers copy what they still need first.
  void forget(Resolution* resolution) {
    if (resolution->resolver) avahi_service_resolver_free(resolution->resolver);
    std::erase_if(resolutions, [&](const auto& r) { return r.get() == resolution; });
  }

  static void onClient(AvahiClient* client, AvahiClientState clientState, void* userdata) {
    auto* self = static_cast<State*>(userdata);
    // The error is read from the client passed in, because the first call can come from inside
    // avahi_client_new, before the field is set.
    if (clientState == AVAHI_CLIENT_FAILURE)
      self->failSearch(browseError(avahi_client_errno(client)));
  }

  static void onBrowse(::AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char* type,
                       const char* domain, AvahiLookupResultFlags, void* userdata) {
    auto* self = static_cast<State*>(userdata);
    switch (event) {
      case AVAHI_BROWSER_NEW:
      case AVAHI_BROWSER_REMOVE: {
        // The interface and protocol are kept with the service because resolve hands them back to
        // Avahi, to ask on the link where it was seen.
        const NetService service{name, type, domain, interface, protocol};
        if (event == AVAHI_BROWSER_NEW)
          self->deliver([service](auto& d) { d.serviceBrowserDidFindService(service); });
        else
          self->deliver([service](auto& d) { d.serviceBrowserDidRemoveService(service); });
        break;
      }
      case AVAHI_BROWSER_FAILURE:
        self->failSearch(browseError(avahi_client_errno(self->client)));
        break;
      // Avahi also tells when its cache is exhausted and when it expects no more for now; neither
      // leads to a report.
      default:
        break;
    }
  }

  // An answer from Avahi carries one address, so the record has one at most. It is written as text
  // and parsed again, together with the port, to get socket address bytes; a null or unparsable
  // address leaves the list empty.
  static NetServiceRecord record(const NetService& service, const char* host,
                                 const AvahiAddress* address, std::uint16_t port,
                                 AvahiStringList* txt) {
    NetServiceRecord result{service, host ? host : "", {}, port, txtPairs(txt)};
    if (address) {
      char text[AVAHI_ADDRESS_STR_MAX] = {};
      avahi_address_snprint(text, sizeof text, address);
      if (const auto bytes = SocketAddressData::fromNumericHost(text, port))
        result.addresses.push_back(bytes->bytes());
    }
    return result;
  }

  static void onResolve(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                        AvahiResolverEvent event, const char*, const char*, const char*,
                        const char* host, const AvahiAddress* address, uint16_t port,
                        AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
    auto* self = static_cast<State*>(userdata);
    Resolution* resolution = nullptr;
    // Looked up by its resolver, since the userdata is the State that all resolutions share. An
    // answer for a resolver that is not listed is ignored.
    for (auto& r : self->resolutions)
      if (r->resolver == resolver) resolution = r.get();
    if (!resolution) return;
    if (event == AVAHI_RESOLVER_FOUND) {
      auto found = record(resolution->service, host, address, port, txt);
      // The time limit covers only the first answer; from here on the resolver stays open without
      // one.
      resolution->timeout.cancel();
      resolution->lastRecord = found;
      if (resolution->resolved) {
        self->deliver([found](auto& d) { d.serviceDidUpdateTXTRecord(found); });
      } else {
        resolution->resolved = true;
        self->deliver([found](auto& d) { d.serviceDidResolve(found); });
      }
      return;
    }
    // Copied because forget destroys the resolution. With an earlier answer the delegate hears
    // serviceDidStop with that record, otherwise serviceDidNotResolve with the error.
    const auto service = resolution->service;
    const auto last = resolution->lastRecord;
    const auto error = browseError(avahi_client_errno(self->client));
    self->forget(resolution);
    if (last)
      self->deliver([last](auto& d) { d.serviceDidStop(*last); });
    else
      self->deliver([service, error](auto& d) { d.serviceDidNotResolve(service, error); });
  }
};

AvahiServiceBrowser::AvahiServiceBrowser(std::weak_ptr<ServiceBrowserDelegate> delegate)
    : state_(std::make_shared<State>(std::move(delegate))) {}

AvahiServiceBrowser::~AvahiServiceBrowser() {
  // A report that is being delivered may hold the state beyond this destructor, so it is marked
  // stopped and its Avahi objects are freed here rather than left to its own destructor.
  state_->stopped = true;
  state_->release();
}

void AvahiServiceBrowser::searchForServices(const std::string& type, const std::string& domain) {
  PLATFORM_ASSERT_MAIN_THREAD("searchForServices must be called from the main thread");
  auto& state = *state_;
  state.stopped = false;
  // A new search ends the earlier one: the old browser and the resolutions begun under it go with
  // the old client.
  state.release();
  int error = 0;
  state.client = avahi_client_new(state.poll.poll(), static_cast<AvahiClientFlags>(0),
                                  State::onClient, &state, &error);
  // Posted like other reports, so the delegate hears of the failure after this call has returned.
  if (!state.client) return state.failSearch(browseError(error));
  state.browser = avahi_service_browser_new(
      state.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.c_str(), domain.c_str(),
      static_cast<AvahiLookupFlags>(0), State::onBrowse, &state);
  if (!state.browser) state.failSearch(browseError(avahi_client_errno(state.client)));
}

void AvahiServiceBrowser::resolve(const NetService& service, double timeoutSeconds) {
  PLATFORM_ASSERT_MAIN_THREAD();
  auto& state = *state_;
  // Both cases return without a report: without a client there is nothing to resolve with, and a
  // service already listed keeps its resolver and its first time limit.
  if (!state.client || state.find(service)) return;
  auto resolution = std::make_unique<State::Resolution>();
  resolution->service = service;
  // The address family follows the transport the service was seen on.
  resolution->resolver = avahi_service_resolver_new(
      state.client, service.interfaceIndex, service.protocol, service.name.c_str(),
      service.type.c_str(), service.domain.c_str(), service.protocol,
      static_cast<AvahiLookupFlags>(0), State::onResolve, &state);
  if (!resolution->resolver) {
    const auto error = browseError(avahi_client_errno(state.client));
    state.deliver([service, error](auto& d) { d.serviceDidNotResolve(service, error); });
    return;
  }
  // The resolution owns the handle, so the task never outlives it.
  resolution->timeout = RunLoop::main().postAfter(
      timeoutSeconds, [weak = std::weak_ptr<State>(state_), raw = resolution.get()] {
        const auto self = weak.lock();
        if (!self) return;
        // Copied first, because forget frees what raw points to.
        const auto service = raw->service;
        self->forget(raw);
        const auto error = browseError(AVAHI_ERR_TIMEOUT);
        self->deliver([service, error](auto& d) { d.serviceDidNotResolve(service, error); });
      });
  state.resolutions.push_back(std::move(resolution));
}

// Ends the resolving, or the watching for changes, without a report; an unknown service is
// ignored. Reports posted earlier are still delivered, since the browser itself is not stopped.
void AvahiServiceBrowser::stopResolving(const NetService& service) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (auto* resolution = state_->find(service)) state_->forget(resolution);
}

// The browser can be used again afterwards: searchForServices clears the flag and makes a new
// client.
void AvahiServiceBrowser::stop() {
  PLATFORM_ASSERT_MAIN_THREAD();
  state_->stopped = true;
  state_->release();
}

ServiceBrowser::Factory ServiceBrowser::defaultFactory() {
  return [](std::weak_ptr<ServiceBrowserDelegate> delegate) -> std::unique_ptr<ServiceBrowser> {
    return std::make_unique<AvahiServiceBrowser>(std::move(delegate));
  };
}

}  // namespace platform
