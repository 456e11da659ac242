#pragma once

#include <string>
#include <vector>

namespace platform {

// The letters by which a locale's lists are indexed, in the locale's order, followed by "#" for
// everything else ("A" … "Z", "#" in English).
std::vector<std::string> indexedCollationSectionTitles(const std::string& localeIdentifier);

}  // namespace platform
