#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual std::int32_t numberOfComponents(PickerView& picker) = 0;
  virtual std::int32_t numberOfRowsInComponent(PickerView& picker, std::int32_t component) = 0;
};

// Optional: an empty answer means not implemented.
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::optional<std::string> titleForRow(PickerView& /*picker*/, std::int32_t /*row*/,
                                                 std::int32_t /*component*/) {
    return std::nullopt;
  }
  virtual void didSelectRow(PickerView& /*picker*/, std::int32_t /*row*/,
                            std::int32_t /*component*/) {}
};

class PickerViewClass : public ViewClass {
 public:
  static const PickerViewClass& shared();
  std::string_view name() const override { return "PickerView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

// Wheels of rows from a data source, one selected row per component (-1 for an empty one).
class PickerView : public View {
 public:
  static constexpr Size kSize{320, 216};

  const ViewClass& metadata() const override { return PickerViewClass::shared(); }

  void setDataSource(std::weak_ptr<PickerViewDataSource> source);
  void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { delegate_ = std::move(delegate); }

  std::int32_t numberOfComponents() const;
  std::int32_t numberOfRowsInComponent(std::int32_t component) const;
  std::int32_t selectedRowInComponent(std::int32_t component) const;
  // Programmatic: tells nobody.
  void selectRow(std::int32_t row, std::int32_t component, bool animated = false);
  // Asks the data source again; selections stay where still valid.
  void reloadAllComponents();
  std::optional<std::string> titleForRow(std::int32_t row, std::int32_t component);

  // What a wheel does when the user turns it: settles on the row and tells the delegate.
  void spinToRow(std::int32_t row, std::int32_t component);

  Size sizeThatFits(Size /*size*/) const override { return kSize; }
  // Rows without a title show "?".
  void drawRect(const Rect& rect) override;

 private:
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<std::int32_t> rowCounts_;
  std::vector<std::int32_t> selected_;
};

}  // namespace platform
