// Discovery latency inside a network namespace of its own: from startScan to "device online"
// (SSDP answer, description and device info) against the fake device, beside the time the same
// device takes to answer a bare M-SEARCH (the floor). Target: at most 3 times the floor.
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

double discoveryMeanUs = 0;
double floorMeanUs = 0;

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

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
    const auto scanner = SetupDeviceScanner::create("Kestrelbox/1.0", {kGroup, kPort, kInterface});
    const auto listener = std::make_shared<OnlineListener>();
    scanner->addSetupListener(listener);
    const auto start = Clock::now();
    scanner->startScan();
    const bool online = platform::RunLoop::main().runUntil([&] { return listener->online; }, 10);
    total += microsecondsSince(start);
    scanner->stopScan();
    if (!online) state.SkipWithError("the device never came online");
  }
  discoveryMeanUs = total / double(state.iterations());
}
BENCHMARK(BM_DiscoveryToDeviceOnline)->Iterations(200)->Unit(benchmark::kMicrosecond);

class DescriptionListener : public SSDPDeviceScannerListener {
 public:
  void deviceDidComeOnline(const std::shared_ptr<SSDPDevice>&) override { online = true; }
  bool online = false;
};

// The share of the above up to the description (no device info): where the time goes.
void BM_DiscoveryToDescription(benchmark::State& state) {
  for (auto _ : state) {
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

// One M-SEARCH from a fresh socket and the wait for its answer.
void BM_BareSearchAnswer(benchmark::State& state) {
  const std::string search = platform::format(
      "M-SEARCH * HTTP/1.1\r\nHOST: %@:%d\r\nMan: \"ssdp:discover\"\r\nMX: 1\r\nST: %@\r\n\r\n",
      kGroup, int(kPort), "urn:dial-multiscreen-org:device:dial:1");
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(kPort);
  inet_pton(AF_INET, kGroup, &group.sin_addr);
  in_addr interface {};
  inet_pton(AF_INET, kInterface, &interface);
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface);
    sendto(fd, search.data(), search.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    pollfd readable{fd, POLLIN, 0};
    char buffer[2048];
    const bool answered = ::poll(&readable, 1, 5000) == 1 && recv(fd, buffer, sizeof buffer, 0) > 0;
    ::close(fd);
    total += microsecondsSince(start);
    if (!answered) state.SkipWithError("no answer");
  }
  floorMeanUs = total / double(state.iterations());
}
BENCHMARK(BM_BareSearchAnswer)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (::geteuid() != 0) {
    std::printf("discovery_bench creates a network namespace and must run as root; skipped\n");
    return 0;
  }
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-discobench-%d", ::getpid()));
  if (!ns.entered() || !ns.run("ip -n %@ link set lo up")) {
    std::fprintf(stderr, "cannot set up the network namespace\n");
    return 1;
  }
  kbtest::FakeDialDevice fake("bench-device", "Bench Box");
  fake.startAnswering(kGroup, kPort, kInterface);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (floorMeanUs > 0 && discoveryMeanUs > 0)
    std::printf("discovery %.1f us, bare search answer %.1f us, ratio %.2f (target <= 3)\n",
                discoveryMeanUs, floorMeanUs, discoveryMeanUs / floorMeanUs);
  return 0;
}
