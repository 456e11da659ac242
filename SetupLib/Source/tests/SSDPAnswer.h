#pragma once

#include <optional>
#include <string>

#include "SetupLib/Source/SSDPResponse.h"

// An answer as the SSDP search accepts it and hands it to its delegate.
inline SSDPResponse acceptedSSDPAnswer(std::string usn, std::string location,
                                       std::optional<std::string> from) {
  SSDPResponse response;
  response.okStatus = true;
  response.expiration = 1800;
  response.usn = std::move(usn);
  response.location = std::move(location);
  response.host = std::move(from);
  return response;
}
