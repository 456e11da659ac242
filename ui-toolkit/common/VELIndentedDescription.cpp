/*
 * Indents the text after each line break for nested listings.
 */
#include "ui-toolkit/common/VELIndentedDescription.h"

namespace vel_detail {

std::string indentLineBreaks(std::string text) {
  // Moves past the break and its two new spaces, so consecutive breaks are each indented once.
  for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3)) {
    text.insert(at + 1, "  ");
  }
  return text;
}

}  // namespace vel_detail
