#pragma once

namespace maintest {

// A loopback origin where nothing listens, for the services a test keeps off the network.
inline constexpr const char* kNobody = "http://127.0.0.1:9";

}  // namespace maintest
