#pragma once

#include <memory>

#include "ui-toolkit/content-views/VELTextContentViewObject.h"

namespace tabletest {

// A plain text row titled `title`.
inline std::shared_ptr<VELTextContentViewObject> row(const char* title) {
  return VELTextContentViewObject::objectWithTitle(title);
}

}  // namespace tabletest
