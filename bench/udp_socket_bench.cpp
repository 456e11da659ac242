// Datagrams per second, 64-byte payloads over loopback: between two QueuedUdpSockets, and
// between two blocking UDP sockets on two threads (the floor) in the same run. The sender stays
// at most a window of datagrams ahead of the receiver, so that none is lost on the way.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "platform/core/DispatchQueue.h"
#include "platform/net/SocketAddressData.h"

namespace {

constexpr size_t kDatagrams = 200000;
constexpr size_t kPayload = 64;
constexpr size_t kWindow = 256;
constexpr int kReceiveBuffer = 4 << 20;

using Clock = std::chrono::steady_clock;

// How far the receiver got; the sender waits on it when a window is out.
class Progress {
 public:
  void add() {
    // Sequentially consistent on both sides, so that a waiter never misses the last change.
    ++received_;
    if (waiting_) {
      std::lock_guard lock(mutex_);
      changed_.notify_one();
    }
  }
  size_t received() const { return received_; }
  // Returns once fewer than window datagrams are on their way.
  void waitForRoom(size_t sent, size_t window) {
    if (sent - received() < window) return;
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.wait(lock, [&] { return sent - received() < window; });
    waiting_ = false;
  }

 private:
  std::atomic<size_t> received_{0};
  std::atomic<bool> waiting_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
};

class Receiver : public QueuedUdpSocketDelegate {
 public:
  void udpSocketDidReceiveData(const SocketPtr&, const Bytes&, const Bytes&,
                               const std::shared_ptr<void>&) override {
    progress.add();
  }
  Progress progress;
};

class Sender : public QueuedUdpSocketDelegate {
 public:
  void udpSocketDidSendDataWithTag(const SocketPtr&, long) override { ++sent; }
  void udpSocketDidNotSendDataWithTag(const SocketPtr&, long, const platform::Error&) override {
    ++failed;
  }
  std::atomic<size_t> sent{0};
  std::atomic<size_t> failed{0};
};

void BM_QueuedUdpSockets(benchmark::State& state) {
  const auto payload = std::make_shared<const std::vector<uint8_t>>(kPayload, 0x5a);
  for (auto _ : state) {
    const auto receiver = std::make_shared<Receiver>();
    const auto sender = std::make_shared<Sender>();
    const auto in = QueuedUdpSocket::create(
        receiver, platform::DispatchQueue::createSerial("bench.receiver.delegate"));
    const auto out = QueuedUdpSocket::create(
        sender, platform::DispatchQueue::createSerial("bench.sender.delegate"));
    in->setIPv6Enabled(false);
    out->setIPv6Enabled(false);
    const auto loopback = platform::SocketAddressData::ipv4Loopback(0).bytes();
    in->bindToAddress(loopback);
    in->performBlock([&] {
      ::setsockopt(in->socket4FD(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    });
    in->beginReceiving();
    const auto destination = platform::SocketAddressData::ipv4Loopback(in->localPort()).bytes();
    out->bindToAddress(loopback);
    out->connectToAddress(destination);

    const auto start = Clock::now();
    for (size_t sent = 0; sent < kDatagrams; ++sent) {
      receiver->progress.waitForRoom(sent, kWindow);
      out->sendData(payload, static_cast<long>(sent));
    }
    receiver->progress.waitForRoom(kDatagrams, 1);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (sender->failed > 0) state.SkipWithError("datagrams refused");
    out->close();
    in->close();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kDatagrams));
}

// The floor: the same datagrams between two blocking sockets, each on a thread of its own.
void BM_BlockingUdpSockets(benchmark::State& state) {
  const std::vector<uint8_t> payload(kPayload, 0x5a);
  for (auto _ : state) {
    const int in = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::setsockopt(in, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(in, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(in, reinterpret_cast<sockaddr*>(&address), &length);
    ::connect(out, reinterpret_cast<sockaddr*>(&address), length);

    Progress progress;
    std::thread reader([&] {
      uint8_t buffer[2048];
      for (size_t count = 0; count < kDatagrams; ++count) {
        if (::recv(in, buffer, sizeof buffer, 0) < 0) break;
        progress.add();
      }
    });
    const auto start = Clock::now();
    for (size_t sent = 0; sent < kDatagrams; ++sent) {
      progress.waitForRoom(sent, kWindow);
      if (::send(out, payload.data(), payload.size(), 0) < 0) state.SkipWithError("send failed");
    }
    progress.waitForRoom(kDatagrams, 1);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    reader.join();
    ::close(out);
    ::close(in);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kDatagrams));
}

BENCHMARK(BM_BlockingUdpSockets)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_QueuedUdpSockets)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
