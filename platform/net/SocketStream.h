#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace platform {

// One direction of a stream over a socket descriptor that someone else owns: read or write,
// opened and closed on its own. Unless told otherwise, closing the stream also closes the
// descriptor. Reads and writes go straight to the descriptor (one datagram each on a datagram
// socket) and answer the byte count, or -1 when the stream is not open or the call fails.
class SocketStream {
 public:
  enum class Direction { kRead, kWrite };
  enum class Status { kNotOpen, kOpen, kClosed };
  struct Pair {
    std::shared_ptr<SocketStream> read;
    std::shared_ptr<SocketStream> write;
  };

  // Both directions over the descriptor; an empty pair for a negative descriptor.
  static Pair createPairWithSocket(int fd);

  SocketStream(Direction direction, int fd);
  ~SocketStream();
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;

  Direction direction() const { return direction_; }
  Status status() const;
  bool shouldCloseNativeSocket() const;
  void setShouldCloseNativeSocket(bool shouldClose);

  // False unless the stream was not open yet.
  bool open();
  void close();

  long read(std::span<std::uint8_t> buffer);
  long write(std::span<const std::uint8_t> bytes);

 private:
  int openDescriptor() const;

  const Direction direction_;
  const int fd_;
  mutable std::mutex mutex_;
  Status status_ = Status::kNotOpen;
  bool shouldCloseNativeSocket_ = true;
};

}  // namespace platform
