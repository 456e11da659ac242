#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/ChildProcess.h"

namespace udptest {

using Bytes = std::vector<uint8_t>;
using SocketPtr = std::shared_ptr<QueuedUdpSocket>;
using Err = QueuedUdpSocketError;

inline Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
inline QueuedUdpSocket::Data dataOf(const std::string& text) {
  return std::make_shared<const Bytes>(bytesOf(text));
}
inline std::string textOf(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
inline std::string hexOf(const Bytes& bytes) {
  std::string hex;
  char digits[3];
  for (const uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

// One delegate callback as it arrived on the delegate queue.
struct Event {
  explicit Event(std::string kind, long tag = 0) : kind(std::move(kind)), tag(tag) {}

  std::string kind;  // "connect", "notConnect", "send", "notSend", "receive", "close"
  long tag = 0;
  std::string data;
  std::optional<std::string> host;  // of the address (connect, receive)
  uint16_t port = 0;
  std::shared_ptr<void> context;
  std::optional<platform::Error> error;
};

// Records every callback, in order.
class RecordingDelegate : public QueuedUdpSocketDelegate {
 public:
  void udpSocketDidConnectToAddress(const SocketPtr&, const Bytes& address) override {
    Event event("connect");
    event.host = QueuedUdpSocket::hostFromAddress(address);
    event.port = QueuedUdpSocket::portFromAddress(address);
    add(event);
  }
  void udpSocketDidNotConnect(const SocketPtr&, const platform::Error& error) override {
    Event event("notConnect");
    event.error = error;
    add(event);
  }
  void udpSocketDidSendDataWithTag(const SocketPtr&, long tag) override { add(Event("send", tag)); }
  void udpSocketDidNotSendDataWithTag(const SocketPtr&, long tag,
                                      const platform::Error& error) override {
    Event event("notSend", tag);
    event.error = error;
    add(event);
  }
  void udpSocketDidReceiveData(const SocketPtr&, const Bytes& data, const Bytes& address,
                               const std::shared_ptr<void>& context) override {
    Event event("receive");
    event.data = textOf(data);
    event.host = QueuedUdpSocket::hostFromAddress(address);
    event.port = QueuedUdpSocket::portFromAddress(address);
    event.context = context;
    add(event);
  }
  void udpSocketDidClose(const SocketPtr&, const std::optional<platform::Error>& error) override {
    Event event("close");
    event.error = error;
    add(event);
  }

  size_t count(const std::string& kind) {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& event : events_) n += event.kind == kind;
    return n;
  }
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<Event> eventsOf(const std::string& kind) {
    std::vector<Event> found;
    for (auto& event : events())
      if (event.kind == kind) found.push_back(event);
    return found;
  }
  std::vector<std::string> kinds() {
    std::vector<std::string> result;
    for (const auto& event : events()) result.push_back(event.kind);
    return result;
  }
  // Runs the main loop (the delegate queue) until n callbacks of the kind have arrived.
  bool waitFor(const std::string& kind, size_t n = 1, double seconds = 30) {
    return platform::RunLoop::main().runUntil([&] { return count(kind) >= n; }, seconds);
  }
  // Lets callbacks already queued on the main queue arrive.
  void drain() {
    while (platform::RunLoop::main().runReady()) {
    }
  }

 private:
  void add(const Event& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  std::mutex mutex_;
  std::vector<Event> events_;
};

// A socket whose delegate is a recorder on the main queue.
struct Client {
  explicit Client(platform::DispatchQueue* socketQueue = nullptr)
      : socket(QueuedUdpSocket::create(delegate, platform::DispatchQueue::main(),
                                       socketQueue ? socketQueue->shared_from_this() : nullptr)) {}
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  SocketPtr socket;
};

// A UDP peer that is not our code: a Python process on a socket bound to an address of one
// family. It prints "ready" once it runs, "got HOST PORT HEX" for every datagram it receives
// (sending it back when echoing), and takes commands on its input: "send HOST PORT HEX" (answered
// by "sent"), "mif4 ADDRESS" and "mif6 INTERFACE" (the interface multicast leaves by).
class PythonUdpPeer {
 public:
  // port 0: one the system chooses. The socket is bound here and handed to the child, so the
  // port is known before the child runs and datagrams sent meanwhile wait in its buffer.
  PythonUdpPeer(bool ipv6, const std::string& bindAddress, bool echo = false, uint16_t port = 0)
      : socket_(boundSocket(ipv6, bindAddress, port)),
        process_({kPython, "-c", kScript, echo ? "echo" : "-"}, socket_.fd) {
    socket_.close();  // the child's copy is the peer's socket now
    // The tests' waits count from here: the interpreter alone may take longer than one of them
    // to start on a loaded machine. A peer that never starts fails the first wait.
    waitForLines("ready", 1, kStartSeconds);
  }

  uint16_t port() const { return socket_.port; }
  bool send(const std::string& host, uint16_t port, const Bytes& data) {
    const size_t before = count("sent ");
    process_.write("send " + host + " " + std::to_string(port) + " " + hexOf(data) + "\n");
    return waitForLines("sent ", before + 1);
  }
  void command(const std::string& line) {
    const size_t before = count("ok");
    process_.write(line + "\n");
    waitForLines("ok", before + 1);
  }
  // The datagrams received so far, as "HOST PORT TEXT".
  std::vector<std::string> received() const { return datagramsIn(process_.output()); }
  bool waitForDatagrams(size_t n, double seconds = 30) { return waitForLines("got ", n, seconds); }

  // The datagrams a peer's output reports, as "HOST PORT TEXT".
  static std::vector<std::string> datagramsIn(const std::string& output) {
    std::vector<std::string> datagrams;
    for (const auto& line : linesOf(output)) {
      if (!line.starts_with("got ")) continue;
      std::istringstream fields(line.substr(4));
      std::string host, port, hex;
      fields >> host >> port >> hex;
      std::string text;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      datagrams.push_back(host + " " + port + " " + text);
    }
    return datagrams;
  }
  static size_t countLines(const std::string& output, const std::string& prefix) {
    size_t n = 0;
    for (const auto& line : linesOf(output)) n += line.starts_with(prefix);
    return n;
  }

 private:
  // The finished lines only: the peer may write a line in pieces (with unbuffered output each
  // printed word is a write of its own), so a read can end inside one.
  static std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output.substr(0, output.rfind('\n') + 1));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  size_t count(const std::string& prefix) const { return countLines(process_.output(), prefix); }
  // Real seconds: the peer runs on its own clock.
  bool waitForLines(const std::string& prefix, size_t n, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (count(prefix) < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      process_.waitForOutput("\x01", 0.05);  // reads what the peer printed meanwhile
    }
    return true;
  }

  struct BoundSocket {
    int fd = -1;
    uint16_t port = 0;
    void close() {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  };
  static BoundSocket boundSocket(bool ipv6, const std::string& address, uint16_t port) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (ipv6) {
      auto& in6 = reinterpret_cast<sockaddr_in6&>(storage);
      in6.sin6_family = AF_INET6;
      in6.sin6_port = htons(port);
      inet_pton(AF_INET6, address.c_str(), &in6.sin6_addr);
      length = sizeof in6;
    } else {
      auto& in4 = reinterpret_cast<sockaddr_in&>(storage);
      in4.sin_family = AF_INET;
      in4.sin_port = htons(port);
      inet_pton(AF_INET, address.c_str(), &in4.sin_addr);
      length = sizeof in4;
    }
    BoundSocket bound{::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    auto* socketAddress = reinterpret_cast<sockaddr*>(&storage);
    if (bound.fd < 0 || bind(bound.fd, socketAddress, length) != 0 ||
        getsockname(bound.fd, socketAddress, &length) != 0) {
      bound.close();
      return bound;
    }
    bound.port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(storage).sin6_port
                            : reinterpret_cast<sockaddr_in&>(storage).sin_port);
    return bound;
  }

  static constexpr double kStartSeconds = 60;
  // The system's interpreter itself, which the dependencies install: a version manager's shim
  // in front of it may take seconds to start on a loaded machine.
  static constexpr const char* kPython = "/usr/bin/python3";
  static constexpr const char* kScript = R"(
import select, socket, struct, sys
s = socket.socket(fileno=3)
echo = sys.argv[1] == 'echo'
print('ready', flush=True)
while True:
    ready, _, _ = select.select([s, sys.stdin], [], [])
    if s in ready:
        data, sender = s.recvfrom(70000)
        print('got', sender[0], sender[1], data.hex() or '-', flush=True)
        if echo:
            s.sendto(data, sender)
    if sys.stdin in ready:
        line = sys.stdin.readline()
        if not line:
            break
        words = line.split()
        if words[0] == 'send':
            data = b'' if len(words) < 4 else bytes.fromhex(words[3])
            s.sendto(data, (words[1], int(words[2])))
            print('sent', len(data), flush=True)
        elif words[0] == 'mif4':
            s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(words[1]))
            print('ok', flush=True)
        elif words[0] == 'mif6':
            s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_MULTICAST_IF,
                         struct.pack('@I', socket.if_nametoindex(words[1])))
            print('ok', flush=True)
)";

  BoundSocket socket_;
  kbtest::ChildProcess process_;
};

}  // namespace udptest
