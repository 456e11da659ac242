#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/PassKey.h"

namespace platform {

// A named, persistent text slot that every program of the user can read and write: one file
// (mode 0600) per slot in one directory. Names are taken only when they stay inside it. Each
// slot counts its writes in a companion file "<name>..changes", a name no slot can have.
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
  // Removes the slot; false when it could not be removed.
  bool remove();

  // How many times any program wrote or removed the slot: it only grows, also across removal
  // and re-creation, so a reader that remembers it knows when to read again. 0 when never
  // written.
  std::int64_t changeCount() const;

  NamedPasteboard(platform::PassKey<NamedPasteboard>, std::string name, std::string path);

 private:
  // Runs the change under the slot's counter lock and counts it when it succeeded.
  bool countedChange(const std::function<bool()>& change);

  std::string name_;
  std::string path_;
};

}  // namespace platform
