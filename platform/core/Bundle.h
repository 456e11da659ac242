#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace platform {

// A directory of resources with an information dictionary and localized string tables. The main
// bundle is the program's resources directory ($KB_RESOURCES_DIR, else the one of the sources);
// the resources the build makes ($KB_GENERATED_RESOURCES_DIR, else the build's "resources") are
// found through it too. Each library keeps its own bundle, a directory "<Name>.bundle" inside it.
//
// Layout of a bundle directory:
//   Info.json                        the information dictionary (a JSON object)
//   <name>.<type>                    resources
//   strings/<language>/<Table>.json  string tables: a JSON object of key to text, one
//                                    directory per language ("en", "de", "pt_BR", ...)
//
// Copies share their loaded string tables; every method may be called from any thread.
class Bundle {
 public:
  static constexpr const char* kDefaultTable = "Localizable";
  static constexpr const char* kDevelopmentLanguage = "en";

  // A bundle at this directory; the directory need not exist.
  explicit Bundle(std::filesystem::path path);

  static const Bundle& main();
  // The bundle at this directory, empty when there is no such directory.
  static std::optional<Bundle> withPath(const std::filesystem::path& path);
  // A library bundle of the main bundle (see libraryBundle).
  static std::optional<Bundle> named(const std::string& name);

  const std::filesystem::path& bundlePath() const;
  // The bundle "<name>.bundle" inside this one (name may already end in ".bundle").
  std::optional<Bundle> libraryBundle(const std::string& name) const;

  const Json& infoDictionary() const;
  std::optional<Json> objectForInfoDictionaryKey(const std::string& key) const;
  // The info value under key when it is a string.
  std::optional<std::string> infoString(const std::string& key) const;
  // "CFBundleIdentifier".
  std::optional<std::string> bundleIdentifier() const;
  // The URL schemes the program handles: every "CFBundleURLSchemes" text of the
  // "CFBundleURLTypes" entries, in order, each once.
  std::vector<std::string> urlSchemes() const;

  // The file "<name>.<type>" (or "<name>" when type is empty; a leading dot of the type is
  // ignored) in the bundle or its subdirectory, when it exists. Names that would leave the
  // bundle give none.
  std::optional<std::filesystem::path> pathForResource(const std::string& name,
                                                       const std::string& type,
                                                       const std::string& subdirectory = {}) const;

  // The languages that have string tables.
  std::vector<std::string> localizations() const;
  // The user's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as read when the bundle was
  // made) that the bundle has, in order, then the development language when it has that.
  std::vector<std::string> preferredLocalizations() const;

  // The text for key in the table (kDefaultTable when empty) of the first preferred language
  // that has it; else the default value when not empty; else the key.
  std::string localizedString(const std::string& key, const std::string& defaultValue = {},
                              const std::string& table = {}) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
