/*
 * Implements a TCP socket object over an owned descriptor. Calls that make a socket return it in a
 * Result beside an error value, transfers return a byte count beside one, and the simpler calls
 * return errno or 0. A closed socket passes -1 to the system, which refuses it, so few methods
 * test for that themselves.
 */
#include "platform/net/StreamSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace platform {
namespace {

// Takes the result of a call made in its argument, so errno is read before anything else can
// overwrite it.
int status(int result) {
  return result == 0 ? 0 : errno;
}

const sockaddr* asSockaddr(const SocketAddressData& address) {
  return reinterpret_cast<const sockaddr*>(address.bytes().data());
}

socklen_t lengthOf(const SocketAddressData& address) {
  return static_cast<socklen_t>(address.bytes().size());
}

// Copies only the length the kernel reported, 16 or 28 bytes, since SocketAddressData tells the
// families apart by exact size as well.
SocketAddressData addressDataOf(const sockaddr_storage& storage, socklen_t length) {
  const auto* begin = reinterpret_cast<const uint8_t*>(&storage);
  return SocketAddressData(std::vector<uint8_t>(begin, begin + length));
}

}  // namespace

bool StreamSocket::Transfer::wouldBlock() const {
  // EINTR belongs here because the interrupted call moved nothing and may be repeated.
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

StreamSocket::Result StreamSocket::open(Family family) {
  const int fd =
      socket(family == Family::kIPv4 ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return {StreamSocket(), errno};
  // Ownership passes to the object at once, so a caller that drops the Result also closes the
  // descriptor.
  return {StreamSocket(fd), 0};
}

int StreamSocket::setNonBlocking() const {
  // F_SETFL replaces the whole set of status flags, so the present ones are read and kept.
  const int flags = fcntl(fd(), F_GETFL);
  if (flags < 0 || fcntl(fd(), F_SETFL, flags | O_NONBLOCK) < 0) return errno;
  return 0;
}

int StreamSocket::setReuseAddress() const {
  const int on = 1;
  return status(setsockopt(fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)));
}

int StreamSocket::bind(const SocketAddressData& address) const {
  return status(::bind(fd(), asSockaddr(address), lengthOf(address)));
}

int StreamSocket::listen(int backlog) const {
  return status(::listen(fd(), backlog));
}

int StreamSocket::connect(const SocketAddressData& address) const {
  int result;
  do {
    result = ::connect(fd(), asSockaddr(address), lengthOf(address));
  } while (result != 0 && errno == EINTR);
  return status(result);
}

StreamSocket::Result StreamSocket::accept(SocketAddressData* peer) const {
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  // On Linux the accepted socket starts out blocking even if this listener is not; call
  // setNonBlocking() on it when needed.
  const int child = accept4(fd(), reinterpret_cast<sockaddr*>(&storage), &length, SOCK_CLOEXEC);
  if (child < 0) return {StreamSocket(), errno};
  // Written only on success; after a failure *peer keeps its former value.
  if (peer) *peer = addressDataOf(storage, length);
  return {StreamSocket(child), 0};
}

StreamSocket::Result StreamSocket::duplicate() const {
  // The copy has its own number and lifetime but shares the connection and the status flags:
  // non-blocking mode set on one holds for both, and closing one leaves the other usable.
  const int copy = fcntl(fd(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return {StreamSocket(), errno};
  return {StreamSocket(copy), 0};
}

StreamSocket::Transfer StreamSocket::read(void* buffer, size_t length) const {
  const ssize_t result = recv(fd(), buffer, length, 0);
  if (result < 0) return {0, errno};
  // With a nonzero length, {0, 0} is the end of the stream, while a failure is {0, errno}; check
  // error before bytes.
  return {static_cast<size_t>(result), 0};
}

// May accept only part of the data: if 1000 of 4000 bytes fit, bytes is 1000 and the caller must
// offer the other 3000 again.
StreamSocket::Transfer StreamSocket::write(const void* bytes, size_t length) const {
  const ssize_t result = send(fd(), bytes, length, MSG_NOSIGNAL);
  if (result < 0) return {0, errno};
  return {static_cast<size_t>(result), 0};
}

int StreamSocket::shutdownWrite() const {
  return status(shutdown(fd(), SHUT_WR));
}

void StreamSocket::shutdownBoth() const {
  // The outcome is dropped, so a socket that is not connected is no error here.
  if (isOpen()) shutdown(fd(), SHUT_RDWR);
}

std::optional<SocketAddressData> StreamSocket::peerAddress() const {
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  // Fails on a socket without a peer, such as a listener, which gives an empty answer.
  if (getpeername(fd(), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return std::nullopt;
  return addressDataOf(storage, length);
}

std::optional<SocketAddressData> StreamSocket::localAddress() const {
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  // After a bind to port 0 this is how to learn the port the system chose.
  if (getsockname(fd(), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return std::nullopt;
  return addressDataOf(storage, length);
}

bool StreamSocket::isWritableNow() const {
  pollfd entry{fd(), POLLOUT, 0};
  // poll() skips a negative descriptor and counts 0, so a closed socket answers false. Errors and
  // hang-ups are ruled out because they can arrive together with POLLOUT, as after a refused
  // connect.
  return poll(&entry, 1, 0) == 1 && (entry.revents & POLLOUT) != 0 &&
         (entry.revents & (POLLERR | POLLHUP)) == 0;
}

}  // namespace platform
