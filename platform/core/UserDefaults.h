#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

namespace platform {

// The application's stored preferences: one JSON object in a file, read when the defaults are
// created and written again (atomically, mode 0600) after every change. A write holds a lock
// on the file's directory, reads the file again and changes only the keys this object changed,
// so that several objects or processes on one file keep each other's values (and this object
// takes theirs in). A file that can't be read or parsed is reported on standard error and
// moved aside, never deleted; the defaults then start empty. Safe to use from any thread.
class UserDefaults {
 public:
  static constexpr const char* kDirectoryName = "kestrelbox";
  static constexpr const char* kFileName = "defaults.json";

  // The process-wide defaults, stored at standardPath().
  static std::shared_ptr<UserDefaults> standard();
  // Replaces the process-wide defaults (tests); null returns to the file at standardPath().
  static void setStandard(std::shared_ptr<UserDefaults> defaults);
  // $XDG_CONFIG_HOME/kestrelbox/defaults.json, with ~/.config when the variable is unset.
  static std::filesystem::path standardPath();

  // Defaults kept at path; an empty path keeps them in memory only.
  explicit UserDefaults(std::filesystem::path path);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const std::filesystem::path& path() const { return path_; }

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
  void store(const std::string& key, std::optional<Json> value);
  std::optional<Error> writeLocked();

  const std::filesystem::path path_;
  mutable std::mutex mutex_;
  Json values_ = Json::object();
  // Keys changed here whose change the file does not hold yet (removed: empty).
  std::map<std::string, std::optional<Json>> unwritten_;
};

}  // namespace platform
