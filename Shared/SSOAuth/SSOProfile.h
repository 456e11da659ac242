#pragma once

#include <memory>

#include "platform/core/Json.h"
#include "platform/gfx/Image.h"

// The public profile of an account: the people endpoint's reply with "_date" (when it was
// fetched, seconds since 1970), and in memory only its pictures.
struct SSOProfile {
  platform::Json data = platform::Json::object();
  std::shared_ptr<const platform::Image> image;
  std::shared_ptr<const platform::Image> coverImage;
};
