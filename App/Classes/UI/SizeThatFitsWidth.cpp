/*
 * Measures views for a given width, and text views for the narrowest width that holds their text
 * on one line, up to a limit.
 */
#include "App/Classes/UI/SizeThatFitsWidth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/StringDrawing.h"
#include "platform/ui/TextView.h"

namespace {

// What a text view adds to its text's width on the two sides.
constexpr float kTextViewHorizontalPadding = 16;

}  // namespace

platform::Size plx_sizeThatFitsWidth(const platform::View& view, float width) {
  return view.sizeThatFits({width, std::numeric_limits<float>::max()});
}

platform::Size plx_sizeThatFitsMaxWidth(const platform::TextView& textView, float maxWidth) {
  const float textWidth = platform::sizeWithFont(textView.text(), textView.font()).width;
  // A text 100.3 wide gives 101 + 16 = 117. With a maxWidth of 90 the view is measured at 90 and
  // the text wraps.
  const float width = std::min(std::ceil(textWidth) + kTextViewHorizontalPadding, maxWidth);
  return plx_sizeThatFitsWidth(textView, width);
}
