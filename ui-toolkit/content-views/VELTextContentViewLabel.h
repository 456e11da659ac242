#pragma once

#include <string>

#include "platform/ui/Label.h"

// A content view's label: a new text asks the content view for layout before it is shown.
class VELTextContentViewLabel : public platform::Label {
 public:
  void setText(std::string text);
};
