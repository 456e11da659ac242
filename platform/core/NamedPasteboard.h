#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/PassKey.h"

namespace platform {

// A named, persistent text slot that every program of the user can read and write: one file
// (mode 0600) per slot in one directory. Names are taken only when they stay inside it.
class NamedPasteboard {
 public:
  // "$XDG_CACHE_HOME/kestrelbox/pasteboards", else under "$HOME/.cache"; empty when neither
  // is set.
  static std::string defaultDirectory();
  // Refuses the empty name, ".", and names holding "/", ".." or a NUL character.
  static bool isValidName(std::string_view name);

  // The slot, created empty when missing and asked to; null for a refused name, a missing slot
  // not to be created, or a store that cannot be used.
  static std::shared_ptr<NamedPasteboard> withName(const std::string& name, bool create,
                                                   const std::string& directory);
  static std::shared_ptr<NamedPasteboard> withName(const std::string& name, bool create) {
    return withName(name, create, defaultDirectory());
  }

  const std::string& name() const { return name_; }
  // The text; empty when the slot holds none or cannot be read.
  std::optional<std::string> string() const;
  // Replaces the text atomically; false when it could not be stored.
  bool setString(std::string_view text);

  NamedPasteboard(platform::PassKey<NamedPasteboard>, std::string name, std::string path);

 private:
  std::string name_;
  std::string path_;
};

}  // namespace platform
