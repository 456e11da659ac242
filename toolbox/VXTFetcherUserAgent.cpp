/*
 * Builds the pieces of a "User-Agent" value from device and bundle data, passing names and
 * versions through one cleaning function, except for the system version. Results are kept in
 * function-local statics, so later calls return the stored text.
 */
#include "toolbox/VXTFetcherUserAgent.h"

#include <cctype>
#include <map>
#include <mutex>

#include "platform/core/DeviceInfo.h"
#include "platform/core/ProcessInfo.h"

std::optional<std::string> VXTFetcherCleanedString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  static const std::string removed = "()<>@;:\\\"/[]?={}";
  std::string cleaned;
  // "My App, v(2)" becomes "My_App__v2": the comma and the space after it each give an underscore,
  // and the brackets vanish.
  for (const char c : *text) {
    if (c == ' ' || c == ',') {
      cleaned += '_';
    } else if (!std::isspace(static_cast<unsigned char>(c)) &&
               removed.find(c) == std::string::npos) {
      cleaned += c;
    }
  }
  return cleaned;
}

std::string VXTFetcherPlatformString() {
  static const std::string value = [] {
    const auto& device = platform::DeviceInfo::current();
    return *VXTFetcherCleanedString(device.model()) + "/" + device.systemVersion() + " hw/" +
           *VXTFetcherCleanedString(device.machine().empty() ? "unk" : device.machine());
  }();
  return value;
}

std::string VXTFetcherBundleAgentString(const platform::Bundle* bundle) {
  static std::mutex mutex;
  static std::map<std::string, std::string> byIdentifier;
  const platform::Bundle& source = bundle ? *bundle : platform::Bundle::main();
  const std::string identifier = source.bundleIdentifier().value_or("");
  // Held through the computation, so two threads can't build the same entry at once. Bundles
  // without an identifier share the entry under the empty key.
  std::lock_guard lock(mutex);
  if (const auto found = byIdentifier.find(identifier); found != byIdentifier.end())
    return found->second;
  // The first non-empty name wins: the bundle's own setting, then its identifier, then the process
  // name.
  std::string name = source.infoString("VXTUserAgentID").value_or("");
  if (name.empty()) name = identifier;
  if (name.empty()) name = "proc_" + platform::ProcessInfo::processName().value_or("");
  std::string agent = *VXTFetcherCleanedString(name);
  std::string version = source.infoString("CFBundleShortVersionString").value_or("");
  if (version.empty()) version = source.infoString("CFBundleVersion").value_or("");
  version = *VXTFetcherCleanedString(version);
  if (!version.empty()) agent += "/" + version;
  byIdentifier[identifier] = agent;
  return agent;
}
