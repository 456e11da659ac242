#include "platform/core/UserDefaults.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/FileReplacement.h"
#include "platform/core/JsonLookup.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/UniqueFd.h"

namespace platform {
namespace {

SharedInstance<UserDefaults>& standardDefaults() {
  static SharedInstance<UserDefaults> instance;
  return instance;
}

void report(const std::string& message) {
  std::fprintf(stderr, "UserDefaults: %s\n", message.c_str());
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* failure) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *failure = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    *failure = "read error";
    return std::nullopt;
  }
  return text.str();
}

// Renames path to "<path>.corrupt", or "<path>.corrupt.N" when that is taken, without ever
// replacing an earlier copy.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::filesystem::path aside = path;
    aside += attempt == 0 ? ".corrupt" : ".corrupt." + std::to_string(attempt);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
      return aside;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

enum class Stored { kMissing, kRead, kUnreadable };

// The values in the file at path. One that can't be read or parsed is moved aside.
Stored readStoredValues(const std::filesystem::path& path, Json* values) {
  std::error_code code;
  if (!std::filesystem::exists(path, code)) return Stored::kMissing;
  std::string failure;
  if (const auto text = readFile(path, &failure)) {
    auto parsed = parseJson(*text);
    if (parsed && parsed->is_object()) {
      *values = std::move(*parsed);
      return Stored::kRead;
    }
    failure = "not a JSON object";
  }
  const auto aside = moveAside(path);
  report("could not read " + path.string() + " (" + failure + "); " +
         (aside ? "moved it to " + aside->string() : "could not move it aside"));
  return Stored::kUnreadable;
}

// Held while a writer reads, merges and replaces the file. The directory is locked rather
// than the file, which each write replaces.
UniqueFd lockDirectoryOf(const std::filesystem::path& path, int* error) {
  const auto parent = path.parent_path();
  UniqueFd directory(
      ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  while (directory.valid() && ::flock(directory.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    *error = errno;
    return {};
  }
  if (!directory.valid()) *error = errno;
  return directory;
}

Error writeError(const std::filesystem::path& path, int code, const std::string& reason) {
  return Error::make("UserDefaultsErrorDomain", code,
                     "Could not write " + path.string() + ": " + reason);
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  return standardDefaults().get([] { return std::make_shared<UserDefaults>(standardPath()); });
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
  standardDefaults().set(std::move(defaults));
}

std::filesystem::path UserDefaults::standardPath() {
  std::filesystem::path base;
  const auto config = ProcessInfo::environmentValue("XDG_CONFIG_HOME");
  if (config && !config->empty() && config->front() == '/') {
    base = *config;
  } else if (const auto home = ProcessInfo::environmentValue("HOME"); home && !home->empty()) {
    base = std::filesystem::path(*home) / ".config";
  } else {
    return {};
  }
  return base / kDirectoryName / kFileName;
}

UserDefaults::UserDefaults(std::filesystem::path path) : path_(std::move(path)) {
  if (!path_.empty()) readStoredValues(path_, &values_);
}

std::vector<std::string> UserDefaults::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, value] : values_.items()) names.push_back(name);
  std::sort(names.begin(), names.end());  // the object keeps the file's order
  return names;
}

std::optional<Json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const Json* value = jsonValueForKey(values_, key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return jsonString(jsonValueForKey(values_, key));
}

bool UserDefaults::boolForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return jsonBool(jsonValueForKey(values_, key)).value_or(false);
}

long UserDefaults::integerForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return jsonInteger(jsonValueForKey(values_, key)).value_or(0);
}

double UserDefaults::doubleForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return jsonDouble(jsonValueForKey(values_, key)).value_or(0.0);
}

void UserDefaults::setObject(const std::string& key, Json value) {
  store(key, std::move(value));
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
  store(key, Json(value));
}

void UserDefaults::setBool(const std::string& key, bool value) {
  store(key, Json(value));
}

void UserDefaults::setInteger(const std::string& key, long value) {
  store(key, Json(value));
}

void UserDefaults::setDouble(const std::string& key, double value) {
  store(key, Json(value));
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  store(key, std::nullopt);
}

void UserDefaults::store(const std::string& key, std::optional<Json> value) {
  std::lock_guard lock(mutex_);
  jsonSetValueForKey(values_, key, value);
  if (path_.empty()) return;
  unwritten_.insert_or_assign(key, std::move(value));
  if (const auto error = writeLocked()) report(error->localizedDescription());
}

std::optional<Error> UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  return writeLocked();
}

std::optional<Error> UserDefaults::writeLocked() {
  if (path_.empty()) return std::nullopt;
  std::error_code code;
  std::filesystem::create_directories(path_.parent_path(), code);
  int lockError = 0;
  const UniqueFd directoryLock = lockDirectoryOf(path_, &lockError);
  if (!directoryLock.valid()) return writeError(path_, lockError, std::strerror(lockError));
  // Another writer's keys come from the file; an unreadable file (moved aside) leaves ours.
  Json merged = Json::object();
  if (readStoredValues(path_, &merged) == Stored::kUnreadable) merged = values_;
  for (const auto& [key, value] : unwritten_) jsonSetValueForKey(merged, key, value);
  const std::string text = writeJson(merged);
  if (const auto failure = writeFileAtomically(
          path_.string(),
          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
    return writeError(path_, EIO, *failure);
  values_ = std::move(merged);
  unwritten_.clear();
  return std::nullopt;
}

}  // namespace platform
