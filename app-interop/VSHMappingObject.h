#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app-interop/VSHURLSchemeMapping.h"

// One set of an app's rules: those of one version of the app, or the default set.
struct VSHMappingObject {
  bool isInStoreVersion = false;
  bool isDefaultMapping = false;
  // The scheme by which an installed copy of this version is recognised.
  std::optional<std::string> sentinelScheme;
  std::optional<std::string> versionDescription;
  // Source scheme (lower case) to its rules, in list order.
  std::map<std::string, std::vector<VSHURLSchemeMapping>> schemeMapping;
};
