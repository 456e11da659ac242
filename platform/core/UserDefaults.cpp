#include "platform/core/UserDefaults.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/core/FileReplacement.h"
#include "platform/core/JsonLookup.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/UniqueFd.h"

namespace platform {
namespace {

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

// Why what stands at path is not a file to read values from, or nothing when it is one. Opening
// a pipe would wait for a writer, and a folder reads as empty.
std::optional<std::string> notAFile(std::filesystem::file_type type) {
  using Type = std::filesystem::file_type;
  if (type == Type::regular) return std::nullopt;
  if (type == Type::directory) return "it is a folder, not a file";
  return "it is not a regular file";
}

// The values in the file at path. One that can't be read or parsed is moved aside.
Stored readStoredValues(const std::filesystem::path& path, Json* values) {
  std::error_code code;
  const auto type = std::filesystem::status(path, code).type();
  if (type == std::filesystem::file_type::not_found || code) return Stored::kMissing;
  std::string failure;
  if (const auto reason = notAFile(type)) {
    failure = *reason;
  } else if (const auto text = readFile(path, &failure)) {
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

// Held while a writer reads, merges and replaces the file. A file of its own beside the
// defaults is locked rather than the defaults, which each write replaces; it is opened for
// writing because network file systems carry the lock out as a byte-range lock, which needs
// that, and it is never removed, as others may hold it.
UniqueFd lockBeside(const std::filesystem::path& path, int* error) {
  std::filesystem::path lockPath = path;
  lockPath += UserDefaults::kLockFileSuffix;
  UniqueFd lock(
      ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
  while (lock.valid() && ::flock(lock.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    *error = errno;
    return {};
  }
  if (!lock.valid()) *error = errno;
  return lock;
}

Error writeError(const std::filesystem::path& path, int code, const std::string& reason) {
  return Error::make("UserDefaultsErrorDomain", code,
                     "Could not write " + path.string() + ": " + reason);
}

}  // namespace

struct UserDefaults::State {
  explicit State(std::filesystem::path file) : path(std::move(file)) {}

  // Merges the changes not yet in the file into it and takes in its other values. The caller
  // holds mutex.
  std::optional<Error> writeLocked();
  // Writes the changes not yet in the file, if there are any.
  void writeUnwritten() {
    std::lock_guard lock(mutex);
    writeScheduled = false;
    if (unwritten.empty()) return;
    if (const auto error = writeLocked()) report(error->localizedDescription());
  }

  const std::filesystem::path path;
  std::mutex mutex;
  Json values = Json::object();
  // Keys changed here whose change the file does not hold yet (removed: empty).
  std::map<std::string, std::optional<Json>> unwritten;
  // Whether a write of the unwritten changes waits for the end of the main loop's turn.
  bool writeScheduled = false;
};

SharedInstance<UserDefaults>& UserDefaults::standardInstance() {
  static SharedInstance<UserDefaults> instance;
  // Registered once the instance is made, so that it runs before the instance goes: changes
  // still waiting for the end of their turn are written when the process exits.
  [[maybe_unused]] static const bool writesAtExit =
      std::atexit([] {
        if (const auto defaults =
                standardInstance().get([] { return std::shared_ptr<UserDefaults>(); }))
          defaults->state_->writeUnwritten();
      }) == 0;
  return instance;
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  return standardInstance().get([] { return std::make_shared<UserDefaults>(standardPath()); });
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
  standardInstance().set(std::move(defaults));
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

UserDefaults::UserDefaults(std::filesystem::path path)
    : state_(std::make_shared<State>(std::move(path))) {
  if (!state_->path.empty()) readStoredValues(state_->path, &state_->values);
}

UserDefaults::~UserDefaults() {
  state_->writeUnwritten();
}

const std::filesystem::path& UserDefaults::path() const {
  return state_->path;
}

std::vector<std::string> UserDefaults::keys() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> names;
  for (const auto& [name, value] : state_->values.items()) names.push_back(name);
  std::sort(names.begin(), names.end());  // the object keeps the file's order
  return names;
}

std::optional<Json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  const Json* value = jsonValueForKey(state_->values, key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  return jsonString(jsonValueForKey(state_->values, key));
}

bool UserDefaults::boolForKey(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  return jsonBool(jsonValueForKey(state_->values, key)).value_or(false);
}

long UserDefaults::integerForKey(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  return jsonInteger(jsonValueForKey(state_->values, key)).value_or(0);
}

double UserDefaults::doubleForKey(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  return jsonDouble(jsonValueForKey(state_->values, key)).value_or(0.0);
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
  {
    std::lock_guard lock(state_->mutex);
    jsonSetValueForKey(state_->values, key, value);
    if (state_->path.empty()) return;
    state_->unwritten.insert_or_assign(key, std::move(value));
    if (std::exchange(state_->writeScheduled, true)) return;
  }
  // A write locks, reads and flushes the file twice: the changes of a burst (a start, a
  // settings screen) share one.
  RunLoop::main().post([weakState = std::weak_ptr(state_)] {
    if (const auto state = weakState.lock()) state->writeUnwritten();
  });
}

std::optional<Error> UserDefaults::synchronize() {
  std::lock_guard lock(state_->mutex);
  return state_->writeLocked();
}

std::optional<Error> UserDefaults::State::writeLocked() {
  if (path.empty()) return std::nullopt;
  std::error_code code;
  std::filesystem::create_directories(path.parent_path(), code);
  int lockError = 0;
  const UniqueFd writerLock = lockBeside(path, &lockError);
  if (!writerLock.valid()) return writeError(path, lockError, std::strerror(lockError));
  // Another writer's keys come from the file; an unreadable file (moved aside) leaves ours.
  Json merged = Json::object();
  if (readStoredValues(path, &merged) == Stored::kUnreadable) merged = values;
  for (const auto& [key, value] : unwritten) jsonSetValueForKey(merged, key, value);
  const std::string text = writeJson(merged);
  if (const auto failure = writeFileAtomically(
          path.string(),
          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
    return writeError(path, EIO, *failure);
  values = std::move(merged);
  unwritten.clear();
  return std::nullopt;
}

}  // namespace platform
