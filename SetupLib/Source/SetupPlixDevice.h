#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SetupLib/Source/PlixCertificate.h"
#include "SetupLib/Source/PlixLocale.h"
#include "SetupLib/Source/PlixLocation.h"
#include "SetupLib/Source/PlixOptIn.h"
#include "SetupLib/Source/PlixTimeZone.h"
#include "SetupLib/Source/SSDPDevice.h"
#include "platform/core/Json.h"

// A device in set-up or being configured: its address and everything it reports through its
// set-up API. Every holder shares one record, and each info reply updates it in place.
// Archiving, equality and hash are those of SSDPDevice.
class SetupPlixDevice : public SSDPDevice {
 public:
  static constexpr uint32_t kServicePort = 8009;

  explicit SetupPlixDevice(std::optional<std::string> ipAddress);
  // At the discovered device's address (on kServicePort), with its id, name, manufacturer and
  // model.
  explicit SetupPlixDevice(const SSDPDevice& discovered);

  // Takes the address, id, name, manufacturer and model of the device as discovered anew.
  void updateWithDiscoveredDevice(const SSDPDevice& discovered);

  std::shared_ptr<SSDPDevice> copy() const override;

  // Fills the record from a device-info reply. Missing keys and values of the wrong kind give
  // the defaults; answers false, changing nothing, when the reply is not a JSON object.
  bool updateWithDeviceInfo(const platform::Json& info);

  // Id, name, build version, MAC address and public key all known.
  bool isInfoComplete() const;
  // A set-up protocol of version 5 or less, and no Ethernet connection.
  bool hasKnownSetupProtocol() const;

  const std::optional<std::string>& buildVersion() const { return buildVersion_; }
  void setBuildVersion(std::optional<std::string> value) { buildVersion_ = std::move(value); }
  bool debugBuild() const { return debugBuild_; }
  void setDebugBuild(bool value) { debugBuild_ = value; }
  double uptime() const { return uptime_; }
  void setUptime(double value) { uptime_ = value; }
  bool hasUpdate() const { return hasUpdate_; }
  void setHasUpdate(bool value) { hasUpdate_ = value; }
  bool updateOnlyBuild() const { return updateOnlyBuild_; }
  void setUpdateOnlyBuild(bool value) { updateOnlyBuild_ = value; }
  const std::optional<std::string>& macAddress() const { return macAddress_; }
  void setMacAddress(std::optional<std::string> value) { macAddress_ = std::move(value); }
  bool connected() const { return connected_; }
  void setConnected(bool value) { connected_ = value; }
  const std::optional<std::string>& bssid() const { return bssid_; }
  void setBssid(std::optional<std::string> value) { bssid_ = std::move(value); }
  const std::optional<std::string>& ssid() const { return ssid_; }
  void setSsid(std::optional<std::string> value) { ssid_ = std::move(value); }
  const std::optional<std::string>& hotspotBssid() const { return hotspotBssid_; }
  void setHotspotBssid(std::optional<std::string> value) { hotspotBssid_ = std::move(value); }
  long wpaState() const { return wpaState_; }
  void setWpaState(long value) { wpaState_ = value; }
  long setupState() const { return setupState_; }
  void setSetupState(long value) { setupState_ = value; }
  bool wpaConfigured() const { return wpaConfigured_; }
  void setWpaConfigured(bool value) { wpaConfigured_ = value; }
  long wpaID() const { return wpaID_; }
  void setWpaID(long value) { wpaID_ = value; }
  long signalLevel() const { return signalLevel_; }
  void setSignalLevel(long value) { signalLevel_ = value; }
  long noiseLevel() const { return noiseLevel_; }
  void setNoiseLevel(long value) { noiseLevel_ = value; }
  // Once a key is verified, publicKey() is that key: a reply with another one leaves it and
  // keeps the other as changedPublicKey(), a key nobody checked. Encrypt with verifiedPublicKey().
  const std::optional<std::string>& publicKey() const { return publicKey_; }
  void setPublicKey(std::optional<std::string> value) { publicKey_ = std::move(value); }
  const std::optional<std::string>& verifiedPublicKey() const { return verifiedPublicKey_; }
  // Also makes it the public key; a pending change to this very key is settled.
  void setVerifiedPublicKey(std::string key);
  bool publicKeyChanged() const { return changedPublicKey_.has_value(); }
  const std::optional<std::string>& changedPublicKey() const { return changedPublicKey_; }
  // The key of the latest reply, whether or not it is verified.
  const std::optional<std::string>& reportedPublicKey() const {
    return changedPublicKey_ ? changedPublicKey_ : publicKey_;
  }
  const std::optional<PlixCertificate>& certificate() const { return certificate_; }
  void setCertificate(std::optional<PlixCertificate> value) { certificate_ = std::move(value); }
  const std::vector<PlixCertificate>& intermediateCertificates() const {
    return intermediateCertificates_;
  }
  void setIntermediateCertificates(std::vector<PlixCertificate> value) {
    intermediateCertificates_ = std::move(value);
  }
  bool hasEthernetConnection() const { return hasEthernetConnection_; }
  void setHasEthernetConnection(bool value) { hasEthernetConnection_ = value; }
  long dateFormat() const { return dateFormat_; }
  void setDateFormat(long value) { dateFormat_ = value; }
  long timeFormat() const { return timeFormat_; }
  void setTimeFormat(long value) { timeFormat_ = value; }
  const std::optional<PlixTimeZone>& timeZone() const { return timeZone_; }
  void setTimeZone(std::optional<PlixTimeZone> value) { timeZone_ = std::move(value); }
  const std::optional<PlixLocale>& locale() const { return locale_; }
  void setLocale(std::optional<PlixLocale> value) { locale_ = std::move(value); }
  const std::optional<PlixLocation>& location() const { return location_; }
  void setLocation(std::optional<PlixLocation> value) { location_ = std::move(value); }
  const std::optional<PlixOptIn>& optIn() const { return optIn_; }
  void setOptIn(std::optional<PlixOptIn> value) { optIn_ = std::move(value); }
  long setupProtocolVersion() const { return setupProtocolVersion_; }
  void setSetupProtocolVersion(long value) { setupProtocolVersion_ = value; }

 protected:
  const char* className() const override { return "SetupPlixDevice"; }
  bool isOfClassOf(const SSDPDevice& other) const override;

 private:
  void readTopLevelFields(const platform::Json& info);
  void readDetail(const platform::Json& info);
  void readSignature(const platform::Json& info);
  void takeReportedPublicKey(std::optional<std::string> key);

  std::optional<std::string> buildVersion_;
  bool debugBuild_ = false;
  double uptime_ = 0;
  bool hasUpdate_ = false;
  bool updateOnlyBuild_ = false;
  std::optional<std::string> macAddress_;
  bool connected_ = false;
  std::optional<std::string> bssid_;
  std::optional<std::string> ssid_;
  std::optional<std::string> hotspotBssid_;
  long wpaState_ = 0;
  long setupState_ = 0;
  bool wpaConfigured_ = false;
  long wpaID_ = 0;
  long signalLevel_ = 0;
  long noiseLevel_ = 0;
  std::optional<std::string> publicKey_;
  std::optional<std::string> verifiedPublicKey_;
  std::optional<std::string> changedPublicKey_;
  std::optional<PlixCertificate> certificate_;
  std::vector<PlixCertificate> intermediateCertificates_;
  bool hasEthernetConnection_ = false;
  long dateFormat_ = 0;
  long timeFormat_ = 0;
  std::optional<PlixTimeZone> timeZone_;
  std::optional<PlixLocale> locale_;
  std::optional<PlixLocation> location_;
  std::optional<PlixOptIn> optIn_;
  long setupProtocolVersion_ = 0;
};
