// Discovery latency inside a network namespace of its own: from startScan to "device online"
// (SSDP answer, description and device info) against the fake device, beside the same three
// exchanges done on bare blocking sockets (the floor). Target: at most 2 times the floor.
// Needs root to create the namespace.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "SetupLib/Source/SetupDeviceScanner.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeDialDevice.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

constexpr const char* kGroup = "239.255.255.250";
constexpr std::uint16_t kPort = 1900;
constexpr const char* kInterface = "127.0.0.1";

// Each benchmark leaves its mean here for the ratio main prints. Zero means that it did not run,
// for instance because a filter left it out.
double discoveryMeanUs = 0;
double floorMeanUs = 0;

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The flag is raised from the scanner's callback while the benchmark turns the main run loop,
// which checks it as its condition to stop.
class OnlineListener : public SetupDeviceScannerListener {
 public:
  void scanStarted() override {}
  void scanStopped() override {}
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>&) override { online = true; }
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>&) override {}
  bool online = false;
};

void BM_DiscoveryToDeviceOnline(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    // A new scanner for each round, so that no device known from the round before shortens the
    // search.
    const auto scanner = SetupDeviceScanner::create("Kestrelbox/1.0", {kGroup, kPort, kInterface});
    const auto listener = std::make_shared<OnlineListener>();
    scanner->addSetupListener(listener);
    const auto start = Clock::now();
    scanner->startScan();
    const bool online = platform::RunLoop::main().runUntil([&] { return listener->online; }, 10);
    // Taken before stopScan, and started after the scanner was set up, so this mean covers the
    // search alone. The time the benchmark library reports for the loop includes both.
    total += microsecondsSince(start);
    scanner->stopScan();
    if (!online) state.SkipWithError("the device never came online");
  }
  discoveryMeanUs = total / double(state.iterations());
}
// As many rounds as the floor gets in main, so the two means rest on equal samples.
BENCHMARK(BM_DiscoveryToDeviceOnline)->Iterations(200)->Unit(benchmark::kMicrosecond);

class DescriptionListener : public SSDPDeviceScannerListener {
 public:
  void deviceDidComeOnline(const std::shared_ptr<SSDPDevice>&) override { online = true; }
  bool online = false;
};

// The share of the above up to the description (no device info): where the time goes.
void BM_DiscoveryToDescription(benchmark::State& state) {
  for (auto _ : state) {
    // Works one layer below the full scanner, with the same group, port and interface, so that the
    // difference between the two results is about the cost of the device info step.
    const auto scanner = SSDPDeviceScanner::create("Kestrelbox/1.0", {kGroup, kPort, kInterface});
    const auto listener = std::make_shared<DescriptionListener>();
    scanner->addListener(listener);
    scanner->startScan();
    const bool online = platform::RunLoop::main().runUntil([&] { return listener->online; }, 10);
    scanner->stopScan();
    if (!online) state.SkipWithError("the description was never read");
  }
}
BENCHMARK(BM_DiscoveryToDescription)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Reads one HTTP response with a Content-Length body from a blocking socket.
bool readResponse(int fd) {
  std::string response;
  char buffer[4096];
  size_t headEnd = std::string::npos;
  size_t expected = 0;
  // Until the blank line is found the length is unknown; after that the loop wants head plus body.
  // With a head of 120 bytes and a Content-Length of 300 it ends at 420.
  while (headEnd == std::string::npos || response.size() < headEnd + expected) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero means the peer closed the connection and a negative value an error; both come before
    // the response is complete.
    if (n <= 0) return false;
    response.append(buffer, size_t(n));
    if (headEnd != std::string::npos) continue;
    const size_t blank = response.find("\r\n\r\n");
    if (blank == std::string::npos) continue;
    headEnd = blank + 4;
    const size_t length = response.find("Content-Length:");
    // A match beyond the blank line would lie in the body and is no header.
    if (length == std::string::npos || length > blank) return false;
    // 15 is the length of "Content-Length:"; stoul skips the space after it and stops at the
    // line's end.
    expected = std::stoul(response.substr(length + 15));
  }
  // The status is looked at only after the whole body was read, so nothing of this response is
  // left on the socket to be taken for the start of the next one.
  return response.starts_with("HTTP/1.1 200");
}

bool get(int fd, const std::string& host, const char* path) {
  const std::string request =
      platform::format("GET %@ HTTP/1.1\r\nHost: %@:%d\r\nAccept: */*\r\n\r\n", path, host,
                       int(kbtest::FakeDialDevice::kHttpPort));
  // A partial send counts as a failure. MSG_NOSIGNAL turns a write to a closed connection into an
  // error return; otherwise SIGPIPE would end the process.
  return ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()) &&
         readResponse(fd);
}

// The floor: the same three exchanges on bare blocking sockets. One M-SEARCH from a fresh socket
// and the wait for its answer, then the description and the device info over one connection.
void BM_ThreeExchangeFloor(benchmark::State& state, const kbtest::FakeDialDevice* device) {
  const std::string search = platform::format(
      "M-SEARCH * HTTP/1.1\r\nHOST: %@:%d\r\nMan: \"ssdp:discover\"\r\nMX: 1\r\nST: %@\r\n\r\n",
      kGroup, int(kPort), "urn:dial-multiscreen-org:device:dial:1");
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(kPort);
  inet_pton(AF_INET, kGroup, &group.sin_addr);
  in_addr interface {};
  inet_pton(AF_INET, kInterface, &interface);
  sockaddr_in http{};
  http.sin_family = AF_INET;
  http.sin_port = htons(kbtest::FakeDialDevice::kHttpPort);
  inet_pton(AF_INET, device->address().c_str(), &http.sin_addr);
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Sends the multicast out through loopback, where the fake device was told to answer, whatever
    // the routing table says.
    setsockopt(udp, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface);
    sendto(udp, search.data(), search.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    // Waits at most 5000 ms, so a lost answer ends as a failed round and does not block for good.
    pollfd readable{udp, POLLIN, 0};
    char buffer[2048];
    bool done = ::poll(&readable, 1, 5000) == 1 && recv(udp, buffer, sizeof buffer, 0) > 0;
    ::close(udp);
    const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The chain stops at the first failure. Both requests use this one connection, so the second
    // saves a connect but relies on the first response having been read to its end.
    done = done && ::connect(tcp, reinterpret_cast<sockaddr*>(&http), sizeof http) == 0 &&
           get(tcp, device->address(), kbtest::FakeDialDevice::kDescriptionPath) &&
           get(tcp, device->address(), kbtest::FakeDialDevice::kDeviceInfoPath);
    ::close(tcp);
    total += microsecondsSince(start);
    if (!done) state.SkipWithError("the three exchanges failed");
  }
  floorMeanUs = total / double(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  // Ends with 0, so that a run without root counts as skipped and not as failed.
  if (::geteuid() != 0) {
    std::printf("discovery_bench creates a network namespace and must run as root; skipped\n");
    return 0;
  }
  // The process id keeps the names of runs at the same time apart.
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-discobench-%d", ::getpid()));
  // Loopback is down in a new network namespace, and all traffic here uses it, so it must be up
  // before the device starts to answer.
  if (!ns.entered() || !ns.run("ip -n %@ link set lo up")) {
    std::fprintf(stderr, "cannot set up the network namespace\n");
    return 1;
  }
  // Made after the namespace is entered, so that its sockets belong to it. It lives until main
  // returns, which the floor benchmark needs because it keeps a pointer to it.
  kbtest::FakeDialDevice fake("bench-device", "Bench Box");
  fake.startAnswering(kGroup, kPort, kInterface);
  // Registered by hand because it needs the device's address at run time; the other two register
  // themselves before main. It must come before the run below.
  benchmark::RegisterBenchmark("BM_ThreeExchangeFloor", BM_ThreeExchangeFloor, &fake)
      ->Iterations(200)
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both means are needed, which also keeps the division from a zero floor. The target is only
  // printed: the exit code stays 0 when the ratio is above it.
  if (floorMeanUs > 0 && discoveryMeanUs > 0)
    std::printf(
        "discovery %.1f us, the three exchanges on bare sockets %.1f us, ratio %.2f (target <= "
        "2)\n",
        discoveryMeanUs, floorMeanUs, discoveryMeanUs / floorMeanUs);
  return 0;
}
