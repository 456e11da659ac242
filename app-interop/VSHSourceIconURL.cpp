/*
 * Builds icon URLs that carry a size placeholder in the path and the available sizes in the query,
 * and later turns one into the URL of a concrete size. sourceIconURLWithBaseURLString writes the
 * "size" list, availableSizesForSourceIconURL reads it back, and URLForSize uses it to refuse
 * sizes that are not offered.
 */
#include "app-interop/VSHSourceIconURL.h"

#include <algorithm>

#include "app-interop/XCallbackURL.h"
#include "internal/VSHStringSupport.h"

namespace {

constexpr std::string_view kReservedCharacters = ":/?#[]@!$&'()*+,;=";

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty string.
std::vector<std::string> splitIntoStrings(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

}  // namespace

std::string VSHSourceIconURL::encodeURLPath(std::string_view path) {
  return platform::Url::percentEncode(path, kReservedCharacters);
}

std::optional<std::string> VSHSourceIconURL::decodeURLPath(std::string_view path) {
  return urlDecode(path);
}

std::optional<platform::Url> VSHSourceIconURL::sourceIconURLWithBaseURLString(
    const std::string& baseURLString, const std::string& appName,
    const std::string& iconNameTemplate, const std::vector<std::string>& sizeStrings) {
  if (baseURLString.empty() || appName.empty() || iconNameTemplate.empty() ||
      iconNameTemplate.find(kSizePlaceholder) == std::string::npos || sizeStrings.empty()) {
    return std::nullopt;
  }
  std::string path = baseURLString;
  if (path.back() != '/') path += '/';
  path += appName + "/" + iconNameTemplate;
  // Sizes "29x29" and "58x58" are joined to "29x29,58x58" before escaping, so the list travels as
  // one query value.
  std::string sizes;
  for (const auto& size : sizeStrings) sizes += (sizes.empty() ? "" : ",") + size;
  return platform::Url::parse(encodeURLPath(path) + "?" + urlEncode("size") + "=" +
                              urlEncode(sizes));
}

std::optional<std::vector<std::string>> VSHSourceIconURL::availableSizesForSourceIconURL(
    const platform::Url& sourceIconURL) {
  if (!sourceIconURL.query()) return std::nullopt;
  for (const auto& piece : splitIntoStrings(*sourceIconURL.query(), '&')) {
    const std::size_t equals = piece.find('=');
    const std::string key = piece.substr(0, equals);
    // The key is decoded before comparing, so an escaped spelling of "size" matches too. The first
    // match decides; later ones are not looked at.
    if (urlDecode(key) != "size") continue;
    if (equals == std::string::npos) return std::nullopt;
    // A parsed URL holds no line breaks, so the value runs to the end of the piece.
    const auto decoded = urlDecode(piece.substr(equals + 1));
    if (!decoded) return std::nullopt;
    return splitIntoStrings(*decoded, ',');
  }
  return std::nullopt;
}

std::optional<platform::Url> VSHSourceIconURL::URLForSize(const std::string& size,
                                                          const platform::Url& sourceIconURL) {
  const auto sizes = availableSizesForSourceIconURL(sourceIconURL);
  // The size must equal a listed one character for character; "29" does not match "29x29".
  if (!sizes || std::find(sizes->begin(), sizes->end(), size) == sizes->end()) {
    return std::nullopt;
  }
  const std::string text = sourceIconURL.absoluteString();
  const std::size_t question = text.find('?');
  if (question == std::string::npos) return std::nullopt;
  // Decoding comes first because encoding may have changed the placeholder's characters, and
  // because the result is encoded again below. The query with the size list is cut off, so the
  // returned URL cannot be used for another size.
  const auto path = decodeURLPath(text.substr(0, question));
  if (!path) return std::nullopt;
  return platform::Url::parse(
      encodeURLPath(vsh_interop::replacingAll(*path, kSizePlaceholder, size)));
}
