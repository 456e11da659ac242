/*
 * Keeps a row count and a selected row for each component and draws them as wheels. The counts are
 * a copy taken from the data source by reloadAllComponents(), so a source whose rows change must
 * be followed by a reload. Titles are not kept: each drawing asks the delegate for them. Both
 * source and delegate are held weakly and may be gone at any call.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

#include "internal/ControlDrawing.h"
#include "platform/core/Assert.h"
#include "platform/gfx/GraphicsContextStack.h"

namespace platform {

const PickerViewClass& PickerViewClass::shared() {
  static const PickerViewClass metadata;
  return metadata;
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> source) {
  dataSource_ = std::move(source);
  reloadAllComponents();
}

std::int32_t PickerView::numberOfComponents() const {
  return static_cast<std::int32_t>(rowCounts_.size());
}

std::int32_t PickerView::numberOfRowsInComponent(std::int32_t component) const {
  PLATFORM_ASSERT(component >= 0 && component < numberOfComponents(), "no such component");
  return rowCounts_[static_cast<std::size_t>(component)];
}

std::int32_t PickerView::selectedRowInComponent(std::int32_t component) const {
  PLATFORM_ASSERT(component >= 0 && component < numberOfComponents(), "no such component");
  return selected_[static_cast<std::size_t>(component)];
}

void PickerView::selectRow(std::int32_t row, std::int32_t component, bool /*animated*/) {
  const auto rows = numberOfRowsInComponent(component);
  // The empty case comes first because clamp needs a range that is not reversed. With 5 rows, row
  // 9 becomes 4 and row -3 becomes 0.
  selected_[static_cast<std::size_t>(component)] = rows == 0 ? -1 : std::clamp(row, 0, rows - 1);
  setNeedsDisplay();
}

void PickerView::reloadAllComponents() {
  const auto source = dataSource_.lock();
  const std::int32_t components = source ? std::max(0, source->numberOfComponents(*this)) : 0;
  rowCounts_.assign(static_cast<std::size_t>(components), 0);
  // Unlike the counts, the selections survive: resize keeps those of the components that remain
  // and starts new ones at row 0.
  selected_.resize(static_cast<std::size_t>(components), 0);
  for (std::int32_t c = 0; c < components; ++c) {
    const auto rows = std::max(0, source->numberOfRowsInComponent(*this, c));
    rowCounts_[static_cast<std::size_t>(c)] = rows;
    auto& selected = selected_[static_cast<std::size_t>(c)];
    // A component that was empty has -1 here, which the clamp turns into row 0 once it has rows.
    selected = rows == 0 ? -1 : std::clamp(selected, 0, rows - 1);
  }
  setNeedsDisplay();
}

std::optional<std::string> PickerView::titleForRow(std::int32_t row, std::int32_t component) {
  const auto delegate = delegate_.lock();
  return delegate ? delegate->titleForRow(*this, row, component) : std::nullopt;
}

void PickerView::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  std::vector<PickerWheel> wheels;
  for (std::int32_t component = 0; component < numberOfComponents(); ++component) {
    PickerWheel wheel;
    const auto selected = selectedRowInComponent(component);
    // Walks the slots from above the selected row to below it, so the selected row lands in the
    // middle one.
    for (int offset = -PickerWheel::kRowsEachSide; offset <= PickerWheel::kRowsEachSide; ++offset) {
      const auto row = selected + offset;
      if (selected < 0 || row < 0 || row >= numberOfRowsInComponent(component)) {
        // A slot beyond either end stays as a blank row; leaving it out would shift the selected
        // row from the middle.
        wheel.rows.emplace_back();
      } else {
        wheel.rows.push_back(titleForRow(row, component).value_or("?"));
      }
    }
    wheels.push_back(std::move(wheel));
  }
  drawPickerWheels(*context, bounds(), wheels);
}

void PickerView::spinToRow(std::int32_t row, std::int32_t component) {
  selectRow(row, component);
  // Reads the row back because selectRow may have clamped it; the delegate hears the row the wheel
  // settled on, and nothing for an empty component.
  const auto selected = selectedRowInComponent(component);
  if (selected < 0) return;
  if (auto delegate = delegate_.lock()) delegate->didSelectRow(*this, selected, component);
}

}  // namespace platform
