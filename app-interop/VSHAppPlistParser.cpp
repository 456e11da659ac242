/*
 * Reads one app's JSON row into the values and rule sets an app object is built from. Each reader
 * looks up its key through the same few helpers and treats a missing or wrongly typed value as
 * absent, so a bad field costs only itself and not the row. The default rule set and the listed
 * versions share one path: a dictionary's "Mapping" entries become rules, grouped by source
 * scheme. The row is not changed by reading, so the readers can be called in any order.
 */
#include "app-interop/VSHAppPlistParser.h"

#include <charconv>

#include "platform/core/RegularExpression.h"
#include "platform/core/Text.h"

namespace {

using platform::Json;

// Group 1 is the size and group 2 the scale: a URL ending in "icon-60x60-2x.png" gives "60x60" and
// "2".
constexpr const char* kIconPattern = "^https?://\\S+-(\\d+x\\d+)-(\\d+)x\\.\\S+$";

// Null also when the value is not an object, so callers may pass any array element unchecked. The
// pointer refers into the given dictionary and lives no longer than it.
const Json* member(const Json& dictionary, const std::string& key) {
  if (!dictionary.is_object()) return nullptr;
  const auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &*it;
}

const Json* arrayMember(const Json& dictionary, const std::string& key) {
  const Json* value = member(dictionary, key);
  return value && value->is_array() ? value : nullptr;
}

std::vector<std::string> schemesOf(const std::string& text) {
  std::vector<std::string> schemes;
  std::string current;
  // The added space ends the last word, which would otherwise not be stored. "HTTP  https" gives
  // "http" and "https"; runs of blanks yield no empty entries.
  for (const char ch : text + " ") {
    if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
      if (!current.empty()) schemes.push_back(platform::asciiLowercased(current));
      current.clear();
    } else {
      current += ch;
    }
  }
  return schemes;
}

std::map<std::string, std::string> actionParametersOf(const Json& callback) {
  std::map<std::string, std::string> parameters;
  const Json* list = arrayMember(callback, "x-ActionParameters");
  if (!list) return parameters;
  for (const Json& element : *list) {
    if (!element.is_string()) continue;
    const std::string text = element.get<std::string>();
    const std::size_t equals = text.find('=');
    // Exactly one "=" is required: "a=b" is kept, while "a" and "a=b=c" are skipped. A repeated
    // key takes its last value.
    if (equals == std::string::npos || text.find('=', equals + 1) != std::string::npos) continue;
    parameters[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return parameters;
}

}  // namespace

VSHAppPlistParser::VSHAppPlistParser(Json row, std::vector<std::string> tldList,
                                     std::weak_ptr<VSHFactoryDelegate> factory, int screenScale)
    : row_(std::move(row)),
      tldList_(std::move(tldList)),
      factory_(std::move(factory)),
      screenScale_(screenScale) {}

std::optional<std::string> VSHAppPlistParser::parseStringFromDictionary(const Json& dictionary,
                                                                        const std::string& key) {
  const Json* value = member(dictionary, key);
  // Numbers are not converted: a "StoreID" written as a number counts as missing.
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

bool VSHAppPlistParser::parseBoolFromDictionary(const Json& dictionary, const std::string& key,
                                                bool defaultValue) {
  const Json* value = member(dictionary, key);
  if (!value) return defaultValue;
  if (value->is_boolean()) return value->get<bool>();
  // Any non-zero number is true. Text such as "YES" is neither a boolean nor a number and gives
  // the default.
  if (value->is_number()) return value->get<double>() != 0;
  return defaultValue;
}

std::optional<std::string> VSHAppPlistParser::parseName() const {
  return parseStringFromDictionary(row_, "AppName");
}

std::map<std::string, std::string> VSHAppPlistParser::parseLocalizedNames() const {
  std::map<std::string, std::string> names;
  const Json* value = member(row_, "LocalizedAppNames");
  if (!value || !value->is_object()) return names;
  for (const auto& [language, name] : value->items()) {
    if (name.is_string()) names[language] = name.get<std::string>();
  }
  return names;
}

long VSHAppPlistParser::parsePriority() const {
  const Json* value = member(row_, "AppPriority");
  if (!value) return 0;
  if (value->is_number_integer()) return value->get<long>();
  // The fraction is dropped, so 2.9 becomes 2. Values of other types, text included, give 0.
  if (value->is_number_float()) return static_cast<long>(value->get<double>());
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  return 0;
}

bool VSHAppPlistParser::parseSystemApp() const {
  return parseBoolFromDictionary(row_, "IsSystemApp", false);
}

std::optional<std::string> VSHAppPlistParser::parseStoreId() const {
  return parseStringFromDictionary(row_, "StoreID");
}

std::set<std::string> VSHAppPlistParser::parseTags() const {
  std::set<std::string> tags;
  if (const Json* list = arrayMember(row_, "Tags")) {
    for (const Json& tag : *list) {
      if (tag.is_string()) tags.insert(tag.get<std::string>());
    }
  }
  return tags;
}

// An entry can name several source schemes separated by blanks; it yields one rule for each, alike
// in everything but the source scheme. Without "SourceScheme" text it yields none.
std::vector<VSHURLSchemeMapping> VSHAppPlistParser::parseRules(const Json& entry,
                                                               bool secure) const {
  const auto sourceSchemes = parseStringFromDictionary(entry, "SourceScheme");
  if (!sourceSchemes) return {};
  VSHURLSchemeMapping rule(factory_);
  rule.setDestScheme(parseStringFromDictionary(entry, "DestinationScheme"));
  rule.setDestURLParameter(parseStringFromDictionary(entry, "DestinationURLParameter"));
  rule.setSourcePattern(parseStringFromDictionary(entry, "SourcePattern"), tldList_);
  rule.setDestPattern(parseStringFromDictionary(entry, "DestinationPattern"));
  // If this is missing or not an object, the rule keeps its x-callback fields as constructed and
  // can still work through its destination scheme or pattern.
  if (const Json* callback = member(entry, "x-callback-url"); callback && callback->is_object()) {
    rule.setXCallbackScheme(parseStringFromDictionary(*callback, "x-Scheme"));
    rule.setXCallbackAction(parseStringFromDictionary(*callback, "x-Action"));
    rule.setXCallbackParamName(parseStringFromDictionary(*callback, "x-ParameterName"));
    rule.setXCallbackActionParameters(actionParametersOf(*callback));
  }
  rule.setShouldSecureURLCall(secure);
  std::vector<VSHURLSchemeMapping> rules;
  for (const auto& scheme : schemesOf(*sourceSchemes)) {
    // The same object is reused as a template: push_back stores a copy, so the next change of
    // scheme does not touch rules already in the list.
    rule.setSourceScheme(scheme);
    rules.push_back(rule);
  }
  return rules;
}

std::map<std::string, std::vector<VSHURLSchemeMapping>>
VSHAppPlistParser::parseMappingFromDictionary(const Json& dictionary) const {
  std::map<std::string, std::vector<VSHURLSchemeMapping>> mapping;
  const Json* entries = arrayMember(dictionary, "Mapping");
  if (!entries) return mapping;
  // The flag belongs to the dictionary that holds the list and applies to all its rules. A version
  // therefore reads its own flag and does not inherit the row's.
  const bool secure = parseBoolFromDictionary(dictionary, "IsSecureURLEnabled", false);
  for (const Json& entry : *entries) {
    if (!entry.is_object()) continue;
    for (auto& rule : parseRules(entry, secure)) {
      // Copied out before the rule is moved into the map, since a moved-from rule can no longer be
      // relied on for its key. Rules under one scheme keep the order of the entries, which is the
      // order in which they are tried.
      const std::string scheme = *rule.sourceScheme();
      mapping[scheme].push_back(std::move(rule));
    }
  }
  return mapping;
}

// The row itself serves as the dictionary here. A set is returned even when the row has no rules,
// which lets the app count on having a default.
VSHMappingObject VSHAppPlistParser::parseSchemesMapping() const {
  VSHMappingObject defaults;
  defaults.isDefaultMapping = true;
  defaults.schemeMapping = parseMappingFromDictionary(row_);
  return defaults;
}

std::vector<VSHMappingObject> VSHAppPlistParser::parseMappingVersions() const {
  std::vector<VSHMappingObject> versions;
  const Json* list = arrayMember(row_, "MappingVersions");
  if (!list) return versions;
  for (const Json& entry : *list) {
    VSHMappingObject version;
    version.sentinelScheme = parseStringFromDictionary(entry, "VersionScheme");
    // Without a version scheme there is nothing to ask the launcher about, so the entry is
    // dropped.
    if (!version.sentinelScheme) continue;
    version.isInStoreVersion = parseBoolFromDictionary(entry, "IsInStoreVersion", false);
    version.versionDescription = parseStringFromDictionary(entry, "VersionDescription");
    version.schemeMapping = parseMappingFromDictionary(entry);
    // A version without rules is dropped too; if chosen as active, it would hide the default
    // rules.
    if (!version.schemeMapping.empty()) versions.push_back(std::move(version));
  }
  return versions;
}

std::optional<Json> VSHAppPlistParser::parseAdditionalData() const {
  const Json* value = member(row_, "AdditionalData");
  if (!value || !value->is_object()) return std::nullopt;
  return *value;
}

bool VSHAppPlistParser::parseAuthUserEnabled() const {
  return parseBoolFromDictionary(row_, "AuthUserEnabled", false);
}

bool VSHAppPlistParser::parseVeltraOwnedApp() const {
  return parseBoolFromDictionary(row_, "VeltraOwnedApp", false);
}

// Keeps the icons made for this screen's scale, keyed by size. At scale 2, "60x60-2x" is stored
// under "60x60" and "60x60-3x" is skipped. If two URLs share size and scale, the later one stays.
std::map<std::string, std::string> VSHAppPlistParser::parseAppIcons() const {
  std::map<std::string, std::string> icons;
  const Json* list = arrayMember(row_, "AppIconURLs");
  // Compiled once, on the first call, and shared by all parsers.
  static const auto pattern = platform::RegularExpression::compile(kIconPattern);
  if (!list || !pattern) return icons;
  for (const Json& url : *list) {
    if (!url.is_string()) continue;
    const std::string text = url.get<std::string>();
    const auto matches = pattern->matches(text);
    if (matches.empty()) continue;
    const auto& groups = matches.front().groups;
    if (groups.size() < 3 || !groups[1] || !groups[2]) continue;
    int scale = 0;
    const std::string& digits = *groups[2];
    // Digits too large for an int are reported as an error instead of throwing, and that icon is
    // left out.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), scale);
    if (error == std::errc() && scale == screenScale_) icons[*groups[1]] = text;
  }
  return icons;
}
