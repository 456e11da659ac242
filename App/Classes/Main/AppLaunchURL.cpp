#include "App/Classes/Main/AppLaunchURL.h"

#include <algorithm>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Text.h"
#include "platform/core/Url.h"
#include "platform/system/SingleInstance.h"

namespace {

// A terminal line, about, of a URL in a message.
constexpr std::size_t kNamedBytes = 80;

// The text cut to at most the bytes given, not inside a UTF-8 character.
std::string_view startOf(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// A reason that may quote a part of the URL, cut to a line.
std::string shortened(std::string_view reason) {
  const auto start = startOf(reason, kNamedBytes);
  return start.size() == reason.size() ? std::string(reason) : std::string(start) + "…";
}

// In single quotes, as a shell user reads and writes it: a quote inside ends the quoted part,
// stands escaped, and a new one begins.
std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The text whole when short, else its start and its length.
std::string startAndLength(std::string_view text, bool quoted) {
  const auto shown = [quoted](std::string_view part) {
    return quoted ? shellQuoted(part) : std::string(part);
  };
  if (text.size() <= kNamedBytes) return shown(text);
  return shown(startOf(text, kNamedBytes)) + "… (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::size_t AppLaunchURL::maximumBytes() {
  // A hand-over ends each URL with a line break.
  return platform::SingleInstance::kMaximumHandOverBytes - 1;
}

std::string AppLaunchURL::named(std::string_view url) {
  return startAndLength(url, true);
}

// The desktop hands the app only URLs of the schemes its information names (its own and the
// sign-in callback's): any other would take the running app away from what the user is doing.
std::optional<std::string> AppLaunchURL::whyNotOpened(std::string_view text) {
  if (text.empty()) return "the launch URL is empty";
  if (text.size() > maximumBytes())
    return "the launch URL is " + std::to_string(text.size()) +
           " bytes long; the app opens one of " + std::to_string(maximumBytes()) + " bytes at most";
  const auto url = platform::Url::parse(text);
  if (!url)
    return "the launch URL " + named(text) +
           " is not a URL: " + shortened(platform::Url::whyNotParsed(text));
  if (!url->isAbsolute()) return "the launch URL " + named(text) + " has no scheme";
  const auto schemes = platform::Bundle::main().urlSchemes();
  const bool opened = std::ranges::any_of(schemes, [&](const std::string& handled) {
    return platform::equalsIgnoringAsciiCase(handled, url->scheme());
  });
  if (opened) return std::nullopt;
  // A long scheme is already all the named start shows.
  if (url->scheme().size() > kNamedBytes)
    return "the launch URL " + named(text) + " has a scheme the app does not open";
  return "the launch URL " + named(text) + " has the scheme " + url->scheme() +
         ":, which the app does not open";
}
