/*
 * Checks the path before building the response; the local subclass exists because make_shared
 * cannot reach the protected constructor.
 */
#include "ThirdParty/HTTPServer/Core/Responses/HTTPRedirectResponse.h"

#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"

std::shared_ptr<HTTPRedirectResponse> HTTPRedirectResponse::create(const std::string& path) {
  if (!HTTPMessage::isFieldValue(path)) return nullptr;
  struct Made final : HTTPRedirectResponse {
    explicit Made(const std::string& target) : HTTPRedirectResponse(target) {}
  };
  return std::make_shared<Made>(path);
}
