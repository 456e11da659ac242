/*
 * Runs one direction of socket traffic through a small life cycle: not open, open, closed. The
 * mutex guards the status and the close flag, while direction and descriptor are fixed at
 * construction. Reads and writes first ask openDescriptor(), which yields -1 outside the open
 * state, so open() must come before any transfer.
 */
#include "platform/net/SocketStream.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

SocketStream::Pair SocketStream::createPairWithSocket(int fd) {
  if (fd < 0) return {};
  return {std::make_shared<SocketStream>(Direction::kRead, fd),
          std::make_shared<SocketStream>(Direction::kWrite, fd)};
}

SocketStream::SocketStream(Direction direction, int fd) : direction_(direction), fd_(fd) {}

SocketStream::~SocketStream() {
  close();
}

SocketStream::Status SocketStream::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool SocketStream::shouldCloseNativeSocket() const {
  std::lock_guard lock(mutex_);
  return shouldCloseNativeSocket_;
}

void SocketStream::setShouldCloseNativeSocket(bool shouldClose) {
  std::lock_guard lock(mutex_);
  shouldCloseNativeSocket_ = shouldClose;
}

bool SocketStream::open() {
  std::lock_guard lock(mutex_);
  // A closed stream cannot be opened again, since its descriptor may be gone.
  if (status_ != Status::kNotOpen) return false;
  status_ = Status::kOpen;
  return true;
}

void SocketStream::close() {
  std::lock_guard lock(mutex_);
  // A second close, such as the destructor's after an explicit one, stops here; the number might
  // belong to another file by then.
  if (status_ == Status::kClosed) return;
  status_ = Status::kClosed;
  if (shouldCloseNativeSocket_) ::close(fd_);
}

int SocketStream::openDescriptor() const {
  std::lock_guard lock(mutex_);
  return status_ == Status::kOpen ? fd_ : -1;
}

long SocketStream::read(std::span<std::uint8_t> buffer) {
  const int fd = openDescriptor();
  if (fd < 0 || direction_ != Direction::kRead) return -1;
  // MSG_DONTWAIT keeps this one call from waiting, whatever mode the descriptor is in; with
  // nothing to read it answers -1 and errno is EAGAIN.
  return static_cast<long>(::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT));
}

long SocketStream::write(std::span<const std::uint8_t> bytes) {
  const int fd = openDescriptor();
  if (fd < 0 || direction_ != Direction::kWrite) return -1;
  return static_cast<long>(::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL));
}

}  // namespace platform
