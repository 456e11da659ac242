#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

// Writes the bytes to a file beside path, readable and writable by this user only, and renames
// it over path, so that path holds the old content or all of the new. The reason on failure.
std::optional<std::string> VSHWriteFileAtomically(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes);
