#include "SDK/Framework/Classes/PLXDataAdditions.h"

#include "toolbox/VXTStringEncoding.h"

std::string plx_base64EncodedString(std::span<const std::uint8_t> data) {
  static const auto encoding = VXTStringEncoding::rfc4648Base64StringEncoding();
  return encoding->encode(data);
}
