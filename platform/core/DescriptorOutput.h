#pragma once

#include <span>
#include <string_view>

namespace platform {

// Whether the descriptor is a terminal.
bool isTerminal(int fd);
// Writes the pieces in order with as few system calls as the system allows (one when it takes
// them all at once); false when the descriptor refuses them.
bool writeGathered(int fd, std::span<const std::string_view> pieces);

}  // namespace platform
