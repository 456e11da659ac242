#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Which texts the program opens as a launch URL, its own or one a later start hands over.
class AppLaunchURL {
 public:
  // The longest launch URL in bytes: all that a hand-over to the running app carries, so that a
  // URL opens alike whether or not the app runs already.
  static std::size_t maximumBytes();

  // Why the app does not open the text; none when it does. A reason names a long URL by its start
  // and its length only.
  static std::optional<std::string> whyNotOpened(std::string_view text);

  // The URL as a message names it, in single quotes as a shell user reads it: whole when short,
  // else its start and its length.
  static std::string named(std::string_view url);
};
