/*
 * Hands out the raw descriptors of the IPv4 and IPv6 sockets and a pair of streams for each open
 * one. The accessors answer only on the socket queue and give -1 or null elsewhere; where both
 * families are open, IPv4 is the one returned. Streams are built on the first request, kept in
 * each Descriptor and reused until closeReadAndWriteStreams drops them.
 */
#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSocketFlags.h"
#include "platform/net/DatagramSocket.h"

using namespace queued_udp;
using Err = QueuedUdpSocketError;

int QueuedUdpSocket::socketFD() const {
  if (!isOnSocketQueue()) return -1;
  return socket4_.isOpen() ? socket4_.fd() : socket6_.fd();
}

int QueuedUdpSocket::socket4FD() const {
  return isOnSocketQueue() ? socket4_.fd() : -1;
}

int QueuedUdpSocket::socket6FD() const {
  return isOnSocketQueue() ? socket6_.fd() : -1;
}

std::shared_ptr<platform::SocketStream> QueuedUdpSocket::readStream() {
  if (!isOnSocketQueue() || !createReadAndWriteStreams(nullptr)) return nullptr;
  return socket4_.streams.read ? socket4_.streams.read : socket6_.streams.read;
}

std::shared_ptr<platform::SocketStream> QueuedUdpSocket::writeStream() {
  if (!isOnSocketQueue() || !createReadAndWriteStreams(nullptr)) return nullptr;
  return socket4_.streams.write ? socket4_.streams.write : socket6_.streams.write;
}

bool QueuedUdpSocket::createReadAndWriteStreams(ErrorOut error) {
  assertOnSocketQueue();
  // One pass makes the streams for both families, so a single read stream shows the work is done.
  if (socket4_.streams.read || socket6_.streams.read) return true;
  if (!socket4_.isOpen() && !socket6_.isOpen()) {
    if (error) *error = Err::otherError("Cannot create streams without a file descriptor");
    return false;
  }
  for (Descriptor* descriptor : {&socket4_, &socket6_}) {
    if (!descriptor->isOpen()) continue;
    descriptor->streams = platform::SocketStream::createPairWithSocket(descriptor->fd());
    // The descriptors stay the socket's own.
    descriptor->streams.read->setShouldCloseNativeSocket(false);
    descriptor->streams.write->setShouldCloseNativeSocket(false);
  }
  return true;
}

void QueuedUdpSocket::closeReadAndWriteStreams() {
  for (Descriptor* descriptor : {&socket4_, &socket6_}) {
    for (const auto& stream : {descriptor->streams.read, descriptor->streams.write})
      if (stream) stream->close();
    // Emptying the pair lets createReadAndWriteStreams build new streams later, since it tests the
    // read pointers.
    descriptor->streams = {};
  }
}
