#pragma once

// The address family of a socket address held as bytes.
enum class QueuedUdpAddressFamily { kUnspecified, kIPv4, kIPv6 };
