/*
 * Adapts views that are already laid out to right-to-left reading by reflecting subview frames,
 * flipping a whole view or right-aligning its text. The relayout and flip functions first ask the
 * view through VELRTLLayout; the mirroring itself does not ask. Mirroring starts from the current
 * frames, so it must run once after each layout: a second run would put the frames back.
 */
#include "ui-toolkit/common/VELRTLLayout.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/core/Locale.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

using namespace platform;

namespace {

template <class TextHolder>
bool alignRightWhenLeft(View& view) {
  auto* holder = dynamic_cast<TextHolder*>(&view);
  if (!holder) return false;
  if (holder->textAlignment() == TextAlignment::Left) {
    holder->setTextAlignment(TextAlignment::Right);
  }
  // True means the type matched, whether or not the alignment changed, and ends the chain in
  // VELAlignTextRightForRTL.
  return true;
}

}  // namespace

bool VELUserInterfaceIsRightToLeft() {
  static constexpr std::array<std::string_view, 13> kRightToLeft = {
      "ar", "arc", "ckb", "dv", "fa", "he", "iw", "ks", "ps", "sd", "ug", "ur", "yi"};
  const auto languages = Locale::preferredLanguages();
  if (languages.empty()) return false;
  const std::string& tag = languages.front();
  // "ar-EG" is cut to "ar"; without a separator the search gives npos and substr keeps the whole
  // tag.
  const std::string_view language = std::string_view(tag).substr(0, tag.find_first_of("-_"));
  return std::find(kRightToLeft.begin(), kRightToLeft.end(), language) != kRightToLeft.end();
}

bool vel_shouldRelayoutSubviewsForRTL(const View& view) {
  const auto* layout = dynamic_cast<const VELRTLLayout*>(&view);
  return layout && layout->vel_shouldRelayoutSubviewsForRTL();
}

void vel_relayoutSubviewsForRTL(View& view) {
  if (vel_shouldRelayoutSubviewsForRTL(view)) vel_mirrorSubviewsForRTL(view);
}

void vel_mirrorSubviewsForRTL(View& view) {
  const float maxX = view.bounds().maxX();
  for (const auto& subview : view.subviews()) {
    Rect frame = subview->frame();
    // In bounds running from 0 to 100, a frame at x 10 with width 30 moves to 100 - 10 - 30 = 60.
    frame.origin.x = maxX - frame.origin.x - frame.size.width;
    subview->setFrame(frame);
    VELAlignTextRightForRTL(*subview);
  }
}

void vel_flipViewForRTL(View& view) {
  if (!vel_shouldRelayoutSubviewsForRTL(view)) return;
  view.setTransform(AffineTransform::scale(-1, 1));
}

void VELAlignTextRightForRTL(View& view) {
  alignRightWhenLeft<Label>(view) || alignRightWhenLeft<TextField>(view) ||
      alignRightWhenLeft<TextView>(view);
}
