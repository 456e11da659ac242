/*
 * Changes this process's environment while remembering what the user had, so that entries() can
 * rebuild the user's version for child processes. One mutex covers the record and these accesses
 * to environ, but not changes made elsewhere by calling setenv directly.
 */
#include "platform/system/UserEnvironment.h"

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace platform {

UserEnvironment& UserEnvironment::shared() {
  static UserEnvironment instance;
  return instance;
}

void UserEnvironment::setForThisProgram(const std::string& name, const std::string& value,
                                        bool overwrite) {
  std::lock_guard lock(mutex_);
  const char* given = std::getenv(name.c_str());
  if (given && !overwrite) return;
  // Recorded on the first change only: if the user had X=1 and the program sets 2 and then 3, the
  // record stays 1. The copy must precede setenv, which may invalidate the pointer from getenv.
  if (!userValues_.contains(name))
    userValues_[name] = given ? std::optional<std::string>(given) : std::nullopt;
  ::setenv(name.c_str(), value.c_str(), 1);
}

std::map<std::string, std::optional<std::string>> UserEnvironment::userValues() const {
  std::lock_guard lock(mutex_);
  return userValues_;
}

std::vector<std::string> UserEnvironment::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    if (!userValues_.contains(std::string(text.substr(0, text.find('=')))))
      entries.emplace_back(text);
  }
  // Variables the user never had are left out entirely, not passed on as empty.
  for (const auto& [name, value] : userValues_)
    if (value) entries.push_back(name + "=" + *value);
  return entries;
}

}  // namespace platform
