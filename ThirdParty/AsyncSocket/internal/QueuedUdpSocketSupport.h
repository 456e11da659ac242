#pragma once

#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "platform/core/Error.h"

// Helpers shared by the files that implement QueuedUdpSocket.
namespace queued_udp {

inline void setError(QueuedUdpSocket::ErrorOut out, const platform::Error& error) {
  if (out) *out = error;
}

}  // namespace queued_udp
