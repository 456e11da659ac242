/*
 * Serves a resource directory: the information dictionary and the list of languages are read once,
 * when a bundle is made, and string tables on first use. Copies of a bundle share one State, whose
 * mutex guards the table cache; its other fields are filled in while the bundle is being made and
 * only read afterwards. File lookups go through pathForResource, which checks the names before it
 * asks the file system, and localizedString walks the preferred languages in order.
 */
#include "platform/core/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace platform {
namespace {

namespace fs = std::filesystem;
using StringTable = std::unordered_map<std::string, std::string>;

// A file that can't be opened, doesn't parse or holds something other than an object reads as an
// empty object, so callers can search the result without a check.
Json readJsonObject(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Json::object();
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = parseJson(text.str());
  return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

// A single path component that stays inside its directory.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Compares whole components: "a/../b" is refused, "a..b" passes. An empty path has no components
// and passes, which the default subdirectory relies on.
bool isInsideRelative(const fs::path& relative) {
  if (relative.is_absolute()) return false;
  return std::none_of(relative.begin(), relative.end(),
                      [](const fs::path& part) { return part == ".."; });
}

// "de_DE.UTF-8@euro" gives "de_DE" then "de"; "C" and "POSIX" give nothing.
void appendLanguageCandidates(std::string locale, std::vector<std::string>& out) {
  // Without a suffix find_first_of gives npos, and substr then keeps the whole text.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return;
  out.push_back(locale);
  const auto underscore = locale.find_first_of("_-");
  if (underscore != std::string::npos) out.push_back(locale.substr(0, underscore));
}

// Each variable adds its candidates; an earlier one doesn't hide a later one. LANGUAGE "de:fr"
// with LANG "en_US.UTF-8" gives de, fr, en_US, en. Duplicates stay in here and are dropped by
// preferredAmong.
std::vector<std::string> userLanguages() {
  std::vector<std::string> languages;
  if (const char* list = std::getenv("LANGUAGE")) {
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ':');) {
      appendLanguageCandidates(part, languages);
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable)) appendLanguageCandidates(value, languages);
  }
  return languages;
}

std::vector<std::string> languageDirectories(const fs::path& stringsDir) {
  std::vector<std::string> languages;
  std::error_code error;
  // With the error argument, a missing strings directory gives an empty iteration instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(stringsDir, error)) {
    if (entry.is_directory(error)) languages.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting makes the list the same on each run.
  std::sort(languages.begin(), languages.end());
  return languages;
}

std::vector<std::string> preferredAmong(const std::vector<std::string>& available) {
  std::vector<std::string> preferred;
  auto addIfAvailable = [&](const std::string& language) {
    const bool has = std::find(available.begin(), available.end(), language) != available.end();
    const bool added = std::find(preferred.begin(), preferred.end(), language) != preferred.end();
    if (has && !added) preferred.push_back(language);
  };
  for (const auto& language : userLanguages()) addIfAvailable(language);
  // Comes last as the fallback, but keeps its earlier place if the user's languages already named
  // it: en, de stays en, de.
  addIfAvailable(Bundle::kDevelopmentLanguage);
  return preferred;
}

// Values that aren't strings are left out, so localizedString treats their keys as missing and
// goes on to the next language.
StringTable readStringTable(const fs::path& file) {
  StringTable table;
  const Json object = readJsonObject(file);
  for (const auto& [key, value] : object.items()) {
    if (value.is_string()) table.emplace(key, value.get<std::string>());
  }
  return table;
}

}  // namespace

struct Bundle::State {
  fs::path path;
  std::optional<fs::path> generatedPath;
  Json info;
  std::vector<std::string> localizations;
  std::vector<std::string> preferred;

  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const StringTable>> tables;

  // The lock is held while the file is read, so threads asking for the same table load it once,
  // and requests for other tables wait meanwhile. A missing file leaves an empty table in the
  // cache and isn't tried again, so a file added later goes unnoticed.
  std::shared_ptr<const StringTable> table(const std::string& language, const std::string& name) {
    std::lock_guard lock(mutex);
    auto& slot = tables[{language, name}];
    if (!slot) {
      slot = std::make_shared<const StringTable>(
          readStringTable(path / "strings" / language / (name + ".json")));
    }
    return slot;
  }
};

Bundle::Bundle(fs::path path) : state_(std::make_shared<State>()) {
  state_->path = std::move(path);
  state_->info = readJsonObject(state_->path / "Info.json");
  state_->localizations = languageDirectories(state_->path / "strings");
  // Needs the localizations from the line before, as it keeps only languages found there.
  state_->preferred = preferredAmong(state_->localizations);
}

const Bundle& Bundle::main() {
  // Initialization of a local static runs once even with several threads, so generatedPath is in
  // place before any caller sees the bundle.
  static const Bundle bundle = [] {
    const auto directory = [](const char* variable, const char* builtIn) {
      const char* fromEnvironment = std::getenv(variable);
      // A variable that is set but empty counts as unset.
      return fs::path(fromEnvironment && *fromEnvironment ? fromEnvironment : builtIn);
    };
    Bundle made(directory("KB_RESOURCES_DIR", KB_RESOURCES_DIR));
    made.state_->generatedPath =
        directory("KB_GENERATED_RESOURCES_DIR", KB_GENERATED_RESOURCES_DIR);
    return made;
  }();
  return bundle;
}

std::optional<Bundle> Bundle::withPath(const fs::path& path) {
  std::error_code error;
  if (!fs::is_directory(path, error)) return std::nullopt;
  return Bundle(path);
}

std::optional<Bundle> Bundle::named(const std::string& name) {
  return main().libraryBundle(name);
}

const fs::path& Bundle::bundlePath() const {
  return state_->path;
}

std::optional<Bundle> Bundle::libraryBundle(const std::string& name) const {
  const std::string kExtension = ".bundle";
  // "Fonts" and "Fonts.bundle" both become the stem "Fonts", to which pathForResource adds the
  // extension again. A plain file of that name is turned down by withPath.
  const std::string stem =
      name.ends_with(kExtension) ? name.substr(0, name.size() - kExtension.size()) : name;
  const auto path = pathForResource(stem, "bundle");
  return path ? withPath(*path) : std::nullopt;
}

const Json& Bundle::infoDictionary() const {
  return state_->info;
}

std::optional<Json> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  const auto it = state_->info.find(key);
  return it == state_->info.end() ? std::nullopt : std::optional<Json>(*it);
}

std::optional<std::string> Bundle::infoString(const std::string& key) const {
  const auto it = state_->info.find(key);
  // A value of another type is treated like a missing key.
  return it != state_->info.end() && it->is_string() ? std::optional(it->get<std::string>())
                                                     : std::nullopt;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
  return infoString("CFBundleIdentifier");
}

std::vector<std::string> Bundle::urlSchemes() const {
  std::vector<std::string> schemes;
  const auto types = state_->info.find("CFBundleURLTypes");
  if (types == state_->info.end() || !types->is_array()) return schemes;
  for (const auto& type : *types) {
    // An entry that isn't an object yields its own end iterator, so the next line skips it just
    // like an object without the key.
    const auto list = type.is_object() ? type.find("CFBundleURLSchemes") : type.end();
    if (list == type.end() || !list->is_array()) continue;
    for (const auto& scheme : *list)
      if (scheme.is_string() && std::find(schemes.begin(), schemes.end(), scheme) == schemes.end())
        schemes.push_back(scheme.get<std::string>());
  }
  return schemes;
}

std::optional<fs::path> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                const std::string& subdirectory) const {
  const std::string extension = type.starts_with('.') ? type.substr(1) : type;
  const std::string fileName = extension.empty() ? name : name + "." + extension;
  // Both names need the check: an empty name with type "json" makes ".json", which would pass
  // alone, while a slash in the type shows up only in the joined name.
  if (!isPlainName(name) || !isPlainName(fileName) || !isInsideRelative(subdirectory)) {
    return std::nullopt;
  }
  const auto inside = [&](const fs::path& directory) -> std::optional<fs::path> {
    fs::path path = directory / subdirectory / fileName;
    std::error_code error;
    return fs::exists(path, error) ? std::optional(std::move(path)) : std::nullopt;
  };
  // The bundle's own directory wins over the generated one, which only the main bundle has.
  if (auto path = inside(state_->path)) return path;
  return state_->generatedPath ? inside(*state_->generatedPath) : std::nullopt;
}

std::vector<std::string> Bundle::localizations() const {
  return state_->localizations;
}

std::vector<std::string> Bundle::preferredLocalizations() const {
  return state_->preferred;
}

std::string Bundle::localizedString(const std::string& key, const std::string& defaultValue,
                                    const std::string& table) const {
  const std::string tableName = table.empty() ? kDefaultTable : table;
  // A table name that could lead out of the language directory isn't looked up; the call then ends
  // in the default value or the key.
  if (isPlainName(tableName)) {
    for (const auto& language : state_->preferred) {
      const auto strings = state_->table(language, tableName);
      if (const auto it = strings->find(key); it != strings->end()) return it->second;
    }
  }
  return defaultValue.empty() ? key : defaultValue;
}

}  // namespace platform
