#pragma once

#include <cstdint>
#include <span>
#include <string>

// Standard Base64 with "=" padding and no line breaks.
std::string plx_base64EncodedString(std::span<const std::uint8_t> data);
