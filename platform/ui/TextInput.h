#pragma once

#include <memory>
#include <string_view>

namespace platform {

class Screen;

// A responder that takes the keyboard's keys. The return key arrives as insertText("\n"); what
// it does (end editing, start a new line) is the input's to decide.
class TextInput {
 public:
  virtual ~TextInput() = default;

  virtual bool hasText() const = 0;
  virtual void insertText(std::string_view text) = 0;
  virtual void deleteBackward() = 0;
};

// Where the screen's keys go: the key window's first responder when it takes text, else null.
std::shared_ptr<TextInput> keyTextInput(const Screen& screen);

}  // namespace platform
