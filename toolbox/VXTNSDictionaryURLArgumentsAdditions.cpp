/*
 * Converts between query text and a map of names to values. Parsing cuts the text at the
 * separators before it unescapes, so an escaped "&" or "=" stays part of its name or value.
 * Writing follows the map's order, sorted by name, not the order of the parsed text.
 */
#include "toolbox/VXTNSDictionaryURLArgumentsAdditions.h"

#include <vector>

#include "toolbox/VXTNSStringURLArgumentsAdditions.h"

namespace {

// "a&&b" gives "a", "" and "b"; empty text gives one empty piece. The pieces are views, so the
// text must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos;
       start = end + 1)
    pieces.push_back(text.substr(start, end - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string unescapedOrEmpty(std::string_view text) {
  return vxt_stringByUnescapingFromURLArgument(text).value_or(std::string());
}

}  // namespace

VXTHttpArguments vxt_dictionaryWithHttpArgumentsString(std::optional<std::string_view> arguments) {
  VXTHttpArguments result;
  if (!arguments) return result;
  const auto pieces = split(*arguments, '&');
  // Walking backwards lets the first occurrence of a name overwrite the later ones.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    const std::string_view piece = *it;
    if (piece.empty()) continue;
    // Only the first "=" separates: "a=b=c" is the name "a" with the value "b=c".
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos)
      result[unescapedOrEmpty(piece)] = std::string();
    else
      result[unescapedOrEmpty(piece.substr(0, equals))] =
          unescapedOrEmpty(piece.substr(equals + 1));
  }
  return result;
}

std::string vxt_httpArgumentsString(const VXTHttpArguments& arguments) {
  std::string text;
  for (const auto& [name, value] : arguments) {
    // Each entry writes at least "=", so the text is empty only before the first one, even if that
    // name is empty.
    if (!text.empty()) text += '&';
    text += vxt_stringByEscapingForURLArgument(name);
    text += '=';
    text += vxt_stringByEscapingForURLArgument(value);
  }
  return text;
}
