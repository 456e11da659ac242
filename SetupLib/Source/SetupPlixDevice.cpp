/*
 * Keeps one device record up to date from two sources: discovery, which supplies address and
 * naming, and info replies, which supply the rest. updateWithDeviceInfo first reads the top-level
 * fields, then the nested detail, then the signature block. Most values are overwritten by each
 * reply, but some survive a reply that omits them, such as the certificates and a verified public
 * key. isInfoComplete and hasKnownSetupProtocol judge whatever the record holds at that moment.
 */
#include "SetupLib/Source/SetupPlixDevice.h"

#include <cctype>

#include "SetupLib/Source/SetupBase64.h"
#include "SetupLib/Source/SetupJsonLookup.h"
#include "platform/net/Ipv4Address.h"

namespace {

constexpr long kMaxKnownSetupProtocolVersion = 5;
constexpr long kTimeFormatUnknown = -1;

// JSON null counts as absent, so a null "location" or "opt_in" clears the field instead of
// building an object from null. The object must already be known to be a JSON object.
bool isPresent(const platform::Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && !it->is_null();
}

// The display texts that "detail" adds to the locale and time zone.
struct DetailDisplay {
  std::optional<std::string> localeName;
  std::optional<std::string> timeZoneName;
  long timeZoneOffset = 0;
};

DetailDisplay readDetailDisplay(const platform::Json& info) {
  DetailDisplay display;
  const auto detail = setup_dictionaryForKey(info, "detail");
  // Without "detail" the texts stay absent and the offset 0; readDetail can still build a locale
  // and a time zone from the top-level identifiers.
  if (!detail) return display;
  if (const auto locale = setup_dictionaryForKey(*detail, "locale"))
    display.localeName = setup_stringForKey(*locale, "display_string");
  if (const auto timeZone = setup_dictionaryForKey(*detail, "timezone")) {
    display.timeZoneName = setup_stringForKey(*timeZone, "display_string");
    display.timeZoneOffset = setup_integerForKey(*timeZone, "offset");
  }
  return display;
}

// An icon only when width, height and depth are positive and fit, and a URL is given.
std::optional<SSDPDeviceIcon> readIcon(const platform::Json& icon) {
  const long width = setup_integerForKey(icon, "width");
  const long height = setup_integerForKey(icon, "height");
  const long depth = setup_integerForKey(icon, "depth");
  const auto url = setup_stringForKey(icon, "url");
  // The range is tested before the casts to uint32_t, where 4294967296 would wrap to 0. A missing
  // number reads as 0 and fails too.
  const auto fits = [](long value) { return value > 0 && value <= long{UINT32_MAX}; };
  if (!fits(width) || !fits(height) || !fits(depth) || !url || url->empty()) return std::nullopt;
  return SSDPDeviceIcon(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                        static_cast<uint32_t>(depth), *url);
}

}  // namespace

SetupPlixDevice::SetupPlixDevice(std::optional<std::string> ipAddress)
    : SSDPDevice(std::move(ipAddress), kServicePort) {}

SetupPlixDevice::SetupPlixDevice(const SSDPDevice& discovered)
    : SetupPlixDevice(discovered.ipAddress()) {
  updateWithDiscoveredDevice(discovered);
}

// The port the device was discovered with is not taken over. What info replies filled in, such as
// keys and versions, isn't touched here.
void SetupPlixDevice::updateWithDiscoveredDevice(const SSDPDevice& discovered) {
  setIPAddress(discovered.ipAddress());
  setServicePort(kServicePort);
  setDeviceID(discovered.deviceID());
  setFriendlyName(discovered.friendlyName());
  setManufacturer(discovered.manufacturer());
  setModelName(discovered.modelName());
}

std::shared_ptr<SSDPDevice> SetupPlixDevice::copy() const {
  // The argument matches the implicit copy constructor, not the one taking an SSDPDevice, so keys,
  // certificates and all other fields are copied as well.
  return std::make_shared<SetupPlixDevice>(*this);
}

bool SetupPlixDevice::isOfClassOf(const SSDPDevice& other) const {
  return dynamic_cast<const SetupPlixDevice*>(&other) != nullptr;
}

bool SetupPlixDevice::isInfoComplete() const {
  // Tests only that the values are present; an empty text passes.
  return deviceID() && friendlyName() && buildVersion_ && macAddress_ && publicKey_;
}

bool SetupPlixDevice::hasKnownSetupProtocol() const {
  // Version 5 passes and 6 doesn't. A reply without "version" gives 0, which passes as well.
  return setupProtocolVersion_ <= kMaxKnownSetupProtocolVersion && !hasEthernetConnection_;
}

bool SetupPlixDevice::updateWithDeviceInfo(const platform::Json& info) {
  if (!info.is_object()) return false;
  readTopLevelFields(info);
  readDetail(info);
  // The default of -1 keeps a missing key apart from a reported 0.
  timeFormat_ = setup_integerForKey(info, "time_format", kTimeFormatUnknown);
  // Resetting first means that a reply without the key drops the value of an earlier reply; the
  // same goes for the opt-in below.
  location_.reset();
  if (isPresent(info, "location")) location_.emplace(info["location"]);
  optIn_.reset();
  if (isPresent(info, "opt_in")) optIn_.emplace(info["opt_in"]);
  readSignature(info);
  return true;
}

// A missing key clears its text or sets its number to 0, so a reply without "ssdp_udn" makes
// isInfoComplete false again. The address is different: it stays as it was unless a valid one is
// reported.
void SetupPlixDevice::readTopLevelFields(const platform::Json& info) {
  setupProtocolVersion_ = setup_integerForKey(info, "version");
  setDeviceID(setup_stringForKey(info, "ssdp_udn"));
  setFriendlyName(setup_stringForKey(info, "name"));
  buildVersion_ = setup_stringForKey(info, "build_version");
  debugBuild_ = setup_boolForKey(info, "debug_build");
  uptime_ = setup_doubleForKey(info, "uptime");
  hasUpdate_ = setup_boolForKey(info, "has_update");
  updateOnlyBuild_ = setup_boolForKey(info, "update_only_build");
  macAddress_ = setup_stringForKey(info, "mac_address");
  connected_ = setup_boolForKey(info, "connected");
  ssid_ = setup_stringForKey(info, "ssid");
  hotspotBssid_ = setup_stringForKey(info, "hotspot_bssid");
  wpaState_ = setup_integerForKey(info, "wpa_state");
  setupState_ = setup_integerForKey(info, "setup_state");
  wpaConfigured_ = setup_boolForKey(info, "wpa_configured");
  wpaID_ = setup_integerForKey(info, "wpa_id");
  signalLevel_ = setup_integerForKey(info, "signal_level");
  noiseLevel_ = setup_integerForKey(info, "noise_level");
  takeReportedPublicKey(setup_stringForKey(info, "public_key"));
  hasEthernetConnection_ = setup_boolForKey(info, "ethernet_connected");
  // The reported address becomes the host of every later request URL, so only a plain IPv4
  // literal is taken.
  if (const auto address = setup_stringForKey(info, "ip_address");
      address && platform::Ipv4Address::parse(*address))
    setIPAddress(address);
}

// Before verification each reply replaces the key, and one without a key clears it. Afterwards,
// with K1 verified, a reply with K2 records K2 as changed, a later K1 withdraws that change, and a
// reply without a key alters nothing.
void SetupPlixDevice::takeReportedPublicKey(std::optional<std::string> key) {
  // Whatever answers on the device's address may send a key; only a verified one is trusted.
  if (!verifiedPublicKey_) {
    publicKey_ = std::move(key);
  } else if (key && *key != *verifiedPublicKey_) {
    changedPublicKey_ = std::move(key);
  } else if (key) {
    changedPublicKey_.reset();
  }
}

void SetupPlixDevice::setVerifiedPublicKey(std::string key) {
  if (changedPublicKey_ == key) changedPublicKey_.reset();
  // Copied here because the next line moves key away; the two lines can't be swapped.
  publicKey_ = key;
  verifiedPublicKey_ = std::move(key);
}

void SetupPlixDevice::readDetail(const platform::Json& info) {
  // Without "detail" the manufacturer and model stay; with it, a missing entry clears them.
  if (const auto detail = setup_dictionaryForKey(info, "detail")) {
    setManufacturer(setup_stringForKey(*detail, "manufacturer"));
    setModelName(setup_stringForKey(*detail, "model_name"));
    const bool hasIcons = icons() && !icons()->empty();
    // Icons already held win, so a reported icon only fills an empty list.
    if (const auto icon = setup_dictionaryForKey(*detail, "icon"); icon && !hasIcons) {
      if (auto value = readIcon(*icon)) setIcons(std::vector<SSDPDeviceIcon>{std::move(*value)});
    }
  }
  const DetailDisplay display = readDetailDisplay(info);
  locale_.reset();
  if (auto identifier = setup_stringForKey(info, "locale"))
    locale_.emplace(std::move(identifier), display.localeName);
  timeZone_.reset();
  if (auto identifier = setup_stringForKey(info, "timezone"))
    timeZone_.emplace(std::move(identifier), display.timeZoneName, display.timeZoneOffset);
}

void SetupPlixDevice::readSignature(const platform::Json& info) {
  const auto sign = setup_dictionaryForKey(info, "sign");
  // A reply without "sign" keeps the certificate and chain of an earlier one.
  if (!sign) return;
  const auto nonce = setup_stringForKey(*sign, "nonce");
  std::optional<std::vector<std::uint8_t>> signedData;
  if (const auto text = setup_stringForKey(*sign, "signed_data"))
    signedData = setup_base64DecodedData(*text);
  certificate_.emplace(setup_stringForKey(*sign, "certificate"), nonce, signedData);
  // Cleared even when no chain follows, so a new certificate is never paired with an old chain.
  // Each intermediate gets the same nonce and signed data as the certificate itself.
  intermediateCertificates_.clear();
  if (const auto chain = setup_arrayForKey(*sign, "intermediate_certs")) {
    // Entries that are not text are left out.
    for (const auto& entry : *chain)
      if (entry.is_string())
        intermediateCertificates_.emplace_back(entry.get<std::string>(), nonce, signedData);
  }
}
