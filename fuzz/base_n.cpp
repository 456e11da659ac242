// The base-N decoders that read outside text: the toolbox's encodings and the three strict
// Base64 decoders (platform, set-up library, SDK). The first byte picks the decoder.
#include <array>

#include "SDK/Framework/Classes/PLXDataAdditions.h"
#include "SDK/Framework/Classes/PLXStringAdditions.h"
#include "SetupLib/Source/SetupBase64.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Base64.h"
#include "toolbox/VXTStringEncoding.h"

namespace {

using Encoding = std::shared_ptr<VXTStringEncoding>;

// The position in this array is the number that the first input byte selects. Reordering or adding
// entries changes which decoder an existing corpus input reaches.
const std::array<Encoding, 7>& encodings() {
  static const std::array<Encoding, 7> all = {
      VXTStringEncoding::binaryStringEncoding(),
      VXTStringEncoding::hexStringEncoding(),
      VXTStringEncoding::rfc4648Base32StringEncoding(),
      VXTStringEncoding::rfc4648Base32HexStringEncoding(),
      VXTStringEncoding::crockfordBase32StringEncoding(),
      VXTStringEncoding::rfc4648Base64StringEncoding(),
      VXTStringEncoding::rfc4648Base64WebsafeStringEncoding(),
  };
  return all;
}

// Text that does not decode is a normal outcome and ends here. For the rest, the bytes are
// compared after a second round trip, not the text, so the encoder need not reproduce the input's
// exact spelling.
void decodeWith(const VXTStringEncoding& encoding, std::string_view text) {
  const auto decoded = encoding.decode(text);
  (void)encoding.stringByDecoding(text);
  if (!decoded) return;
  fuzz::check(encoding.decode(encoding.encode(*decoded)) == decoded,
              "decoded bytes encode to text that decodes to them again");
}

// The three strict decoders promise the same rules, so they must agree on every text.
void decodeBase64(std::string_view text) {
  // The platform result is the reference for the other two. The optionals are compared whole, so
  // the decoders must agree on rejecting a text as well as on its bytes.
  const auto decoded = platform::base64Decode(text);
  fuzz::check(setup_base64DecodedData(text) == decoded, "set-up and platform Base64 agree");
  fuzz::check(plx_base64DecodedData(text) == decoded, "SDK and platform Base64 agree");
  if (!decoded) return;
  const auto encoded = platform::base64Encode(*decoded);
  fuzz::check(setup_base64EncodedString(*decoded) == encoded, "the Base64 encoders agree");
  fuzz::check(plx_base64EncodedString(*decoded) == encoded, "the Base64 encoders agree");
  fuzz::check(platform::base64Decode(encoded) == decoded, "Base64 round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no selector byte, and size - 1 below would wrap around.
  if (size == 0) return 0;
  const std::string text = fuzz::text(data + 1, size - 1);
  // Seven encodings plus one extra choice give a remainder of 0 to 7: byte 9 gives 1, the hex
  // encoding, and byte 7 gives the strict Base64 comparison. That last value is past the array's
  // end, so it must be tested before indexing.
  const std::size_t choice = data[0] % (encodings().size() + 1);
  if (choice == encodings().size())
    decodeBase64(text);
  else
    decodeWith(*encodings()[choice], text);
  return 0;
}
