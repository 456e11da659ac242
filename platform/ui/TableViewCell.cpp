/*
 * Builds and lays out a table row's cell: a content view with image and labels, the separator, an
 * accessory, selection backgrounds and the editing controls. Setters store a value and then either
 * mark the cell for layout or refresh the selection look. layoutSubviews derives the frames from
 * editing_, state_ and the accessory, and passes the content area on to layoutLabels. Editing and
 * delete confirmation both go through changeState, which calls the transition hooks around the
 * change. Taps on the small controls find the enclosing table through the superview chain and are
 * handled there, so the cell deletes nothing itself.
 */
#include "platform/ui/TableViewCell.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

namespace platform {
namespace {

using Painter = std::function<void(GraphicsContext&, const Rect&)>;

class GlyphClass : public ViewClass {
 public:
  static const GlyphClass& shared() {
    static const GlyphClass metadata;
    return metadata;
  }
  std::string_view name() const override { return "TableViewCellGlyph"; }
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
  bool drawsContent() const override { return true; }
};

// A small control drawn by a painter: the accessory glyphs and the delete control.
class Glyph : public Control {
 public:
  explicit Glyph(Painter painter) : painter_(std::move(painter)) {}
  const ViewClass& metadata() const override { return GlyphClass::shared(); }
  // The painter gets the full bounds, not the rectangle asked for, so a glyph stays centred
  // however small the redrawn part is. Without a current context nothing is drawn.
  void drawRect(const Rect& /*rect*/) override {
    if (const auto context = GraphicsContextStack::currentContext()) painter_(*context, bounds());
  }

 private:
  Painter painter_;
};

const Color kBlue = Color::rgba(0.0f, 0.48f, 1.0f);
const Color kRed = Color::rgba(0.9f, 0.2f, 0.2f);

// The tip lies 2 to the right of the centre and the arms start 3 to its left, so the chevron is 5
// wide and 10 high before the line width is counted.
void strokeChevron(GraphicsContext& context, Point centre, const Color& color) {
  context.setStrokeColor(color);
  context.setLineWidth(2);
  context.beginPath();
  context.moveTo({centre.x - 3, centre.y - 5});
  context.addLineTo({centre.x + 2, centre.y});
  context.addLineTo({centre.x - 3, centre.y + 5});
  context.strokePath();
}

void paintIndicator(GraphicsContext& context, const Rect& bounds) {
  strokeChevron(context, {bounds.midX(), bounds.midY()}, Color::white(0.6f));
}

void paintDetailButton(GraphicsContext& context, const Rect& bounds) {
  const Rect circle{bounds.midX() - 11, bounds.midY() - 11, 22, 22};
  context.setFillColor(kBlue);
  context.fillEllipseInRect(circle);
  // Moved 1 to the right because the chevron reaches further left than right of its centre: in the
  // 22 wide circle it then runs from 9 to 14, close to the middle at 11.
  strokeChevron(context, {circle.midX() + 1, circle.midY()}, Color::white(1));
}

void paintEditControl(GraphicsContext& context, const Rect& bounds) {
  const Rect circle{bounds.midX() - 11, bounds.midY() - 11, 22, 22};
  context.setFillColor(kRed);
  context.fillEllipseInRect(circle);
  context.setFillColor(Color::white(1));
  // The bar of the minus sign: 5 in from the left and 12 wide leaves 5 on the right of the 22 wide
  // circle, and starting 1.5 above the middle centres its height of 3.
  context.fillRect({circle.minX() + 5, circle.midY() - 1.5f, 12, 3});
}

std::shared_ptr<Label> makeLabel(const Font& font, const Color& color) {
  auto label = View::make<Label>();
  label->setFont(font);
  label->setTextColor(color);
  label->setHighlightedTextColor(Color::white(1));
  label->setBackgroundColor(Color::clear());
  return label;
}

// Height of the label's text with practically no limit on width, rounded up so that a fraction of
// a point is not cut off. A label with neither plain nor attributed text counts as 0, which lets
// the subtitle layout centre the other line alone.
float lineHeightOf(const Label& label) {
  if (label.text().empty() && !label.attributedText()) return 0;
  return std::ceil(label.sizeThatFits({1e6f, 1e6f}).height);
}

}  // namespace

const TableViewCellClass& TableViewCellClass::shared() {
  static const TableViewCellClass metadata;
  return metadata;
}

std::shared_ptr<TableViewCell> TableViewCellClass::makeCell(TableViewCellStyle style,
                                                            std::string reuseIdentifier) const {
  return View::make<TableViewCell>({0, 0, 320, TableViewCell::kDefaultHeight}, style,
                                   std::move(reuseIdentifier));
}

// The style has to be known before setUp runs, since setUp reads it to decide which labels exist.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setUp(const Rect& frame) {
  View::setUp(frame);
  setBackgroundColor(Color::white(1));
  contentView_ = View::make(bounds());
  contentView_->setBackgroundColor(Color::clear());
  addSubview(contentView_);
  imageView_ = View::make<ImageView>();
  contentView_->addSubview(imageView_);
  const bool subtitle = style_ == TableViewCellStyle::Subtitle;
  textLabel_ = makeLabel(Font::boldSystemFont(17), Color::black());
  contentView_->addSubview(textLabel_);
  // The Default style has no detail label, so detailTextLabel_ stays null there and shared code
  // must check it before use.
  if (style_ != TableViewCellStyle::Default) {
    detailTextLabel_ = subtitle ? makeLabel(Font::systemFont(14), Color::white(0.5f))
                                : makeLabel(Font::systemFont(17), Color::rgba(0.22f, 0.33f, 0.53f));
    if (!subtitle) detailTextLabel_->setTextAlignment(TextAlignment::Right);
    contentView_->addSubview(detailTextLabel_);
  }
  separator_ = View::make();
  separator_->setUserInteractionEnabled(false);
  addSubview(separator_);
  setNeedsLayout();
}

// Walks up the whole superview chain, so the cell need not be a direct subview of the table. The
// result is null while the cell is in no table, which the tap handlers check for.
std::shared_ptr<TableView> TableViewCell::table() const {
  for (auto view = superview(); view; view = view->superview()) {
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) return table;
  }
  return nullptr;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_ == view) return;
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 puts the view behind all other subviews, including a selection background.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

std::shared_ptr<View> TableViewCell::selectedBackgroundView() const {
  return selectedBackgroundView_;
}

// Passing null goes back to the default background, which updateSelectionAppearance makes when the
// cell next shows as selected or highlighted.
void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_ == view) return;
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  updateSelectionAppearance();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  if (accessoryType_ == type) return;
  accessoryType_ = type;
  rebuildAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_ == view) return;
  // The old custom view must be removed here, because rebuildAccessory takes out only the control
  // that the cell made itself.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  rebuildAccessory();
}

// A custom accessory view wins over the accessory type. The type is still remembered, so its glyph
// appears once the custom view is set to null.
void TableViewCell::rebuildAccessory() {
  if (accessoryControl_) accessoryControl_->removeFromSuperview();
  accessoryControl_.reset();
  if (accessoryView_) {
    addSubview(accessoryView_);
  } else if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator) {
    accessoryControl_ = View::make<Glyph>({}, paintIndicator);
    accessoryControl_->setUserInteractionEnabled(false);
    addSubview(accessoryControl_);
  } else if (accessoryType_ == TableViewCellAccessoryType::DetailDisclosureButton) {
    auto button = View::make<Glyph>({}, paintDetailButton);
    // The cell owns the button and the button owns its handler, so a strong pointer here would
    // form a cycle and keep the cell alive. The static cast back is valid because the pointer was
    // taken from this cell.
    std::weak_ptr<View> weak = weak_from_this();
    button->addHandler(
        [weak](Control&) {
          const auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
          if (const auto table = cell ? cell->table() : nullptr)
            table->accessoryButtonTapped(*cell);
        },
        ControlEventTouchUpInside);
    accessoryControl_ = button;
    addSubview(accessoryControl_);
  }
  setNeedsLayout();
}

// Width taken from the content at the right edge. A custom view counts with its own bounds plus a
// margin on both sides, so it should have its size before the cell is laid out.
float TableViewCell::accessoryWidth() const {
  if (accessoryView_) return accessoryView_->bounds().width() + 2 * kAccessoryViewMargin;
  switch (accessoryType_) {
    case TableViewCellAccessoryType::DisclosureIndicator:
      return kDisclosureIndicatorWidth;
    case TableViewCellAccessoryType::DetailDisclosureButton:
      return kDetailButtonWidth;
    case TableViewCellAccessoryType::None:
      break;
  }
  return 0;
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
  selectionStyle_ = style;
  // The default background takes the style's colour.
  if (defaultSelectedBackground_) defaultSelectedBackground_->removeFromSuperview();
  defaultSelectedBackground_.reset();
  updateSelectionAppearance();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  if (selected_ == selected) return;
  selected_ = selected;
  if (animated) {
    View::animate(kTransitionDuration, [this] { updateSelectionAppearance(); });
  } else {
    updateSelectionAppearance();
  }
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  if (animated) {
    View::animate(kTransitionDuration, [this] { updateSelectionAppearance(); });
  } else {
    updateSelectionAppearance();
  }
}

// Selection and highlight share one look, so clearing one of them changes nothing while the other
// is still set. With selection style None neither shows, not even with a custom background.
void TableViewCell::updateSelectionAppearance() {
  const bool shows =
      (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  std::shared_ptr<View> background = selectedBackgroundView_;
  if (!background && shows) {
    if (!defaultSelectedBackground_) {
      defaultSelectedBackground_ = View::make();
      defaultSelectedBackground_->setBackgroundColor(
          selectionStyle_ == TableViewCellSelectionStyle::Gray ? Color::white(0.85f) : kBlue);
    }
    background = defaultSelectedBackground_;
  }
  // The default background leaves the cell when a custom one replaces it or when nothing shows. A
  // custom one stays a subview and is only made transparent.
  if (defaultSelectedBackground_ && background != defaultSelectedBackground_) {
    defaultSelectedBackground_->removeFromSuperview();
  }
  if (background) {
    if (shows && background->superview().get() != this) {
      // Right behind the content: a subclass may have moved the background view elsewhere.
      insertSubviewBelow(background, *contentView_);
      background->setFrame(bounds());
    }
    background->setAlpha(shows ? 1 : 0);
  }
  for (const auto& label : {textLabel_, detailTextLabel_}) {
    if (label) label->setHighlighted(shows);
  }
  imageView_->setHighlighted(shows);
}

// The new state replaces the old one as a whole, so switching editing on or off also drops a
// delete confirmation that was showing. A call with the current value returns early and leaves the
// confirmation alone.
void TableViewCell::setEditing(bool editing, bool animated) {
  if (editing_ == editing) return;
  editing_ = editing;
  changeState(editing ? TableViewCellStateShowingEditControl : TableViewCellStateDefault, animated);
}

void TableViewCell::setShowsDeleteConfirmation(bool shows, bool animated) {
  if (showingDeleteConfirmation() == shows) return;
  // Only the confirmation bit changes, so a row in editing mode keeps its edit control when the
  // confirmation comes or goes.
  const std::uint32_t base = state_ & ~std::uint32_t{TableViewCellStateShowingDeleteConfirmation};
  changeState(shows ? base | TableViewCellStateShowingDeleteConfirmation : base, animated);
}

// Order matters: the will hook runs while state_ still holds the old value, then the controls are
// made so that the layout can place them, and the did hook comes last. The edit control and the
// delete button are made on first need and kept; later layouts only move them and change their
// alpha.
void TableViewCell::changeState(std::uint32_t state, bool animated) {
  willTransitionToState(state);
  state_ = state;
  if ((state & TableViewCellStateShowingEditControl) && !editControl_) {
    auto control = View::make<Glyph>({}, paintEditControl);
    std::weak_ptr<View> weak = weak_from_this();
    control->addHandler(
        [weak](Control&) {
          const auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
          if (const auto table = cell ? cell->table() : nullptr) table->editControlTapped(*cell);
        },
        ControlEventTouchUpInside);
    editControl_ = control;
    addSubview(editControl_);
  }
  if ((state & TableViewCellStateShowingDeleteConfirmation) && !deleteButton_) {
    auto button = Button::make();
    button->setTitle("Delete", ControlStateNormal);
    button->setTitleColor(Color::white(1), ControlStateNormal);
    button->setBackgroundColor(kRed);
    std::weak_ptr<View> weak = weak_from_this();
    button->addHandler(
        [weak](Control&) {
          const auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
          if (const auto table = cell ? cell->table() : nullptr) table->deleteConfirmed(*cell);
        },
        ControlEventTouchUpInside);
    deleteButton_ = button;
    addSubview(deleteButton_);
  }
  // Needed even before layoutIfNeeded, which would otherwise find nothing to do. In the animated
  // case the layout runs inside the animation block, so the changes of frame and alpha are what
  // gets animated.
  setNeedsLayout();
  if (!animated) {
    layoutIfNeeded();
    didTransitionToState(state);
    return;
  }
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(
      kTransitionDuration, [this] { layoutIfNeeded(); },
      [weak, state](bool) {
        if (const auto cell = std::static_pointer_cast<TableViewCell>(weak.lock())) {
          cell->didTransitionToState(state);
        }
      });
}

void TableViewCell::setSeparator(bool shows, const Color& color) {
  separator_->setHidden(!shows);
  separator_->setBackgroundColor(color);
}

// Clears only highlight and selection, without animation. Text, image, accessory and editing state
// remain from the previous row, so whoever configures the cell must set each of them again, also
// to empty values.
void TableViewCell::prepareForReuse() {
  setHighlighted(false);
  setSelected(false);
}

void TableViewCell::layoutSubviews() {
  View::layoutSubviews();
  const Rect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  for (const auto& background : {selectedBackgroundView_, defaultSelectedBackground_}) {
    // A background that a subclass has put into another view keeps the frame it was given there.
    if (background && background->superview().get() == this) background->setFrame(b);
  }
  // One device pixel: at a screen scale of 2 this is 0.5 points.
  const float hairline = 1 / Screen::main()->scale();
  separator_->setFrame(
      {b.minX() + (editing_ ? kEditControlWidth : 0), b.maxY() - hairline, b.width(), hairline});
  // Subviews added later, such as an accessory or the delete button, would otherwise cover the
  // line. The check avoids reordering the subviews on each layout pass.
  if (subviews().back() != separator_) bringSubviewToFront(*separator_);

  const bool editControl = (state_ & TableViewCellStateShowingEditControl) != 0;
  const bool confirming = showingDeleteConfirmation();
  const float left = editControl ? kEditControlWidth : 0;
  // Out of use, the edit control waits just beyond the left edge and the delete button just beyond
  // the right one, both transparent, so that an animated layout slides and fades them in.
  if (editControl_) {
    editControl_->setFrame(
        {editControl ? 0 : -kEditControlWidth, 0, kEditControlWidth, b.height()});
    editControl_->setAlpha(editControl ? 1 : 0);
  }
  if (deleteButton_) {
    deleteButton_->setFrame({confirming ? b.maxX() - kDeleteConfirmationWidth : b.maxX(), 0,
                             kDeleteConfirmationWidth, b.height()});
    deleteButton_->setAlpha(confirming ? 1 : 0);
  }
  // The accessory makes way for the editing controls.
  const float accessory = editing_ ? 0 : accessoryWidth();
  // The delete button's width takes the place of the accessory's and is not added to it.
  const float right = confirming ? kDeleteConfirmationWidth : accessory;
  if (const auto& shown = accessoryView_ ? accessoryView_ : accessoryControl_) {
    shown->setHidden(editing_);
    if (accessoryView_) {
      // A custom view keeps its own size and is centred vertically on a whole point: 27 high in a
      // 44 high cell gives floor(8.5) = 8.
      const Size size = accessoryView_->bounds().size;
      accessoryView_->setFrame({b.maxX() - kAccessoryViewMargin - size.width,
                                std::floor((b.height() - size.height) / 2), size.width,
                                size.height});
    } else {
      accessoryControl_->setFrame({b.maxX() - accessoryWidth(), 0, accessoryWidth(), b.height()});
    }
  }
  // The content gets what lies between the two sides: a cell 320 wide with 40 taken on the left
  // and 80 on the right leaves 200, starting at x 40. The width stops at 0 in a very narrow cell.
  contentView_->setFrame({left, 0, std::max(0.f, b.width() - left - right), b.height()});
  layoutLabels(contentView_->bounds());
}

// Works in the content view's own coordinates, so the editing controls and the accessory are
// already accounted for. The image keeps its natural size and pushes the text right by its width
// plus one padding.
void TableViewCell::layoutLabels(const Rect& content) {
  float textX = kPadding;
  if (const auto& image = imageView_->image()) {
    const Size size = image->size();
    imageView_->setFrame(
        {kPadding, std::floor((content.height() - size.height) / 2), size.width, size.height});
    textX += size.width + kPadding;
  } else {
    imageView_->setFrame({kPadding, 0, 0, 0});
  }
  const float width = std::max(0.f, content.width() - textX - kPadding);
  switch (style_) {
    case TableViewCellStyle::Default:
      textLabel_->setFrame({textX, 0, width, content.height()});
      break;
    case TableViewCellStyle::Value1: {
      // The label keeps its whole width; a detail too long for the rest is cut.
      const Size fits{width, content.height()};
      const float textWidth = std::min(width, std::ceil(textLabel_->sizeThatFits(fits).width));
      // The detail gets at most what the text leaves after one padding. With content 300 wide, no
      // image and a padding of 10, width is 280; a text of 100 leaves 170, so a detail of 60 sits
      // at x 230 and the text label may fill 210. A detail of 200 is cut to 170 and the text label
      // gets exactly its 100.
      const float detailWidth = std::min(std::max(0.f, width - textWidth - kPadding),
                                         std::ceil(detailTextLabel_->sizeThatFits(fits).width));
      const float detailX = content.width() - kPadding - detailWidth;
      detailTextLabel_->setFrame({detailX, 0, detailWidth, content.height()});
      textLabel_->setFrame({textX, 0, std::max(0.f, detailX - kPadding - textX), content.height()});
      break;
    }
    case TableViewCellStyle::Subtitle: {
      const float textHeight = lineHeightOf(*textLabel_);
      const float detailHeight = lineHeightOf(*detailTextLabel_);
      // Centres the two lines as one block: heights 21 and 17 in 44 give a top of 3 and the detail
      // at 24. With an empty detail the text alone is centred, at floor(11.5) = 11.
      const float top = std::floor((content.height() - textHeight - detailHeight) / 2);
      textLabel_->setFrame({textX, top, width, textHeight});
      detailTextLabel_->setFrame({textX, top + textHeight, width, detailHeight});
      break;
    }
  }
}

}  // namespace platform
