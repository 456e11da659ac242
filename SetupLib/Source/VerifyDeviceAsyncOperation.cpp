/*
 * Fetches a device's signed info and decides whether the device is genuine. create() ties a fresh
 * nonce to the request; once the reply is in, didFinishWithError() either ends the operation or
 * starts checkIntegrity(). That check runs on a background queue against a copy of the record,
 * then returns to the main queue to store the verified key and finish.
 */
#include "SetupLib/Source/VerifyDeviceAsyncOperation.h"

#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/PlixSecurityUtils.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Random.h"
#include "platform/net/CaptiveNetwork.h"

namespace {

constexpr std::size_t kNonceBytes = 16;

// Writes each random byte as two lowercase hex digits, high half first: 0xA7 becomes "a7", so 16
// bytes give 32 characters.
std::string freshNonce() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const auto byte : platform::Random::bytes(kNonceBytes)) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0xF]);
  }
  return text;
}

}  // namespace

std::shared_ptr<VerifyDeviceAsyncOperation> VerifyDeviceAsyncOperation::create(
    std::string userAgent, std::shared_ptr<SetupPlixDevice> device) {
  std::string nonce = freshNonce();
  auto request = std::make_shared<GetDeviceInfoRequest>(
      std::move(userAgent), std::move(device),
      GetDeviceInfoRequest::kOptionDetail | GetDeviceInfoRequest::kOptionSign, nonce);
  // The nonce is moved only now, after the request was built with it: the check must use the same
  // text that was sent.
  return make<VerifyDeviceAsyncOperation>(std::move(request), std::move(nonce));
}

VerifyDeviceAsyncOperation::VerifyDeviceAsyncOperation(
    std::shared_ptr<GetDeviceInfoRequest> request, std::string nonce)
    : GetDeviceInfoRequestAsyncOperation(std::move(request)), nonce_(std::move(nonce)) {}

// Steps in before the base class finishes: a reply that arrived without error is not yet a
// success, as the check still has to pass.
void VerifyDeviceAsyncOperation::didFinishWithError(const std::optional<platform::Error>& error) {
  if (error) {
    finish(error);
  } else if (!device()->hasKnownSetupProtocol()) {
    finish(PlixSetupError::errorWithCode(PlixSetupError::kUnknownSetupProtocol, std::nullopt,
                                         shared_from_this()));
  } else {
    checkIntegrity();
  }
}

void VerifyDeviceAsyncOperation::checkIntegrity() {
  // The check reads a snapshot: the shared record may change on the main thread meanwhile. It
  // is of the key this reply carried, even where the record keeps an earlier verified one.
  const auto snapshot = std::static_pointer_cast<SetupPlixDevice>(device()->copy());
  snapshot->setPublicKey(snapshot->reportedPublicKey());
  // A weak reference lets the operation go away while the check runs; its result is then dropped.
  const std::weak_ptr<AsyncOperation> weakSelf = shared_from_this();
  platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)
      ->async([weakSelf, snapshot, nonce = nonce_] {
        // The hotspot is compared only once the integrity check has passed.
        const bool genuine = PlixSecurityUtils::verifyDeviceIntegrity(*snapshot, nonce) &&
                             isTheJoinedHotspot(*snapshot);
        platform::DispatchQueue::main()->async([weakSelf, genuine, key = snapshot->publicKey()] {
          const auto self = std::static_pointer_cast<VerifyDeviceAsyncOperation>(weakSelf.lock());
          // Cancellation may have come during the background check, so it is tested again before
          // the record is touched.
          if (!self || self->isCancelled()) return;
          if (!genuine) {
            self->finish(PlixSetupError::errorWithCode(PlixSetupError::kDeviceIntegrityError,
                                                       std::nullopt, self));
            return;
          }
          // The key is stored before finish(), so whoever hears of the success can already read
          // it.
          self->verifiedPublicKey_ = key;
          self->device()->setVerifiedPublicKey(*key);
          self->finish(std::nullopt);
        });
      });
}

bool VerifyDeviceAsyncOperation::isTheJoinedHotspot(const SetupPlixDevice& device) {
  // The certificate names the hotspot the device says it runs; unless that is the hotspot this
  // computer joined, a genuine device elsewhere could be answering for the one at hand.
  const auto joined = platform::CaptiveNetwork::shared()->currentBssid();
  if (!joined) {
    PlixLogger::sharedInstance().logFromFunction(
        __PRETTY_FUNCTION__, "Could not confirm the joined hotspot: no Wi-Fi link has a BSSID");
    return true;
  }
  const auto& reported = device.hotspotBssid();
  // Once the joined hotspot is known, a device that reports no BSSID fails. The reported one is
  // normalized first, so that spelling alone causes no mismatch.
  return reported && platform::CaptiveNetwork::normalizedBssid(*reported) == *joined;
}

void VerifyDeviceAsyncOperation::finish(const std::optional<platform::Error>& error) {
  // Names the base version explicitly; calling this class's own override would start the check
  // again.
  GetDeviceInfoRequestAsyncOperation::didFinishWithError(error);
}

std::optional<std::vector<plxl::PLXLEvent>> VerifyDeviceAsyncOperation::analyticsEventsInContext(
    int32_t context) const {
  return std::vector<plxl::PLXLEvent>{outcomeEvent(
      context == 0 ? plxl::AppDeviceSetupGetSorvikInfo : plxl::AppDeviceSettingsGetSorvikInfo)};
}
