/*
 * Derives country, language and display names from a locale identifier by asking the platform's
 * locale. The display-name methods all end in one lookup and differ only in the locale whose
 * language the name is written in. Empty platform answers become none, so callers test for a
 * single kind of absence.
 */
#include "SetupLib/Source/PlixLocale.h"

#include "SetupLib/Source/SetupLocale.h"
#include "SetupLib/Source/SetupOptionalText.h"
#include "platform/core/Format.h"
#include "platform/core/Locale.h"

PlixLocale::PlixLocale(std::optional<std::string> identifier,
                       std::optional<std::string> displayName)
    : identifier_(std::move(identifier)), displayName_(std::move(displayName)) {}

bool PlixLocale::isEqual(const PlixLocale& other) const {
  // Unlike comparing the optionals directly, two absent texts don't match here.
  return bothPresentAndEqual(identifier_, other.identifier_) &&
         bothPresentAndEqual(displayName_, other.displayName_);
}

std::string PlixLocale::description() const {
  return platform::format("%@ \"(%@\")", identifier_, displayName_);
}

namespace {

std::optional<std::string> nonEmpty(std::string text) {
  // Turns the platform's empty text into none.
  return text.empty() ? std::nullopt : std::optional(std::move(text));
}

}  // namespace

std::optional<std::string> PlixLocale::countryCode() const {
  if (!identifier_) return std::nullopt;
  return nonEmpty(platform::Locale(*identifier_).countryCode());
}

std::optional<std::string> PlixLocale::languageCode() const {
  if (!identifier_) return std::nullopt;
  return nonEmpty(platform::Locale(*identifier_).languageCode());
}

std::optional<std::string> PlixLocale::displayNameInLocaleWithIdentifier(
    const std::string& localeIdentifier) const {
  if (!identifier_) return std::nullopt;
  // The argument picks the language of the answer; this object's identifier is what gets named.
  return nonEmpty(platform::Locale(localeIdentifier).displayNameForIdentifier(*identifier_));
}

std::optional<std::string> PlixLocale::displayNameInApplicationLocale() const {
  return displayNameInLocaleWithIdentifier(setup_applicationLocaleIdentifier());
}

std::optional<std::string> PlixLocale::displayNameInNativeLocale() const {
  // Checked here because the identifier is dereferenced to make the argument, before the called
  // method can test it.
  if (!identifier_) return std::nullopt;
  return displayNameInLocaleWithIdentifier(*identifier_);
}
