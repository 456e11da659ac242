#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "SetupLib/Source/GetDeviceInfoRequestAsyncOperation.h"

// Reads a device's signed info and checks, off the main thread, that the device is genuine,
// signed this very request (each operation sends its own random nonce and accepts only a
// signature over it) and, where the Wi-Fi link tells, runs the hotspot this computer joined.
// Finishes on the main thread, with set-up error 13 for an unknown set-up protocol and 1 when the
// device fails the check; a cancelled operation stays cancelled.
class VerifyDeviceAsyncOperation : public GetDeviceInfoRequestAsyncOperation {
 public:
  static std::shared_ptr<VerifyDeviceAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device);

  // The nonce sent with the request (hexadecimal).
  const std::string& nonce() const { return nonce_; }
  // The public key the device proved it holds, once the operation succeeded; the device record
  // keeps it as its verified key.
  const std::optional<std::string>& verifiedPublicKey() const { return verifiedPublicKey_; }

  // Type 18 in context 0, else 36.
  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override;

 protected:
  void didFinishWithError(const std::optional<platform::Error>& error) override;

 private:
  friend class NetworkRequestAsyncOperation;
  VerifyDeviceAsyncOperation(std::shared_ptr<GetDeviceInfoRequest> request, std::string nonce);

  void checkIntegrity();
  // True also when no Wi-Fi link tells which hotspot this computer joined.
  static bool isTheJoinedHotspot(const SetupPlixDevice& device);
  void finish(const std::optional<platform::Error>& error);

  std::string nonce_;
  std::optional<std::string> verifiedPublicKey_;
};
