#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXImage.h"
#include "SDK/Framework/Classes/PLXSenderApplicationInfo.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"

// A receiver application: id, name, images, message namespaces and its sender application.
class PLXApplicationMetadata {
 public:
  PLXApplicationMetadata(std::optional<std::string> applicationID,
                         std::optional<std::string> applicationName,
                         std::optional<std::vector<PLXImage>> images,
                         std::optional<std::vector<std::string>> namespaces,
                         std::optional<PLXSenderApplicationInfo> senderApplicationInfo);
  // One element of a status's "applications"; none unless it is an object. Images and sender
  // applications that don't parse are skipped; the first sender application of platform 2 is
  // kept; namespaces are the string "name"s of the "namespaces" objects.
  static std::optional<PLXApplicationMetadata> fromJSONObject(const platform::Json& json);

  const std::optional<std::string>& applicationID() const { return applicationID_; }
  const std::optional<std::string>& applicationName() const { return applicationName_; }
  const std::optional<std::vector<PLXImage>>& images() const { return images_; }
  const std::optional<std::vector<std::string>>& namespaces() const { return namespaces_; }
  const std::optional<PLXSenderApplicationInfo>& senderApplicationInfo() const {
    return senderApplicationInfo_;
  }
  std::optional<std::string> senderAppIdentifier() const;
  std::optional<platform::Url> senderAppLaunchURL() const;

  bool operator==(const PLXApplicationMetadata&) const = default;
  std::uint32_t hash() const;
  // "<address:class> name (id)".
  std::string description() const;

 private:
  std::optional<std::string> applicationID_;
  std::optional<std::string> applicationName_;
  std::optional<std::vector<PLXImage>> images_;
  std::optional<std::vector<std::string>> namespaces_;
  std::optional<PLXSenderApplicationInfo> senderApplicationInfo_;
};
