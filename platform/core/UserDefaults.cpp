#include "platform/core/UserDefaults.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/FileHandle.h"
#include "platform/core/JsonLookup.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/SharedInstance.h"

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

Error writeError(const std::filesystem::path& path, const std::string& step) {
  return Error::make("UserDefaultsErrorDomain", errno,
                     "Could not " + step + " " + path.string() + ": " + std::strerror(errno));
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
  load();
}

void UserDefaults::load() {
  std::error_code code;
  if (path_.empty() || !std::filesystem::exists(path_, code)) return;
  std::string failure;
  const auto text = readFile(path_, &failure);
  if (text) {
    auto parsed = parseJson(*text);
    if (parsed && parsed->is_object()) {
      values_ = std::move(*parsed);
      return;
    }
    failure = "not a JSON object";
  }
  const auto aside = moveAside(path_);
  report("could not read " + path_.string() + " (" + failure + "); " +
         (aside ? "moved it to " + aside->string() : "could not move it aside") +
         " and started with empty defaults");
}

std::vector<std::string> UserDefaults::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, value] : values_.items()) names.push_back(name);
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
  jsonSetValueForKey(values_, key, std::move(value));
  if (const auto error = writeLocked()) report(error->localizedDescription());
}

std::optional<Error> UserDefaults::synchronize() const {
  std::lock_guard lock(mutex_);
  return writeLocked();
}

std::optional<Error> UserDefaults::writeLocked() const {
  if (path_.empty()) return std::nullopt;
  std::error_code code;
  std::filesystem::create_directories(path_.parent_path(), code);
  std::string temporary = path_.string() + ".XXXXXX";
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);  // created with mode 0600
  if (descriptor < 0) return writeError(path_, "create a temporary file for");
  const FileHandle file(descriptor, true);
  if (!file.writeAll(writeJson(values_)) || ::fsync(descriptor) != 0 ||
      ::rename(temporary.c_str(), path_.c_str()) != 0) {
    const Error error = writeError(path_, "write");
    ::unlink(temporary.c_str());
    return error;
  }
  return std::nullopt;
}

}  // namespace platform
