/*
 * Turns the JSON object of one receiver application into a value without setters, and derives the
 * sender's identifier and launch URL, a hash and a text from it. The three array helpers return
 * nullopt when they get no array. For images and namespaces an array with nothing usable gives an
 * empty list instead, and the two cases compare as different.
 */
#include "SDK/Framework/Classes/PLXApplicationMetadata.h"

#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "SDK/Framework/Classes/PLXValueHashing.h"
#include "platform/core/Format.h"

namespace {

// The sender application for this platform in a receiver's "senderApps".
constexpr std::int32_t kSenderPlatform = 2;

std::optional<std::vector<PLXImage>> imagesFrom(const platform::Json& json) {
  const auto array = plx_arrayForKey(json, "appImages");
  if (!array) return std::nullopt;
  std::vector<PLXImage> images;
  // Dropping elements that don't parse shifts the later ones, so an index here may differ from the
  // one in the JSON.
  for (const auto& element : *array)
    if (auto image = PLXImage::fromJSONObject(element)) images.push_back(std::move(*image));
  return images;
}

std::optional<PLXSenderApplicationInfo> senderApplicationFrom(const platform::Json& json) {
  const auto array = plx_arrayForKey(json, "senderApps");
  if (!array) return std::nullopt;
  for (const auto& element : *array) {
    auto info = PLXSenderApplicationInfo::fromJSONObject(element);
    // The check of info comes first because a failed parse leaves nothing to dereference. Later
    // matches are ignored.
    if (info && info->platform() == kSenderPlatform) return info;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> namespacesFrom(const platform::Json& json) {
  const auto array = plx_arrayForKey(json, "namespaces");
  if (!array) return std::nullopt;
  std::vector<std::string> namespaces;
  for (const auto& element : *array)
    if (auto name = plx_stringForKey(element, "name")) namespaces.push_back(std::move(*name));
  return namespaces;
}

}  // namespace

PLXApplicationMetadata::PLXApplicationMetadata(
    std::optional<std::string> applicationID, std::optional<std::string> applicationName,
    std::optional<std::vector<PLXImage>> images, std::optional<std::vector<std::string>> namespaces,
    std::optional<PLXSenderApplicationInfo> senderApplicationInfo)
    : applicationID_(std::move(applicationID)),
      applicationName_(std::move(applicationName)),
      images_(std::move(images)),
      namespaces_(std::move(namespaces)),
      senderApplicationInfo_(std::move(senderApplicationInfo)) {}

std::optional<PLXApplicationMetadata> PLXApplicationMetadata::fromJSONObject(
    const platform::Json& json) {
  if (!json.is_object()) return std::nullopt;
  // A missing id or name does not reject the object; callers must expect any field to be empty.
  return PLXApplicationMetadata(plx_stringForKey(json, "appId"),
                                plx_stringForKey(json, "displayName"), imagesFrom(json),
                                namespacesFrom(json), senderApplicationFrom(json));
}

std::optional<std::string> PLXApplicationMetadata::senderAppIdentifier() const {
  // Without a kept sender application there is nothing to dereference, so the answer is nullopt.
  return senderApplicationInfo_ ? senderApplicationInfo_->appIdentifier() : std::nullopt;
}

std::optional<platform::Url> PLXApplicationMetadata::senderAppLaunchURL() const {
  return senderApplicationInfo_ ? senderApplicationInfo_->launchURL() : std::nullopt;
}

std::uint32_t PLXApplicationMetadata::hash() const {
  using plx_hashing::hashOf;
  std::uint32_t hash = 17;
  // Takes in the same five fields that the defaulted equality compares; a new field belongs here
  // too. The order matters, and unsigned arithmetic wraps on overflow.
  for (const std::uint32_t field :
       {hashOf(applicationID_), hashOf(applicationName_), hashOf(images_), hashOf(namespaces_),
        hashOf(senderApplicationInfo_)})
    hash = 31 * hash + field;
  return hash;
}

std::string PLXApplicationMetadata::description() const {
  return platform::format("<%p:%@> %@ (%@)", static_cast<const void*>(this),
                          "PLXApplicationMetadata", applicationName_, applicationID_);
}
