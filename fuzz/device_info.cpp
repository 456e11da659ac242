// The device-info reply of the set-up API ("sorvik_info"), signed block included: read into
// the device record, checked for integrity, and its key shown as the 4-character code.
#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/PlixSecurityUtils.h"
#include "SetupLib/Source/SetupBase64.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The nonce of the test chain's signed replies in the seeds.
constexpr const char* kNonce = "6e6f6e6365";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::formatAndDropLogLines<PlixLoggerDelegate>(PlixLogger::sharedInstance());
  const std::optional<MimeData> body =
      MimeData::withTextData(fuzz::text(data, size), "application/json");
  platform::Json info;
  if (SetupRequest::parseJSONReply(200, body, info) != 0) return 0;
  const auto device = std::make_shared<SetupPlixDevice>("192.0.2.7");
  if (!device->updateWithDeviceInfo(info)) return 0;
  (void)device->description();
  (void)device->isInfoComplete();
  (void)device->hasKnownSetupProtocol();
  (void)PlixSecurityUtils::verifyDeviceIntegrity(*device, kNonce);
  if (const auto& key = device->publicKey()) {
    if (const auto pkcs1 = setup_base64DecodedData(*key); pkcs1 && !pkcs1->empty())
      (void)PlixSecurityUtils::calculate4CharacterDeviceHashFromPublicKey(pkcs1);
  }
  // The record is shared and updated in place by every later reply.
  (void)device->updateWithDeviceInfo(info);
  return 0;
}
