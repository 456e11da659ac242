#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Url.h"

// Icon URLs that list the sizes they come in ("x-source-icon" of x-callback URLs):
// "<base>/<app name>/<template with %size%>?size=<sizes joined by ",">".
class VSHSourceIconURL {
 public:
  VSHSourceIconURL() = delete;

  static constexpr const char* kSizePlaceholder = "%size%";

  // None when the base, name or template is empty, the template lacks "%size%" or there are
  // no sizes.
  static std::optional<platform::Url> sourceIconURLWithBaseURLString(
      const std::string& baseURLString, const std::string& appName,
      const std::string& iconNameTemplate, const std::vector<std::string>& sizeStrings);
  // The sizes of the first "size" query parameter; none without one.
  static std::optional<std::vector<std::string>> availableSizesForSourceIconURL(
      const platform::Url& sourceIconURL);
  // The icon of one listed size: the path with "%size%" filled in, without the query.
  static std::optional<platform::Url> URLForSize(const std::string& size,
                                                 const platform::Url& sourceIconURL);

  // Percent-escapes what a URL cannot hold; reserved characters such as "/" stay.
  static std::string encodeURLPath(std::string_view path);
  static std::optional<std::string> decodeURLPath(std::string_view path);
};
