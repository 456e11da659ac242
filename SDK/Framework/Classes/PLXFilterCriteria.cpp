/*
 * Builds, archives, hashes and describes the conditions on a device's available or running
 * applications. The factory methods all end in one constructor, which asserts the rules in
 * violatedRule; decode applies the same rules first and returns nullopt instead of asserting. An
 * absent list and an empty list are different values here, and encode and decode keep them apart.
 */
#include "SDK/Framework/Classes/PLXFilterCriteria.h"

#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "SDK/Framework/Classes/PLXValueHashing.h"
#include "internal/PLXSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/JsonLookup.h"

namespace {

using Strings = PLXFilterCriteria::Strings;

constexpr const char* kEmptyAvailableIDs =
    "When filtering for available applications, you must supply at least one app ID";
constexpr const char* kNamespacesWithAvailableIDs =
    "Filtering by namespace not supported for available applications";
constexpr const char* kRunningIDWithoutNamespaces =
    "When filtering for running applications, you must supply a list of namespaces.";

// For namespaces, absent and empty count the same; the rules for available IDs do tell the two
// apart.
bool hasNone(const std::optional<Strings>& list) {
  return !list || list->empty();
}

// Whether the arguments make sense together; the message of the first rule broken otherwise.
const char* violatedRule(const std::optional<Strings>& availableIDs,
                         const std::optional<std::string>& runningID,
                         const std::optional<Strings>& namespaces) {
  // The order decides the message: an empty ID list given together with namespaces reports the
  // empty list.
  if (availableIDs && availableIDs->empty()) return kEmptyAvailableIDs;
  if (availableIDs && namespaces) return kNamespacesWithAvailableIDs;
  // A running ID with an empty namespace list fails here, but an empty namespace list without a
  // running ID passes.
  if (!availableIDs && runningID && hasNone(namespaces)) return kRunningIDWithoutNamespaces;
  return nullptr;
}

// A missing value gives nullopt and is no fault. The flag is set but never cleared, so one flag
// can gather the faults of several calls, and the caller must initialise it to false.
std::optional<Strings> stringsFrom(const platform::Json* value, bool* wrongKind) {
  if (!value) return std::nullopt;
  if (!value->is_array()) {
    *wrongKind = true;
    return std::nullopt;
  }
  Strings strings;
  for (const auto& element : *value) {
    // The loop goes on after a bad element: ["a", 3] returns a list holding "a" with the flag set,
    // so the result counts only once the flag has been checked.
    if (!element.is_string())
      *wrongKind = true;
    else
      strings.push_back(element.get<std::string>());
  }
  return strings;
}

}  // namespace

PLXFilterCriteria PLXFilterCriteria::criteriaForAvailableApplicationWithID(
    std::string applicationID) {
  // The braces make a list of one, so the rule against an empty ID list cannot be broken from
  // here.
  return criteriaForAvailableApplicationsWithIDs({std::move(applicationID)});
}

PLXFilterCriteria PLXFilterCriteria::criteriaForAvailableApplicationsWithIDs(
    Strings applicationIDs) {
  return PLXFilterCriteria(std::move(applicationIDs), std::nullopt, std::nullopt);
}

PLXFilterCriteria PLXFilterCriteria::criteriaForRunningApplicationWithID(
    std::optional<std::string> applicationID, Strings supportedNamespaces) {
  // The namespace list is present even when empty, so an ID passed with an empty list trips the
  // constructor's assertion.
  return PLXFilterCriteria(std::nullopt, std::move(applicationID), std::move(supportedNamespaces));
}

PLXFilterCriteria PLXFilterCriteria::criteriaForRunningApplicationWithSupportedNamespaces(
    Strings supportedNamespaces) {
  return criteriaForRunningApplicationWithID(std::nullopt, std::move(supportedNamespaces));
}

PLXFilterCriteria::PLXFilterCriteria(std::optional<Strings> availableApplicationIDs,
                                     std::optional<std::string> runningApplicationID,
                                     std::optional<Strings> namespaces)
    : availableApplicationIDs_(std::move(availableApplicationIDs)),
      runningApplicationID_(std::move(runningApplicationID)),
      namespaces_(std::move(namespaces)) {
  // Checks the members, because the parameters have been moved from by this point.
  const char* violation =
      violatedRule(availableApplicationIDs_, runningApplicationID_, namespaces_);
  PLATFORM_ASSERT(violation == nullptr, violation);
}

platform::Json PLXFilterCriteria::encode() const {
  platform::Json archive = platform::Json::object();
  // An absent list writes no key and decodes as absent, while an empty one is written as an empty
  // array and stays empty.
  if (availableApplicationIDs_) archive["availableApplicationIDs"] = *availableApplicationIDs_;
  plx_setStringValue(archive, runningApplicationID_, "runningApplicationID");
  if (namespaces_) archive["namespaces"] = *namespaces_;
  return archive;
}

std::optional<PLXFilterCriteria> PLXFilterCriteria::decode(const platform::Json& archive) {
  if (!archive.is_object()) return std::nullopt;
  bool wrongKind = false;
  auto availableIDs =
      stringsFrom(platform::jsonValueForKey(archive, "availableApplicationIDs"), &wrongKind);
  auto namespaces = stringsFrom(platform::jsonValueForKey(archive, "namespaces"), &wrongKind);
  const platform::Json* runningValue = platform::jsonValueForKey(archive, "runningApplicationID");
  // Without this check a number under the key would look like an absent ID, and the archive could
  // be accepted with a condition lost.
  if (runningValue && !runningValue->is_string()) wrongKind = true;
  auto runningID = plx_stringForKey(archive, "runningApplicationID");
  // An archive is outside input: refuse what the constructor would stop on.
  if (wrongKind || violatedRule(availableIDs, runningID, namespaces)) return std::nullopt;
  return PLXFilterCriteria(std::move(availableIDs), std::move(runningID), std::move(namespaces));
}

std::uint32_t PLXFilterCriteria::hash() const {
  using plx_hashing::hashOf;
  // Unsigned arithmetic wraps on overflow. With nothing set the result is 17; with one member
  // hashing to 5 it is 31 * 17 + 5 = 532. Absent members add no step, so the same list as
  // available IDs or as namespaces hashes alike, and equal hashes do not prove equal criteria.
  std::uint32_t hash = 17;
  if (availableApplicationIDs_) hash = 31 * hash + hashOf(*availableApplicationIDs_);
  if (runningApplicationID_) hash = 31 * hash + hashOf(*runningApplicationID_);
  if (namespaces_) hash = 31 * hash + hashOf(*namespaces_);
  return hash;
}

std::string PLXFilterCriteria::description() const {
  // The text includes the object's address, so two equal criteria print differently; use it for
  // logs, not for comparison.
  return platform::format("<%p:%@> availableApps: %@, runningApp: %@, namespaces: %@",
                          static_cast<const void*>(this), "PLXFilterCriteria",
                          plx_support::joined(availableApplicationIDs_), runningApplicationID_,
                          plx_support::joined(namespaces_));
}
