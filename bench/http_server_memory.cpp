// What the embedded HTTP server's memory grows to under peers that hold it: unfinished request
// heads that keep within the line limits, or WebSocket peers that never read while the server
// sends to them. The server runs with its default configuration in this process, the peers are
// plain sockets of the same process (their buffers are the kernel's, not ours); it prints the
// process's resident memory before the peers and at its highest, and how many connections the
// server still holds.
//
//   http_server_memory heads [connections=1000 [held-bytes budget in MiB]]
//   http_server_memory websockets [peers=200 [held-bytes budget in MiB]]

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "ThirdParty/HTTPServer/Core/HTTPServer.h"
#include "ThirdParty/HTTPServer/Core/WebSocket.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

namespace {

constexpr int kHeadLines = 98;
constexpr size_t kHeadLineLength = 8000;
constexpr size_t kPushedMessage = 16 * 1024;
constexpr double kPushInterval = 0.01;

// Sends a message every kPushInterval until one is refused.
class PushingWebSocket : public WebSocket {
 protected:
  using WebSocket::WebSocket;
  void didOpen() override {
    WebSocket::didOpen();
    push(std::static_pointer_cast<PushingWebSocket>(shared_from_this()));
  }

 private:
  static void push(const std::shared_ptr<PushingWebSocket>& self) {
    static const std::string message(kPushedMessage, 'p');
    if (!self->sendMessage(message)) return;
    self->websocketQueue()->after(kPushInterval, [weak = std::weak_ptr(self)] {
      if (const auto strong = weak.lock()) push(strong);
    });
  }
};

class PushingConnection : public HTTPConnection {
 protected:
  using HTTPConnection::HTTPConnection;
  std::shared_ptr<WebSocket> webSocketForURI(const std::string&) override {
    return WebSocket::create<PushingWebSocket>(*request(), asyncSocket());
  }
};

long residentKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return -1;
}

int connectTo(uint16_t port, int receiveBuffer) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveBuffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// Sends each peer its bytes, a little at a time, until all are out or refused.
void sendAll(std::vector<int>& peers, const std::string& bytes) {
  std::vector<size_t> sent(peers.size(), 0);
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < peers.size(); ++i) {
      if (peers[i] < 0 || sent[i] == bytes.size()) continue;
      const ssize_t n = send(peers[i], bytes.data() + sent[i],
                             std::min<size_t>(bytes.size() - sent[i], 65536), MSG_NOSIGNAL);
      if (n > 0) {
        sent[i] += static_cast<size_t>(n);
        progress = true;
      } else if (n < 0 && errno != EAGAIN) {
        close(peers[i]);
        peers[i] = -1;
      } else {
        progress = true;  // the server has not read yet
      }
    }
    if (progress) platform::RunLoop::main().runFor(0.001);
  }
}

// Peers the server has closed (end of stream or reset).
size_t closedPeers(const std::vector<int>& peers) {
  size_t closed = 0;
  for (const int fd : peers) {
    char byte;
    const ssize_t n = fd < 0 ? 0 : recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (fd < 0 || n == 0 || (n < 0 && errno != EAGAIN)) ++closed;
  }
  return closed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "heads";
  const bool heads = mode == "heads";
  const size_t count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : (heads ? 1000 : 200);
  rlimit files{65536, 65536};
  setrlimit(RLIMIT_NOFILE, &files);

  const auto server = HTTPServer::create([](auto) { return nullptr; });
  server->setInterface("127.0.0.1");
  server->setDocumentRoot("/nonexistent");
  server->setConnectionClass<PushingConnection>();
  if (argc > 3) server->setMaxHeldBytes(std::strtoul(argv[3], nullptr, 10) << 20);
  if (!server->start()) return 1;
  const uint16_t port = server->listeningPort();
  platform::RunLoop::main().runFor(0.5);
  const long before = residentKiB("VmRSS:");

  std::vector<int> peers;
  for (size_t i = 0; i < count; ++i) peers.push_back(connectTo(port, heads ? 0 : 4096));
  std::string bytes;
  if (heads) {
    bytes = "GET / HTTP/1.1\r\n";
    for (int line = 1; line < kHeadLines; ++line) {
      std::string field = "X-Pad-" + std::to_string(line) + ": ";
      field.append(kHeadLineLength - field.size() - 2, 'a');
      bytes += field + "\r\n";
    }
  } else {
    bytes = "GET /push HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n\r\n";
  }
  sendAll(peers, bytes);
  // Heads are held for up to 30 s; output is pushed until refused.
  platform::RunLoop::main().runFor(heads ? 5 : 8);

  std::printf(
      "%s: %zu peers, resident %.0f MiB before, %.0f MiB at the end, %.0f MiB at most; "
      "server holds %zu connections and %zu WebSockets",
      mode.c_str(), count, before / 1024.0, residentKiB("VmRSS:") / 1024.0,
      residentKiB("VmHWM:") / 1024.0, server->numberOfHTTPConnections(),
      server->numberOfWebSocketConnections());
  if (heads) std::printf(", closed %zu peers", closedPeers(peers));
  std::printf("\n");
  for (const int fd : peers)
    if (fd >= 0) close(fd);
  server->stop();
  return 0;
}
