#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "idle-screen/HalcrestUserFetchers.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/TestHttpServer.h"

namespace idletest {

// The signed-in user's fetchers, for a backend on loopback over plain HTTP. Records the scopes
// of each scoped request; refuses scoped requests while refuseScopes is set.
class FakeUserFetchers : public HalcrestUserFetchers {
 public:
  std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(const platform::UrlRequest& request) override {
    ++plainFetchers;
    return make(request);
  }
  std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(
      const platform::UrlRequest& request, const std::vector<std::string>& scopes) override {
    scopeRequests.push_back(scopes);
    return refuseScopes ? nullptr : make(request);
  }
  std::shared_ptr<VXTHTTPFetcher> make(const platform::UrlRequest& request) {
    auto fetcher = VXTHTTPFetcher::fetcherWithRequest(request);
    fetcher->setAllowedInsecureSchemes({"http"});
    fetcher->setAllowLocalhostRequest(true);
    made_.push_back(fetcher);
    return fetcher;
  }
  // Whether a fetcher made here is still waiting for its answer or delivering it.
  bool anyFetching() const {
    return std::any_of(made_.begin(), made_.end(), [](const auto& weak) {
      const auto fetcher = weak.lock();
      return fetcher && fetcher->isFetching();
    });
  }
  int plainFetchers = 0;
  std::vector<std::vector<std::string>> scopeRequests;
  bool refuseScopes = false;

 private:
  std::vector<std::weak_ptr<VXTHTTPFetcher>> made_;
};

// Any generated message.
template <class Message>
kbtest::TestHttpServer::Reply protobufReply(const Message& message) {
  kbtest::TestHttpServer::Reply reply;
  reply.headers = {{"Content-Type", "application/protobuf"}};
  reply.body = message.SerializeAsString();
  return reply;
}

inline bool waitFor(const std::function<bool()>& condition, double seconds = 10) {
  return platform::RunLoop::main().runUntil(condition, seconds, 0.01);
}

}  // namespace idletest
