#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app-interop/VSHFactoryDelegate.h"
#include "app-interop/VSHMappingObject.h"
#include "platform/core/Json.h"

// Reads one row of the apps list (a dictionary) into the fields of an app. A value of the wrong
// type counts as absent.
class VSHAppPlistParser {
 public:
  // The screen scale (pixels per point, whole) picks the icons of this screen.
  VSHAppPlistParser(platform::Json row, std::vector<std::string> tldList,
                    std::weak_ptr<VSHFactoryDelegate> factory, int screenScale);

  std::optional<std::string> parseName() const;
  std::map<std::string, std::string> parseLocalizedNames() const;
  long parsePriority() const;
  bool parseSystemApp() const;
  std::optional<std::string> parseStoreId() const;
  std::set<std::string> parseTags() const;
  // The default rule set ("Mapping" and "IsSecureURLEnabled" of the row).
  VSHMappingObject parseSchemesMapping() const;
  // The versions that have a sentinel scheme and at least one rule, in list order.
  std::vector<VSHMappingObject> parseMappingVersions() const;
  std::optional<platform::Json> parseAdditionalData() const;
  bool parseAuthUserEnabled() const;
  bool parseVeltraOwnedApp() const;
  // Icon size text ("60x60") to URL text, for the icons made for this screen's scale.
  std::map<std::string, std::string> parseAppIcons() const;
  // The rules of "Mapping" in a row or version dictionary, by source scheme.
  std::map<std::string, std::vector<VSHURLSchemeMapping>> parseMappingFromDictionary(
      const platform::Json& dictionary) const;

  static std::optional<std::string> parseStringFromDictionary(const platform::Json& dictionary,
                                                              const std::string& key);
  // Numbers (and booleans) give their truth; anything else the default.
  static bool parseBoolFromDictionary(const platform::Json& dictionary, const std::string& key,
                                      bool defaultValue);

 private:
  std::vector<VSHURLSchemeMapping> parseRules(const platform::Json& entry, bool secure) const;

  platform::Json row_;
  std::vector<std::string> tldList_;
  std::weak_ptr<VSHFactoryDelegate> factory_;
  int screenScale_;
};
