#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

// What a device must offer to be reported: available applications, or a running application
// (any, or one id) that lists every given namespace.
class PLXFilterCriteria {
 public:
  using Strings = std::vector<std::string>;

  static PLXFilterCriteria criteriaForAvailableApplicationWithID(std::string applicationID);
  static PLXFilterCriteria criteriaForAvailableApplicationsWithIDs(Strings applicationIDs);
  static PLXFilterCriteria criteriaForRunningApplicationWithID(
      std::optional<std::string> applicationID, Strings supportedNamespaces);
  static PLXFilterCriteria criteriaForRunningApplicationWithSupportedNamespaces(
      Strings supportedNamespaces);

  // Empty available ids, available ids with namespaces, or a running id without namespaces
  // are programming errors.
  PLXFilterCriteria(std::optional<Strings> availableApplicationIDs,
                    std::optional<std::string> runningApplicationID,
                    std::optional<Strings> namespaces);

  const std::optional<Strings>& availableApplicationIDs() const { return availableApplicationIDs_; }
  void setAvailableApplicationIDs(std::optional<Strings> ids) {
    availableApplicationIDs_ = std::move(ids);
  }
  const std::optional<std::string>& runningApplicationID() const { return runningApplicationID_; }
  void setRunningApplicationID(std::optional<std::string> id) {
    runningApplicationID_ = std::move(id);
  }
  const std::optional<Strings>& namespaces() const { return namespaces_; }
  void setNamespaces(std::optional<Strings> namespaces) { namespaces_ = std::move(namespaces); }

  // Keys "availableApplicationIDs", "runningApplicationID", "namespaces"; absent ones left out.
  platform::Json encode() const;
  // None unless the archive is an object whose values are of the right kinds and would pass
  // the constructor's checks.
  static std::optional<PLXFilterCriteria> decode(const platform::Json& archive);

  bool operator==(const PLXFilterCriteria&) const = default;
  std::uint32_t hash() const;
  std::string description() const;

 private:
  std::optional<Strings> availableApplicationIDs_;
  std::optional<std::string> runningApplicationID_;
  std::optional<Strings> namespaces_;
};
