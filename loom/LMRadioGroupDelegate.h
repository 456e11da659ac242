#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class LMRadioGroup;
class LMRadioGroupController;

// What a radio group tells and asks. Questions answer empty when not implemented, the
// notification whether it was handled.
class LMRadioGroupDelegate {
 public:
  virtual ~LMRadioGroupDelegate() = default;

  // The user chose another member.
  virtual bool radioGroupDidSelectIdentifier(LMRadioGroup& /*group*/, std::int32_t /*identifier*/) {
    return false;
  }
  // The summary row's detail text for the selected identifier.
  virtual std::optional<std::string> radioGroupTextForIdentifier(LMRadioGroup& /*group*/,
                                                                 std::int32_t /*identifier*/) {
    return std::nullopt;
  }
  // Whether to push the controller listing the members; not implemented: yes.
  virtual std::optional<bool> radioGroupControllerWillAppear(
      LMRadioGroup& /*group*/, const std::shared_ptr<LMRadioGroupController>& /*controller*/,
      bool /*appearing*/) {
    return std::nullopt;
  }
};
