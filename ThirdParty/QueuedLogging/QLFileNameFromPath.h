#pragma once

#include <optional>
#include <string_view>

// The part of a path after its last "/", cut before the last "." within that part: the source
// file's name for log lines. A view of the path's own bytes; empty for a null path.
std::optional<std::string_view> QLFileNameFromPath(const char* path);
