#include "platform/host/KeyboardInput.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/text/Utf16.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// One character to either side; a surrogate pair is one.
std::int32_t stepped(std::u16string_view text, std::int32_t index, bool forwards) {
  const auto length = static_cast<std::int32_t>(text.size());
  if (forwards) {
    if (index >= length) return length;
    const bool pair =
        index + 1 < length && isLowSurrogate(text[static_cast<std::size_t>(index) + 1]);
    return index + (pair ? 2 : 1);
  }
  if (index <= 0) return 0;
  const bool pair = index >= 2 && isLowSurrogate(text[static_cast<std::size_t>(index) - 1]);
  return index - (pair ? 2 : 1);
}

TextRange spanning(std::int32_t a, std::int32_t b) {
  return {std::min(a, b), std::abs(a - b)};
}

}  // namespace

bool KeyboardInput::insertText(std::string_view text) const {
  if (text.empty()) return false;
  const auto input = keyTextInput(*screen_);
  if (input) input->insertText(text);
  return input != nullptr;
}

bool KeyboardInput::deleteBackward() const {
  const auto input = keyTextInput(*screen_);
  if (input) input->deleteBackward();
  return input != nullptr;
}

bool KeyboardInput::edit(EditingCommand command, bool extendSelection) {
  const auto input = keyTextInput(*screen_);
  if (!input) return false;
  const TextRange selection = input->selectedRange();
  switch (command) {
    case EditingCommand::SelectAll:
      input->setSelectedRange({0, static_cast<std::int32_t>(input->textUnits().size())});
      break;
    case EditingCommand::Copy:
    case EditingCommand::Cut:
      if (selection.length == 0 || !input->allowsCopying()) break;
      Pasteboard::general()->setString(
          utf8FromUtf16(input->textUnits().substr(static_cast<std::size_t>(selection.location),
                                                  static_cast<std::size_t>(selection.length))));
      // The input's own deletion, so that its delegate may refuse it.
      if (command == EditingCommand::Cut) input->deleteBackward();
      break;
    case EditingCommand::Paste:
      // What the clipboard holds now, which another program may give only later; it goes where
      // the input's selection is then.
      Pasteboard::general()->requestString(
          [weak = std::weak_ptr<TextInput>(input)](const std::optional<std::string>& text) {
            const auto input = weak.lock();
            if (input && text && !text->empty()) input->insertPastedText(*text);
          });
      break;
    default:
      move(input, command, extendSelection);
  }
  return true;
}

void KeyboardInput::showCaretWhereKeysGo(bool hostHasKeyboard) const {
  const auto target = hostHasKeyboard ? keyTextInput(*screen_) : nullptr;
  for (const auto& window : screen_->windows()) {
    if (const auto input = std::dynamic_pointer_cast<TextInput>(window->firstResponder()))
      input->setCaretHidden(input != target);
  }
}

std::int32_t KeyboardInput::anchorOf(const TextInput& input) const {
  const TextRange selection = input.selectedRange();
  if (extended_.lock().get() == &input && extendedRange_ == selection) return anchor_;
  return selection.location;
}

void KeyboardInput::move(const std::shared_ptr<TextInput>& target, EditingCommand command,
                         bool extendSelection) {
  TextInput& input = *target;
  const std::u16string_view text = input.textUnits();
  const TextRange selection = input.selectedRange();
  const std::int32_t anchor = anchorOf(input);
  // The end that moves: the one away from the anchor.
  const std::int32_t active = anchor == selection.location ? selection.max() : selection.location;
  std::int32_t to = active;
  switch (command) {
    case EditingCommand::Left:
      // Without shift an arrow first collapses a selection to its side.
      to = !extendSelection && selection.length > 0 ? selection.location
                                                    : stepped(text, active, false);
      break;
    case EditingCommand::Right:
      to = !extendSelection && selection.length > 0 ? selection.max() : stepped(text, active, true);
      break;
    case EditingCommand::Up:
      to = input.caretIndexAfter(TextLineMovement::Up, active);
      break;
    case EditingCommand::Down:
      to = input.caretIndexAfter(TextLineMovement::Down, active);
      break;
    case EditingCommand::LineStart:
      to = input.caretIndexAfter(TextLineMovement::LineStart, active);
      break;
    case EditingCommand::LineEnd:
      to = input.caretIndexAfter(TextLineMovement::LineEnd, active);
      break;
    case EditingCommand::DocumentStart:
      to = 0;
      break;
    case EditingCommand::DocumentEnd:
      to = static_cast<std::int32_t>(text.size());
      break;
    default:
      return;
  }
  if (!extendSelection) {
    input.setSelectedRange({to, 0});
    extended_.reset();
    return;
  }
  input.setSelectedRange(spanning(anchor, to));
  extended_ = target;
  extendedRange_ = input.selectedRange();
  anchor_ = anchor;
}

}  // namespace platform
