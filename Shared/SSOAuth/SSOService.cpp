#include "Shared/SSOAuth/SSOService.h"

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "toolbox/VXTFetcherUserAgent.h"

std::string SSOService::deviceIdentifier() {
  return SSOKeychain::generatedDeviceIdentifier();
}

std::shared_ptr<VXTHTTPFetcher> SSOService::fetcherWithRequest(
    const std::optional<platform::UrlRequest>& request,
    const std::shared_ptr<SSOConfiguration>& configuration) {
  std::shared_ptr<VXTHTTPFetcher> fetcher;
  const auto service = configuration ? configuration->fetcherService() : nullptr;
  if (service && request) {
    fetcher = service->fetcherWithRequest(*request);
    fetcher->setAuthorizer(nullptr);
  } else {
    fetcher = VXTHTTPFetcher::fetcherWithRequest(request);
  }
  fetcher->setProperty(kFetcherPropertyKey, true);
  if (const auto mutableRequest = fetcher->mutableRequest())
    mutableRequest->setValueForHeader("User-Agent", VXTFetcherBundleAgentString() + " " +
                                                        kLibraryAgentTag + " " +
                                                        VXTFetcherPlatformString() + " (gzip)");
  return fetcher;
}

bool SSOService::isSSOFetcher(const VXTHTTPFetcher& fetcher) {
  const auto value = fetcher.propertyForKey(kFetcherPropertyKey);
  const auto* flag = std::any_cast<bool>(&value);
  return flag && *flag;
}

platform::Error SSOService::errorForCancel() {
  return platform::Error(kSSOErrorDomain, kSSOErrorCanceled);
}
