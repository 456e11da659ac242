/*
 * The directories go first and the extension second, so a dot in a directory name is not mistaken
 * for one: "a.b/Main" gives "Main".
 */
#include "ThirdParty/QueuedLogging/QLFileNameFromPath.h"

std::optional<std::string_view> QLFileNameFromPath(const char* path) {
  if (!path) return std::nullopt;
  std::string_view name(path);
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return name;
}
