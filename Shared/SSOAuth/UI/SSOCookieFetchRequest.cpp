/*
 * Packs the arguments into a shared request; the aggregate is filled in field order, so service
 * comes before identity, unlike the parameters.
 */
#include "Shared/SSOAuth/UI/SSOCookieFetchRequest.h"

std::shared_ptr<SSOCookieFetchRequest> SSOCookieFetchRequest::requestForIdentity(
    std::shared_ptr<SSOIdentity> identity, std::optional<std::string> service,
    platform::Url continueURL, Callback callback) {
  return std::make_shared<SSOCookieFetchRequest>(SSOCookieFetchRequest{
      std::move(service), std::move(identity), std::move(continueURL), std::move(callback)});
}
