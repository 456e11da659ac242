/*
 * Wraps the system's TCP socket calls as stateless functions on bare descriptors, which the caller
 * owns and must close. The calls that take an error pointer copy errno into it on failure and
 * leave it alone on success, so it means something only after a failed answer. The address and
 * readiness queries report failure merely as an empty, zero or false answer.
 */
#include "platform/net/SocketCalls.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Must run directly after the failing call, before another call can change errno. Answering false
// lets callers report and return in one statement.
bool failed(int* error) {
  if (error) *error = errno;
  return false;
}

const sockaddr* asSockaddr(const SocketAddressData& address) {
  return reinterpret_cast<const sockaddr*>(address.bytes().data());
}

// The kernel sets length to the size it really used, 16 for IPv4 or 28 for IPv6. Copying just that
// much of the larger storage keeps the exact sizes isIPv4() and isIPv6() test for.
std::optional<SocketAddressData> addressFrom(int fd, bool peer) {
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  auto* raw = reinterpret_cast<sockaddr*>(&storage);
  if ((peer ? getpeername(fd, raw, &length) : getsockname(fd, raw, &length)) != 0)
    return std::nullopt;
  const auto* begin = reinterpret_cast<const uint8_t*>(&storage);
  return SocketAddressData(std::vector<uint8_t>(begin, begin + length));
}

}  // namespace

int SocketCalls::openStream(Family family, int* error) {
  // Close-on-exec is set in the same call, so no exec on another thread can inherit the descriptor
  // in between.
  const int fd =
      socket(family == Family::kIPv4 ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) failed(error);
  return fd;
}

bool SocketCalls::setNonBlocking(int fd, int* error) {
  // The current flags are read first, because F_SETFL replaces the whole set and would drop the
  // others.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return failed(error);
  return true;
}

bool SocketCalls::setReuseAddress(int fd, int* error) {
  // Has to be set before bindTo() to matter, for example when old connections on the port are
  // still in TIME_WAIT.
  const int on = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) return failed(error);
  return true;
}

bool SocketCalls::bindTo(int fd, const SocketAddressData& address, int* error) {
  if (bind(fd, asSockaddr(address), static_cast<socklen_t>(address.bytes().size())) != 0)
    return failed(error);
  return true;
}

bool SocketCalls::listenOn(int fd, int backlog, int* error) {
  if (listen(fd, backlog) != 0) return failed(error);
  return true;
}

bool SocketCalls::connectTo(int fd, const SocketAddressData& address, int* error) {
  int result;
  do {
    result = connect(fd, asSockaddr(address), static_cast<socklen_t>(address.bytes().size()));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return failed(error);
  return true;
}

int SocketCalls::acceptFrom(int fd, SocketAddressData* peer, int* error) {
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  // On Linux the child does not inherit the listener's non-blocking mode; it needs its own
  // setNonBlocking().
  const int child = accept4(fd, reinterpret_cast<sockaddr*>(&storage), &length, SOCK_CLOEXEC);
  if (child < 0) {
    failed(error);
    return -1;
  }
  if (peer) {
    const auto* begin = reinterpret_cast<const uint8_t*>(&storage);
    *peer = SocketAddressData(std::vector<uint8_t>(begin, begin + length));
  }
  return child;
}

// Zero means the peer ended the stream (or length was zero); it is no failure and leaves *error
// alone.
ssize_t SocketCalls::readFrom(int fd, void* buffer, size_t length, int* error) {
  const ssize_t result = read(fd, buffer, length);
  if (result < 0) failed(error);
  return result;
}

// May take fewer bytes than asked; the caller sends the rest. A broken connection shows as EPIPE.
ssize_t SocketCalls::writeTo(int fd, const void* bytes, size_t length, int* error) {
  const ssize_t result = send(fd, bytes, length, MSG_NOSIGNAL);
  if (result < 0) failed(error);
  return result;
}

bool SocketCalls::shutdownWrite(int fd, int* error) {
  if (shutdown(fd, SHUT_WR) != 0) return failed(error);
  return true;
}

int SocketCalls::duplicate(int fd, int* error) {
  // Both descriptors share one set of status flags, so setNonBlocking() on either changes both.
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) failed(error);
  return copy;
}

void SocketCalls::shutdownBoth(int fd) {
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void SocketCalls::closeDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

std::optional<SocketAddressData> SocketCalls::peerAddress(int fd) {
  return addressFrom(fd, true);
}

std::optional<SocketAddressData> SocketCalls::localAddress(int fd) {
  return addressFrom(fd, false);
}

// A failed query also answers 0, so 0 proves neither an idle connection nor an ended one.
size_t SocketCalls::bytesAvailable(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<size_t>(count);
}

bool SocketCalls::isWritableNow(int fd) {
  pollfd entry{fd, POLLOUT, 0};
  // poll() reports POLLERR and POLLHUP unasked, and a refused connect can raise them together with
  // POLLOUT, so POLLOUT alone does not prove a usable connection.
  return poll(&entry, 1, 0) == 1 && (entry.revents & POLLOUT) != 0 &&
         (entry.revents & (POLLERR | POLLHUP)) == 0;
}

bool SocketCalls::isWouldBlock(int error) {
  // EINTR counts too: a signal came first, and the same call can simply be repeated.
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace platform
