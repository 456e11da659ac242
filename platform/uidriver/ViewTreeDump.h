#pragma once

#include <string>

#include "platform/ui/View.h"

namespace platform {

// A stable text picture of a view tree for tests: one line per view, indented two spaces a
// level, with the class name, the frame and the properties that differ from a plain view's:
//   Window (0 0; 320 568)
//     Button (20 40; 100 44) title="Play"
//       Label (31 12; 38 20) text="Play"
class ViewTreeDump {
 public:
  static std::string of(const View& root);
  // The line of one view, without indentation or newline.
  static std::string lineOf(const View& view);
};

}  // namespace platform
