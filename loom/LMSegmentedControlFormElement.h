/*
 * Holds the data behind a segmented control row: the segment values and the selected index. The
 * cell reads both when it is filled and writes the index back when the user changes the segment,
 * so the choice outlasts the reuse of the cell.
 */
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/LMControlFormElement.h"
#include "loom/LMFormChangeAction.h"

// A segmented control of a form. Segments are strings (titled segments) or images
// (std::shared_ptr<const platform::Image>); other values get no segment.
class LMSegmentedControlFormElement : public LMControlFormElement {
 public:
  using LMControlFormElement::LMControlFormElement;
  static std::shared_ptr<LMSegmentedControlFormElement> segmentedControlElementWithID(
      std::int32_t elementID, std::optional<std::string> labelText, std::vector<std::any> segments,
      std::int32_t selectedIndex, std::weak_ptr<platform::Responder> didChangeTarget = {},
      LMFormChangeAction::Selector didChangeSelector = {});

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override;

  std::int32_t selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(std::int32_t index) { selectedIndex_ = index; }
  const std::vector<std::any>& segments() const { return segments_; }
  // Leaves selectedIndex_ alone, so a caller that shortens the list has to adjust the index too.
  void setSegments(std::vector<std::any> segments) { segments_ = std::move(segments); }

 private:
  std::int32_t selectedIndex_ = 0;
  // The cell matches the exact type held: std::string, const char* or a shared_ptr to a const
  // Image. A shared_ptr to a non-const Image matches none of these and gets no segment.
  std::vector<std::any> segments_;
};
