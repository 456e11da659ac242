#pragma once

namespace integrationtest {

// The user agent the app's set-up requests carry.
inline constexpr const char* kUserAgent = "Kestrelbox/1.0";

}  // namespace integrationtest
