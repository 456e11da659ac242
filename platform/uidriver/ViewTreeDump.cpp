/*
 * Writes a view tree as indented text, one line per view. The recursion in appendTree sets the
 * indentation and visits subviews in order, while lineOf builds a line from the class name, the
 * frame and whichever optional properties apply. Each optional piece brings its own leading space,
 * so pieces can be left out without upsetting the rest.
 */
#include "platform/uidriver/ViewTreeDump.h"

#include <cstdio>

#include "platform/ui/Control.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/WebView.h"
#include "platform/uidriver/ViewFinder.h"

namespace platform {
namespace {

std::string number(float value) {
  char text[32];
  // %g drops trailing zeros and keeps six significant digits: 20.0 prints as 20 and 0.5 as 0.5.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // Written as a backslash and an n, so that text with several lines still takes one line of the
    // dump.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string controlProperties(const Control& control) {
  std::string out;
  if (!control.isEnabled()) out += " disabled";
  if (control.isSelected()) out += " selected";
  if (control.isHighlighted()) out += " highlighted";
  if (const auto* toggle = dynamic_cast<const Switch*>(&control))
    out += toggle->isOn() ? " on" : " off";
  if (const auto* slider = dynamic_cast<const Slider*>(&control))
    out += " value=" + number(slider->value());
  return out;
}

std::string contentProperties(const View& view) {
  std::string out;
  if (const auto text = ViewFinder::textOf(view)) {
    // Asked by class name, so subclasses of Button are labelled as titles too.
    const bool isButton = ViewFinder::ofClass("Button")(view);
    out += (isButton ? " title=" : " text=") + quoted(*text);
  }
  if (const auto* control = dynamic_cast<const Control*>(&view)) out += controlProperties(*control);
  if (const auto* web = dynamic_cast<const WebView*>(&view)) {
    if (const auto request = web->request())
      out += " url=" + quoted(request->url().absoluteString());
  }
  return out;
}

void appendTree(const View& view, int depth, std::string& out) {
  // Two spaces a level: a label in a button in the root window has depth 2 and starts after four
  // spaces.
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += ViewTreeDump::lineOf(view);
  out += '\n';
  for (const auto& subview : view.subviews()) appendTree(*subview, depth + 1, out);
}

}  // namespace

std::string ViewTreeDump::lineOf(const View& view) {
  const Rect frame = view.frame();
  std::string line(view.metadata().name());
  line += " (" + number(frame.minX()) + " " + number(frame.minY()) + "; " + number(frame.width()) +
          " " + number(frame.height()) + ")";
  if (const auto& identifier = view.accessibilityIdentifier()) line += " id=" + quoted(*identifier);
  // Zero is taken as no tag and left out.
  if (view.tag() != 0) line += " tag=" + std::to_string(view.tag());
  if (view.isHidden()) line += " hidden";
  if (view.alpha() < 1) line += " alpha=" + number(view.alpha());
  return line + contentProperties(view);
}

std::string ViewTreeDump::of(const View& root) {
  std::string out;
  appendTree(root, 0, out);
  return out;
}

}  // namespace platform
