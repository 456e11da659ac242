#pragma once

#include <optional>
#include <string>

#include "platform/core/Bundle.h"

// Strings that describe the app and the device in "User-Agent" headers.

// Spaces and commas become "_"; white space and ()<>@;:\"/[]?={} are removed.
std::optional<std::string> VXTFetcherCleanedString(const std::optional<std::string>& text);
// "<model>/<system version> hw/<machine>", computed once.
std::string VXTFetcherPlatformString();
// "<identifier>/<version>" of the bundle (the main bundle when null), computed once per bundle.
std::string VXTFetcherBundleAgentString(const platform::Bundle* bundle = nullptr);
