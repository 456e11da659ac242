/*
 * Builds the row object for a text card and resolves the values it shares with its view class. The
 * objectWithTitle overloads all end in the one that calls the constructor, where the colours get
 * their starting values. Fonts, line counts and padding start unset and are left to the view
 * class, which padding() finds through the virtual contentViewClass.
 */
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

#include <cstdio>
#include <utility>

#include "ui-toolkit/common/VELIndentedDescription.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELTextContentView.h"

using platform::Image;

VELTextContentViewObject::VELTextContentViewObject(std::optional<std::string> title,
                                                   std::optional<std::string> subtitle,
                                                   std::shared_ptr<const Image> image,
                                                   std::uint64_t accessibilityTraits)
    : LMSubtitleCellObject(std::move(title), std::move(subtitle), std::move(image)),
      traits_(accessibilityTraits) {
  // Not the base's text cell: content views live in the table library's card cells.
  setCellClass(nullptr);
  // Both colours start with a value, so a view filled from a new object sets its labels' colours
  // and does not keep those of an earlier row.
  const auto resources = VELResources::sharedInstance();
  textColor_ = resources->darkTextColor();
  detailTextColor_ = resources->lightTextColor();
}

std::shared_ptr<VELTextContentViewObject> VELTextContentViewObject::objectWithTitle(
    std::optional<std::string> title, std::uint64_t accessibilityTraits) {
  // Naming all four arguments selects the full overload, so this does not call itself.
  return objectWithTitle(std::move(title), std::nullopt, nullptr, accessibilityTraits);
}

std::shared_ptr<VELTextContentViewObject> VELTextContentViewObject::objectWithTitle(
    std::optional<std::string> title, std::shared_ptr<const Image> image,
    std::uint64_t accessibilityTraits) {
  return objectWithTitle(std::move(title), std::nullopt, std::move(image), accessibilityTraits);
}

std::shared_ptr<VELTextContentViewObject> VELTextContentViewObject::objectWithTitle(
    std::optional<std::string> title, std::optional<std::string> subtitle,
    std::uint64_t accessibilityTraits) {
  return objectWithTitle(std::move(title), std::move(subtitle), nullptr, accessibilityTraits);
}

std::shared_ptr<VELTextContentViewObject> VELTextContentViewObject::objectWithTitle(
    std::optional<std::string> title, std::optional<std::string> subtitle,
    std::shared_ptr<const Image> image, std::uint64_t accessibilityTraits) {
  return std::make_shared<VELTextContentViewObject>(std::move(title), std::move(subtitle),
                                                    std::move(image), accessibilityTraits);
}

const LMClass& VELTextContentViewObject::classObject() {
  // The link to the parent's class object records the inheritance; a subclass passes this one as
  // its parent in turn.
  static const LMClass cls("VELTextContentViewObject", &LMSubtitleCellObject::classObject());
  return cls;
}

const VELContentViewClass& VELTextContentViewObject::contentViewClass() const {
  return VELTextContentViewClass::shared();
}

platform::EdgeInsets VELTextContentViewObject::padding() const {
  if (padding_) return *padding_;
  // The virtual call finds a subclass's own view class, so its padding applies without being set
  // on each object. A view class that is not a text class gives zero insets.
  const auto* textClass = dynamic_cast<const VELTextContentViewClass*>(&contentViewClass());
  return textClass ? textClass->padding() : platform::EdgeInsets{};
}

std::string VELTextContentViewObject::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  // A missing text prints as (null), which keeps it apart from an empty one, shown as two quotes
  // with nothing between.
  const auto line = [](const char* name, const std::optional<std::string>& value) {
    return std::string("  ") + name + ": \"" +
           (value ? VELIndentedDescription(*value) : std::string("(null)")) + "\",\n";
  };
  return "<" + objectClass().name() + ": " + address + "> {\n" + line("title", title()) +
         line("subtitle", subtitle()) + "}";
}
