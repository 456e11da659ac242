/*
 * Wraps the JSON library's parser, writer and comparison so that bad text comes back as a result
 * instead of an exception.
 */
#include "platform/core/Json.h"

namespace platform {

std::optional<Json> parseJson(std::string_view text, bool allowFragments,
                              std::optional<Error>* error) {
  auto fail = [&](std::string message) -> std::optional<Json> {
    if (error) *error = Error::make(kJsonErrorDomain, 3840, std::move(message));
    return std::nullopt;
  };
  // The last argument turns exceptions off, so a syntax error yields a discarded value.
  Json value = Json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded())
    return fail("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
  if (!allowFragments && !value.is_object() && !value.is_array())
    return fail("JSON text did not start with array or object.");
  return value;
}

std::string writeJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool jsonEquivalent(const Json& a, const Json& b) {
  // Converting both sides to the key-sorting type drops key order at each depth.
  return nlohmann::json(a) == nlohmann::json(b);
}

}  // namespace platform
