#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

class TableView;
class TableViewCell;

// Built-in arrangements of a cell's labels and image (see TableViewCell::layoutSubviews).
enum class TableViewCellStyle { Default = 0, Value1 = 1, Subtitle = 3 };

enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2 };

// The accessory at the right edge: an indicator in an area 18 pt wide, or a detail button that
// takes 50 pt and reports taps to the table's delegate.
enum class TableViewCellAccessoryType {
  None = 0,
  DisclosureIndicator = 1,
  DetailDisclosureButton = 2
};

enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };

// Bits of the state a cell moves to while the table edits.
enum TableViewCellStateMask : std::uint32_t {
  TableViewCellStateDefault = 0,
  TableViewCellStateShowingEditControl = 1 << 0,
  TableViewCellStateShowingDeleteConfirmation = 1 << 1,
};

class TableViewCellClass : public ViewClass {
 public:
  static const TableViewCellClass& shared();
  std::string_view name() const override { return "TableViewCell"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  // A new cell of the class, kDefaultHeight high: how a table makes cells of a registered
  // class. Subclasses with metadata of their own answer their own cells.
  virtual std::shared_ptr<TableViewCell> makeCell(TableViewCellStyle style,
                                                  std::string reuseIdentifier) const;
};

// One row of a table: a content view with the style's labels and image, optional background and
// selected-background views behind it, an accessory at the right edge and, while the table
// edits, a delete control at the left and a delete-confirmation button at the right.
// Cells are made with View::make<Cell>(frame, style, reuseIdentifier) and reused by their table.
class TableViewCell : public View {
 public:
  // Layout measures.
  static constexpr float kDefaultHeight = 44;
  static constexpr float kPadding = 10;
  static constexpr float kDisclosureIndicatorWidth = 18;
  static constexpr float kDetailButtonWidth = 50;
  static constexpr float kAccessoryViewMargin = 10;
  static constexpr float kEditControlWidth = 38;
  static constexpr float kDeleteConfirmationWidth = 74;
  static constexpr double kTransitionDuration = 0.3;

  TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
  ~TableViewCell() override;

  const ViewClass& metadata() const override { return TableViewCellClass::shared(); }
  void setUp(const Rect& frame) override;

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  // Custom content goes into the content view, which leaves room for the accessory and the
  // editing controls.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
  // Null in the default style.
  const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  // Fill the cell's bounds behind the content; the selected background shows while the cell is
  // selected or highlighted and its selection style is not None (a plain coloured view unless
  // one is set).
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  std::shared_ptr<View> selectedBackgroundView() const;
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  // Replaces the accessory type's control; its area is its width plus kAccessoryViewMargin on
  // either side.
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  bool isEditing() const { return editing_; }
  // Shows or hides the delete control (the table does this for its editable rows).
  virtual void setEditing(bool editing, bool animated = false);
  bool showingDeleteConfirmation() const {
    return (state_ & TableViewCellStateShowingDeleteConfirmation) != 0;
  }

  // Around every change of the editing state bits; animated changes call didTransitionToState
  // when the animation ends.
  virtual void willTransitionToState(std::uint32_t /*state*/) {}
  virtual void didTransitionToState(std::uint32_t /*state*/) {}

  // Called by the table just before it hands out this cell again. Clears highlighted and
  // selected; subclasses clear their content here.
  virtual void prepareForReuse();

  // Background views fill the bounds. The content view spans the bounds less the accessory
  // area at the right (less the delete-confirmation button instead, while it shows) and less
  // kEditControlWidth at the left while the edit control shows. Inside the content view, with
  // kPadding at the edges: the image at its own size, vertically centred, then the labels:
  // - Default: the text label fills the rest of the height.
  // - Value1: the detail label at its fitting width against the right edge, right aligned; the
  //   text label takes the space before it.
  // - Subtitle: the text label above the detail label, each a line high, the pair centred.
  void layoutSubviews() override;

 private:
  friend class TableView;

  std::shared_ptr<TableView> table() const;
  void setShowsDeleteConfirmation(bool shows, bool animated);
  void changeState(std::uint32_t state, bool animated);
  void setSeparator(bool shows, const Color& color);
  void updateSelectionAppearance();
  void rebuildAccessory();
  float accessoryWidth() const;
  void layoutLabels(const Rect& content);

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::shared_ptr<View> defaultSelectedBackground_;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<View> accessoryControl_;
  std::shared_ptr<View> editControl_;
  std::shared_ptr<View> deleteButton_;
  std::shared_ptr<View> separator_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  std::uint32_t state_ = TableViewCellStateDefault;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
};

}  // namespace platform
