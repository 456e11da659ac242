/*
 * A table row that changes its background colour with its highlighted and selected states. Both
 * setters let the base class record the state and then go through applyShadeStyle, which picks one
 * of two virtual style methods and runs it inside an animation block. Subclass overrides therefore
 * animate together with the background.
 */
#include "App/Classes/UI/ShadedCell.h"

#include "App/Classes/UI/AppStyle.h"

namespace {

constexpr double kShadeDuration = 0.25;

}  // namespace

const ShadedCellClass& ShadedCellClass::shared() {
  static const ShadedCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> ShadedCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  // The frame is just a starting size for the new cell.
  return platform::View::make<ShadedCell>({0, 0, 320, platform::TableViewCell::kDefaultHeight},
                                          style, std::move(reuseIdentifier));
}

void ShadedCell::setUp(const platform::Rect& frame) {
  TableViewCell::setUp(frame);
  auto background = platform::View::make(bounds());
  setBackgroundView(background);
  // The style methods reach this view through backgroundView(), while its place at the back of the
  // content view keeps the row's content drawn over it.
  contentView()->addSubview(background);
  contentView()->sendSubviewToBack(*background);
  background->setBackgroundColor(AppBackgroundColor());
}

void ShadedCell::setHighlighted(bool highlighted, bool animated) {
  TableViewCell::setHighlighted(highlighted, animated);
  applyShadeStyle(highlighted, animated);
}

void ShadedCell::setSelected(bool selected, bool animated) {
  TableViewCell::setSelected(selected, animated);
  applyShadeStyle(selected, animated);
}

void ShadedCell::applyShadeStyle(bool shaded, bool animated) {
  // The animation block runs at once; only the colour change it makes is animated.
  platform::View::animate(animated ? kShadeDuration : 0, [this, shaded] {
    if (shaded) {
      applyShadedStyle();
    } else {
      applyUnshadedStyle();
    }
  });
}

void ShadedCell::applyShadedStyle() {
  // Without a background view there is nothing to colour, and the call does nothing.
  if (backgroundView()) backgroundView()->setBackgroundColor(AppShadedCellColor());
}

void ShadedCell::applyUnshadedStyle() {
  if (backgroundView()) backgroundView()->setBackgroundColor(AppBackgroundColor());
}
