/*
 * Gives socket tests a delegate that records what happens and a client that cleans up after
 * itself. Callbacks arrive on the main queue, and each handler appends an Event before it runs the
 * matching hook, so a hook already sees its own event in the list. Tests call waitFor to run the
 * main loop until enough events exist, then examine them with count, find and kinds. Nothing is
 * locked, because recording and checking both take place on the main thread.
 */
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

namespace sockettest {

using SocketPtr = std::shared_ptr<PLX_QueuedSocket>;
using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
inline std::string textOf(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// One delegate callback as it arrived on the main queue.
struct Event {
  Event(std::string kind, SocketPtr socket, std::string data = {}, long tag = 0, size_t length = 0)
      : kind(std::move(kind)),
        socket(std::move(socket)),
        data(std::move(data)),
        tag(tag),
        length(length) {}

  // The timeout handlers also record "readTimeout" and "writeTimeout".
  std::string kind;  // "connect", "read", "partialRead", "write", "partialWrite", "secure",
                     // "closeReadStream", "disconnect", "accept"
  SocketPtr socket;
  // Holds the host for "connect", the received text for "read" and the elapsed time for the
  // timeout kinds; otherwise it is empty.
  std::string data;
  long tag;
  // Carries the port for "connect" and the byte count for partial and timeout events.
  size_t length;
  // Set for "disconnect" alone, and empty even there when the socket reported no error.
  std::optional<platform::Error> error;
};

// Records every callback; tests add behaviour through the hooks.
class RecordingDelegate : public PLX_QueuedSocketDelegate {
 public:
  std::vector<Event> events;
  // These strong references keep accepted sockets alive and let Client disconnect them at the end.
  std::vector<SocketPtr> accepted;
  std::function<double(long tag, double elapsed, size_t done)> readTimeoutAnswer;
  std::function<double(long tag, double elapsed, size_t done)> writeTimeoutAnswer;
  std::function<void(const SocketPtr&)> onAccept;
  std::function<void(const SocketPtr&, const Bytes&, long)> onRead;
  std::function<void(const SocketPtr&)> onSecure;

  void socketDidAcceptNewSocket(const SocketPtr& socket, const SocketPtr& newSocket) override {
    accepted.push_back(newSocket);
    // The event names the new socket, not the listening one.
    add({"accept", newSocket});
    if (onAccept) onAccept(newSocket);
    (void)socket;
  }
  void socketDidConnectToHost(const SocketPtr& socket, const std::string& host,
                              uint16_t port) override {
    add({"connect", socket, host, 0, port});
  }
  void socketDidReadData(const SocketPtr& socket, const Bytes& data, long tag) override {
    add({"read", socket, textOf(data), tag});
    if (onRead) onRead(socket, data, tag);
  }
  void socketDidReadPartialDataOfLength(const SocketPtr& socket, size_t length, long tag) override {
    add({"partialRead", socket, "", tag, length});
  }
  double socketShouldTimeoutReadWithTag(const SocketPtr& socket, long tag, double elapsed,
                                        size_t done) override {
    // The elapsed time is stored as text with six decimals, so 1.5 becomes "1.500000".
    add({"readTimeout", socket, std::to_string(elapsed), tag, done});
    // Without a hook the answer is 0.
    return readTimeoutAnswer ? readTimeoutAnswer(tag, elapsed, done) : 0;
  }
  double socketShouldTimeoutWriteWithTag(const SocketPtr& socket, long tag, double elapsed,
                                         size_t done) override {
    add({"writeTimeout", socket, std::to_string(elapsed), tag, done});
    return writeTimeoutAnswer ? writeTimeoutAnswer(tag, elapsed, done) : 0;
  }
  void socketDidCloseReadStream(const SocketPtr& socket) override {
    add({"closeReadStream", socket});
  }
  void socketDidWriteDataWithTag(const SocketPtr& socket, long tag) override {
    add({"write", socket, "", tag});
  }
  void socketDidWritePartialDataOfLength(const SocketPtr& socket, size_t length,
                                         long tag) override {
    add({"partialWrite", socket, "", tag, length});
  }
  void socketDidSecure(const SocketPtr& socket) override {
    add({"secure", socket});
    if (onSecure) onSecure(socket);
  }
  void socketDidDisconnect(const SocketPtr& socket,
                           const std::optional<platform::Error>& error) override {
    Event event{"disconnect", socket};
    event.error = error;
    add(event);
  }

  size_t count(const std::string& kind) const {
    size_t n = 0;
    for (const auto& event : events) n += event.kind == kind;
    return n;
  }
  // Index counts only events of this kind: find("read", 1) skips the first read and returns the
  // second. The pointer goes into the events vector, so the next recorded event may invalidate it.
  const Event* find(const std::string& kind, size_t index = 0) const {
    for (const auto& event : events)
      if (event.kind == kind && index-- == 0) return &event;
    return nullptr;
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> result;
    for (const auto& event : events) result.push_back(event.kind);
    return result;
  }
  // Runs the main loop until n callbacks of the kind have arrived.
  bool waitFor(const std::string& kind, size_t n = 1, double seconds = 10) {
    // The count covers the whole recording, including events from before the call, so waiting for
    // a second read takes n = 2, not another call with 1.
    return platform::RunLoop::main().runUntil([&] { return count(kind) >= n; }, seconds);
  }

 private:
  void add(Event event) { events.push_back(std::move(event)); }
};

// A socket with the recording delegate on the main queue.
// Leaves nothing behind: the socket is closed and every callback already posted has run.
struct Client {
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  SocketPtr socket = PLX_QueuedSocket::create(delegate, platform::DispatchQueue::main());

  // The body runs while the delegate member is still alive, so callbacks drained by the loop still
  // have somewhere to land.
  ~Client() {
    if (socket) socket->disconnect();
    for (const auto& accepted : delegate->accepted) accepted->disconnect();
    while (platform::RunLoop::main().runReady()) {
    }
  }
};

}  // namespace sockettest
