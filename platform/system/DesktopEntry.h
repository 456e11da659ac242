#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace platform {

// The desktop's entry for this program: how the desktop starts it (with a URL opened by
// another program as its one argument) and the URL schemes it handles.
struct DesktopEntry {
  // Reverse-DNS name, also the entry's file name ("<id>.desktop") and the window class by which
  // the desktop matches the program's windows to the entry.
  std::string applicationId;
  std::string name;
  // Absolute path of the program.
  std::string executable;
  std::vector<std::string> urlSchemes;

  static constexpr const char* kErrorDomain = "DesktopEntryErrorDomain";

  // "$XDG_DATA_HOME", else "$HOME/.local/share"; "$XDG_CONFIG_HOME", else "$HOME/.config".
  // Empty when neither is set.
  static std::string defaultDataHome();
  static std::string defaultConfigHome();

  // The entry file's text; empty when a field cannot be written into one (an id or scheme of
  // other characters, a relative path, control characters).
  std::optional<std::string> text() const;

  // Writes the entry to "<dataHome>/applications" and makes it the default handler of each
  // scheme in "<configHome>/mimeapps.list", keeping that file's other settings. Only done
  // when asked: installing changes the user's desktop.
  std::optional<Error> install(const std::string& dataHome, const std::string& configHome) const;
};

}  // namespace platform
