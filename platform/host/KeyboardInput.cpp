#include "platform/host/KeyboardInput.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/text/TextRange.h"
#include "platform/text/Utf16.h"
#include "platform/ui/KeyPress.h"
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

class KeyboardInput::Keys : public std::enable_shared_from_this<Keys> {
 public:
  explicit Keys(std::shared_ptr<Screen> screen) : screen_(std::move(screen)) {}

  const Screen& screen() const { return *screen_; }

  // Runs the key now, or holds it while a paste waits; a held key counts as taken.
  bool press(std::function<bool(Keys&)> key) {
    if (!pasteWaiting_) return key(*this);
    const auto target = keyTextInput(*screen_);
    if (!keysGoWhereHeld(target)) {
      // The keys went elsewhere meanwhile: those aimed at the input left never reach it.
      held_.clear();
      heldFor_ = target;
    }
    held_.push_back(std::move(key));
    return true;
  }

  bool insertText(std::string_view text) {
    const auto input = keyTextInput(*screen_);
    if (input) input->insertText(text);
    return input != nullptr;
  }

  bool deleteBackward() {
    const auto input = keyTextInput(*screen_);
    if (input) input->deleteBackward();
    return input != nullptr;
  }

  bool edit(EditingCommand command, bool extendSelection);

 private:
  void copy(TextInput& input, bool cut);
  void paste(const std::shared_ptr<TextInput>& input);
  void pasted(const std::weak_ptr<TextInput>& into, const std::optional<std::string>& text);
  void releaseHeldKeys();
  // Whether the keys go where they went as the held ones were pressed. Compared by owner: a field
  // freed since is not the same as no field (an alert's window), which would otherwise take them.
  bool keysGoWhereHeld(const std::shared_ptr<TextInput>& target) const {
    return !heldFor_.owner_before(target) && !target.owner_before(heldFor_);
  }
  void move(const std::shared_ptr<TextInput>& input, EditingCommand command, bool extendSelection);
  // The end of the selection that stays while the shift key extends it.
  std::int32_t anchorOf(const TextInput& input) const;

  std::shared_ptr<Screen> screen_;
  // The last selection extended here, and its fixed end: another selection (a tap, typing)
  // starts afresh.
  std::weak_ptr<TextInput> extended_;
  TextRange extendedRange_;
  std::int32_t anchor_ = 0;
  // While a paste waits for the clipboard's text: the keys pressed since, and the input that had
  // the keys as they were pressed.
  bool pasteWaiting_ = false;
  std::deque<std::function<bool(Keys&)>> held_;
  std::weak_ptr<TextInput> heldFor_;
  bool releasing_ = false;
};

bool KeyboardInput::Keys::edit(EditingCommand command, bool extendSelection) {
  const auto input = keyTextInput(*screen_);
  if (!input) return false;
  switch (command) {
    case EditingCommand::SelectAll:
      input->setSelectedRange({0, static_cast<std::int32_t>(input->textUnits().size())});
      break;
    case EditingCommand::Copy:
    case EditingCommand::Cut:
      copy(*input, command == EditingCommand::Cut);
      break;
    case EditingCommand::Paste:
      paste(input);
      break;
    default:
      move(input, command, extendSelection);
  }
  return true;
}

void KeyboardInput::Keys::copy(TextInput& input, bool cut) {
  const TextRange selection = input.selectedRange();
  if (selection.length == 0 || !input.allowsCopying()) return;
  Pasteboard::general()->setString(utf8FromUtf16(input.textUnits().substr(
      static_cast<std::size_t>(selection.location), static_cast<std::size_t>(selection.length))));
  // The input's own deletion, so that its delegate may refuse it.
  if (cut) input.deleteBackward();
}

void KeyboardInput::Keys::paste(const std::shared_ptr<TextInput>& input) {
  // What the clipboard holds now, which another program may give only later; it goes where the
  // input's selection is then, and the keys pressed meanwhile follow it.
  pasteWaiting_ = true;
  heldFor_ = input;
  Pasteboard::general()->requestString(
      [weak = weak_from_this(),
       into = std::weak_ptr<TextInput>(input)](const std::optional<std::string>& text) {
        if (const auto self = weak.lock()) self->pasted(into, text);
      });
}

void KeyboardInput::Keys::pasted(const std::weak_ptr<TextInput>& into,
                                 const std::optional<std::string>& text) {
  pasteWaiting_ = false;
  const auto input = into.lock();
  if (input && text && !text->empty()) input->insertPastedText(*text);
  // Keys aimed at a field the user has left since are dropped, as when pressed later.
  if (!keysGoWhereHeld(keyTextInput(*screen_))) held_.clear();
  releaseHeldKeys();
}

void KeyboardInput::Keys::releaseHeldKeys() {
  // A paste among them that answers at once lands in this same pass.
  if (releasing_) return;
  releasing_ = true;
  while (!pasteWaiting_ && !held_.empty()) {
    const auto key = std::move(held_.front());
    held_.pop_front();
    key(*this);
  }
  releasing_ = false;
}

KeyboardInput::KeyboardInput(std::shared_ptr<Screen> screen)
    : keys_(std::make_shared<Keys>(std::move(screen))) {}

bool KeyboardInput::insertText(std::string_view text) {
  if (text.empty()) return false;
  return keys_->press([text = std::string(text)](Keys& keys) { return keys.insertText(text); });
}

bool KeyboardInput::deleteBackward() {
  return keys_->press([](Keys& keys) { return keys.deleteBackward(); });
}

bool KeyboardInput::pressReturn() {
  return keys_->press(
      [](Keys& keys) { return keys.insertText("\n") || sendKey(keys.screen(), Key::Return); });
}

bool KeyboardInput::pressEscape() {
  return keys_->press([](Keys& keys) { return sendKey(keys.screen(), Key::Escape); });
}

bool KeyboardInput::edit(EditingCommand command, bool extendSelection) {
  return keys_->press([=](Keys& keys) { return keys.edit(command, extendSelection); });
}

bool KeyboardInput::moveToNextField(bool forwards) {
  return keys_->press(
      [forwards](Keys& keys) { return moveKeysToNextTextInput(keys.screen(), forwards); });
}

void KeyboardInput::showCaretWhereKeysGo(bool hostHasKeyboard) const {
  const auto target = hostHasKeyboard ? keyTextInput(keys_->screen()) : nullptr;
  for (const auto& window : keys_->screen().windows()) {
    if (const auto input = std::dynamic_pointer_cast<TextInput>(window->firstResponder()))
      input->setCaretHidden(input != target);
  }
}

std::int32_t KeyboardInput::Keys::anchorOf(const TextInput& input) const {
  const TextRange selection = input.selectedRange();
  if (extended_.lock().get() == &input && extendedRange_ == selection) return anchor_;
  return selection.location;
}

void KeyboardInput::Keys::move(const std::shared_ptr<TextInput>& target, EditingCommand command,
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
