/*
 * Reads an Authorization value by its scheme name: Basic keeps the trimmed rest undecoded, Digest
 * runs the rest through a parser that consumes one string view from the front. The helpers share
 * that view by reference and cut off what they have read, so the order of the calls is the
 * grammar: name, equals sign, value, then a comma or the end. Parameters are stored only once the
 * whole list has parsed, and lookups return references into that map. A missing field or another
 * scheme leaves the object empty.
 */
#include "ThirdParty/HTTPServer/Core/HTTPAuthenticationRequest.h"

#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"
#include "platform/core/Text.h"

namespace {

// The prefix must not be empty: size() - 1 would wrap around and nothing would match.
bool hasPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() > prefix.size() - 1 &&
         platform::equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Reads a token or a quoted string at the front of text and removes it.
std::optional<std::string> takeValue(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  if (text.front() != '"') {
    size_t end = 0;
    while (end < text.size() && HTTPMessage::isToken(text.substr(end, 1))) ++end;
    if (end == 0) return std::nullopt;
    std::string value(text.substr(0, end));
    text.remove_prefix(end);
    return value;
  }
  std::string value;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return value;
    }
    // A backslash makes the next character literal, so "a\"b" yields a"b; one at the very end
    // leaves the string unclosed.
    if (c == '\\') {
      if (++i == text.size()) break;
      value.push_back(text[i]);
    } else {
      value.push_back(c);
    }
  }
  return std::nullopt;  // no closing quote
}

void skipSpaces(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

}  // namespace

HTTPAuthenticationRequest::HTTPAuthenticationRequest(const HTTPMessage& request)
    : HTTPAuthenticationRequest(request.headerField("Authorization")) {}

HTTPAuthenticationRequest::HTTPAuthenticationRequest(
    std::optional<std::string_view> authorization) {
  if (!authorization) return;
  const std::string_view field = *authorization;
  if (hasPrefixIgnoringCase(field, "Basic ")) {
    isBasic_ = true;
    base64Credentials_ = std::string(HTTPMessage::trimmed(field.substr(6)));
  } else if (hasPrefixIgnoringCase(field, "Digest ")) {
    const auto parsed = parseParameters(field.substr(7));
    if (!parsed) return;
    isDigest_ = true;
    for (const auto& [name, value] : *parsed) params_[name] = value;
  }
}

std::optional<std::map<std::string, std::string>> HTTPAuthenticationRequest::parseParameters(
    std::string_view text) {
  std::map<std::string, std::string> params;
  for (;;) {
    skipSpaces(text);
    // Stray commas are skipped, so ",,a=1," parses, and a blank list gives an empty map, not a
    // failure.
    while (!text.empty() && text.front() == ',') {
      text.remove_prefix(1);
      skipSpaces(text);
    }
    if (text.empty()) return params;
    size_t nameEnd = 0;
    while (nameEnd < text.size() && HTTPMessage::isToken(text.substr(nameEnd, 1))) ++nameEnd;
    if (nameEnd == 0) return std::nullopt;
    const auto name = platform::asciiLowercased(text.substr(0, nameEnd));
    text.remove_prefix(nameEnd);
    skipSpaces(text);
    if (text.empty() || text.front() != '=') return std::nullopt;
    text.remove_prefix(1);
    skipSpaces(text);
    auto value = takeValue(text);
    if (!value || params.count(name)) return std::nullopt;
    params.emplace(name, std::move(*value));
    skipSpaces(text);
    // Two pairs need a comma between them: "a=1 b=2" is refused.
    if (!text.empty() && text.front() != ',') return std::nullopt;
  }
}

const std::optional<std::string>& HTTPAuthenticationRequest::param(const std::string& name) const {
  // Static, since callers get a reference that must outlive this call.
  static const std::optional<std::string> kNone;
  const auto it = params_.find(name);
  return it == params_.end() ? kNone : it->second;
}
