/*
 * Converts a hand-over entry to JSON bytes for the keychain and back. Both directions share the
 * key constants, so changing one makes entries already stored lose that field.
 */
#include "app-interop/VSHSecureURLEntry.h"

#include "platform/core/Json.h"

namespace {

constexpr const char* kSourceApplicationKey = "SourceApplication";
constexpr const char* kURLKey = "URL";
constexpr const char* kTokenIDKey = "TokenID";

std::optional<std::string> stringMember(const platform::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::vector<std::uint8_t> VSHSecureURLEntry::archived() const {
  platform::Json object = platform::Json::object();
  // Absent fields are left out instead of written as null or "", so they come back absent.
  if (sourceApplication) object[kSourceApplicationKey] = *sourceApplication;
  if (url) object[kURLKey] = *url;
  if (tokenID) object[kTokenIDKey] = *tokenID;
  const std::string text = platform::writeJson(object);
  return {text.begin(), text.end()};
}

std::optional<VSHSecureURLEntry> VSHSecureURLEntry::unarchived(
    const std::vector<std::uint8_t>& bytes) {
  const auto object = platform::parseJson(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!object || !object->is_object()) return std::nullopt;
  // A missing or non-string member empties just its own field. "{}" therefore yields an entry with
  // three empty fields, and callers must check the ones they need.
  return VSHSecureURLEntry{stringMember(*object, kSourceApplicationKey),
                           stringMember(*object, kURLKey), stringMember(*object, kTokenIDKey)};
}
