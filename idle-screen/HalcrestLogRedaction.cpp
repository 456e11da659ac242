/*
 * Parses a message as JSON, overwrites the token members in the parsed tree and writes that tree
 * back out as text.
 */
#include "idle-screen/HalcrestLogRedaction.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Format.h"
#include "platform/core/Json.h"

namespace {

bool namesToken(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("token") != std::string::npos;
}

void redact(platform::Json& value) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      // The whole member is overwritten, even an object or array, so nothing beneath a matching
      // name needs a visit.
      if (namesToken(key))
        member = "<redacted>";
      else
        redact(member);
    }
  } else if (value.is_array()) {
    for (auto& element : value) redact(element);
  }
}

}  // namespace

std::string halcrest_redactedMessageForLog(const std::string& message) {
  auto json = platform::parseJson(message);
  if (!json) return platform::format("<%d bytes of text>", static_cast<int>(message.size()));
  redact(*json);
  return platform::writeJson(*json);
}
