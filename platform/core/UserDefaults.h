#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

namespace platform {

template <class T>
class SharedInstance;

// The application's stored preferences: one JSON object in a file, read when the defaults are
// created. The changes made in one turn of the main run loop are written together (atomically,
// mode 0600) at the end of that turn, and those not written yet by synchronize(), when the
// object goes and, for the standard defaults, when the process exits. A write holds a lock on
// "<file>.lock" beside the file (made 0600 when missing, opened for writing so that the lock
// also holds on network file systems), reads the file again and changes only the keys this
// object changed, so that several objects or processes on one file keep each other's values
// (and this object takes theirs in). A file that can't be read or parsed is reported on
// standard error and moved aside, never deleted; the defaults then start empty. Safe to use
// from any thread.
class UserDefaults {
 public:
  static constexpr const char* kDirectoryName = "kestrelbox";
  static constexpr const char* kFileName = "defaults.json";
  // Appended to the file's name: the lock file beside it, which stays.
  static constexpr const char* kLockFileSuffix = ".lock";

  // The process-wide defaults, stored at standardPath().
  static std::shared_ptr<UserDefaults> standard();
  // Replaces the process-wide defaults (tests); null returns to the file at standardPath().
  static void setStandard(std::shared_ptr<UserDefaults> defaults);
  // $XDG_CONFIG_HOME/kestrelbox/defaults.json, with ~/.config when the variable is unset.
  static std::filesystem::path standardPath();

  // Defaults kept at path; an empty path keeps them in memory only.
  explicit UserDefaults(std::filesystem::path path);
  // Writes the changes not written yet.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const std::filesystem::path& path() const;

  // Every key held, in sorted order.
  std::vector<std::string> keys() const;
  std::optional<Json> objectForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  // Numbers and booleans read as each other; anything else (or nothing) reads as 0 or false.
  bool boolForKey(const std::string& key) const;
  long integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;

  void setObject(const std::string& key, Json value);
  void setString(const std::string& key, const std::string& value);
  void setBool(const std::string& key, bool value);
  void setInteger(const std::string& key, long value);
  void setDouble(const std::string& key, double value);
  void removeObjectForKey(const std::string& key);

  // Writes the changes not yet in the file and takes in the values others stored since.
  std::optional<Error> synchronize();

 private:
  struct State;
  // The holder of standard(), which writes its unwritten changes when the process exits.
  static SharedInstance<UserDefaults>& standardInstance();
  void store(const std::string& key, std::optional<Json> value);

  std::shared_ptr<State> state_;  // shared weakly with the write at the end of the turn
};

}  // namespace platform
