#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The environment the user started this program with. The program sets a few variables of its
// own environment for its own drawing (and its web engine's processes inherit them); programs
// it starts for the user (a browser, a mail program) get the user's values instead. Those
// variables are set through here, which keeps the user's value, or its absence, from before the
// first change.
class UserEnvironment {
 public:
  // The program's own record, which the desktop host fills as it starts.
  static UserEnvironment& shared();

  UserEnvironment() = default;
  UserEnvironment(const UserEnvironment&) = delete;
  UserEnvironment& operator=(const UserEnvironment&) = delete;

  // Sets the variable in this process's environment; one already set stays unless overwrite.
  void setForThisProgram(const std::string& name, const std::string& value, bool overwrite);
  // Each variable this program set, with the user's value (none when the user had not set it).
  std::map<std::string, std::optional<std::string>> userValues() const;
  // This process's environment with those variables as the user had them, as "NAME=value".
  std::vector<std::string> entries() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::optional<std::string>> userValues_;
};

}  // namespace platform
