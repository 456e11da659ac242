// The "Authorization" field of a request read as basic or digest credentials, and a digest
// parameter list alone.
#include "ThirdParty/HTTPServer/Core/HTTPAuthenticationRequest.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto field = fuzz::text(data, size);
  const HTTPAuthenticationRequest request{std::string_view(field)};
  fuzz::check(!(request.isBasic() && request.isDigest()), "credentials are basic or digest");
  if (!request.isDigest())
    fuzz::check(!request.username() && !request.nonce() && !request.response(),
                "only digest credentials have digest parameters");
  if (const auto params = HTTPAuthenticationRequest::parseParameters(field)) {
    for (const auto& [name, value] : *params)
      fuzz::check(!name.empty(), "every parameter has a name");
  }
  return 0;
}
