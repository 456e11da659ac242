// URLs and references from outside: SSDP locations, description icon paths, redirects.
#include "platform/core/Url.h"

#include "fuzz/FuzzSupport.h"

namespace {

// The values are dropped: the aim is to run each accessor on whatever the parser accepted.
void read(const platform::Url& url) {
  (void)url.user();
  (void)url.password();
  (void)url.effectivePort();
  (void)url.pathAndQuery();
  (void)url.resourceSpecifier();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The base has a path, a query and a fragment, so resolving has each of them to replace or keep.
  static const auto base = *platform::Url::parse("http://192.0.2.7:8008/ssdp/device-desc.xml?q#f");
  const std::string text = fuzz::text(data, size);
  (void)platform::Url::percentDecode(text);
  if (const auto url = platform::Url::parse(text)) {
    read(*url);
    // Compared with the first output, not with the input, because parsing may normalise the text.
    const auto again = platform::Url::parse(url->absoluteString());
    fuzz::check(again && again->absoluteString() == url->absoluteString(),
                "a parsed URL's text parses to the same URL");
  }
  // The same text again, so that relative references which cannot stand alone are covered too.
  if (const auto resolved = platform::Url::parse(text, base)) {
    read(*resolved);
    fuzz::check(resolved->isAbsolute(), "a reference resolved against an absolute URL is absolute");
  }
  return 0;
}
