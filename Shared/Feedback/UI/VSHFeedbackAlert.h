#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The feedback library's alerts on the toolkit's dialog: a title, a message, a cancel button
// (index 0) and at most one other button (index 1). The answer gets the index of the button
// pressed.
class VSHFeedbackAlert {
 public:
  using Answer = std::function<void(std::int32_t buttonIndex)>;

  static void show(const std::string& title, const std::string& message,
                   const std::string& cancelTitle, const std::optional<std::string>& otherTitle,
                   Answer answer = {});
};
