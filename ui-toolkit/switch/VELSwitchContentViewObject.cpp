/*
 * Builds the model of a switch row and ties it to the view class that shows it. The public
 * factories come down to make(), which sets title, detail, state and element id; each long form
 * then adds either a delegate or a block. The short forms pass no detail text on to the long ones.
 */
#include "ui-toolkit/switch/VELSwitchContentViewObject.h"

#include <utility>

#include "ui-toolkit/switch/VELSwitchContentView.h"

namespace {

std::shared_ptr<VELSwitchContentViewObject> make(std::optional<std::string> text,
                                                 std::optional<std::string> detailText, bool on,
                                                 std::int32_t elementID) {
  // No image is passed, so an object from the factories starts with a null one.
  auto object =
      std::make_shared<VELSwitchContentViewObject>(std::move(text), std::move(detailText));
  object->setOn(on);
  object->setElementID(elementID);
  return object;
}

}  // namespace

VELSwitchContentViewObject::VELSwitchContentViewObject(std::optional<std::string> title,
                                                       std::optional<std::string> subtitle,
                                                       std::shared_ptr<const platform::Image> image)
    : VELTextContentViewObject(std::move(title), std::move(subtitle), std::move(image)) {
  setShouldLayoutForRTL(false);
}

std::shared_ptr<VELSwitchContentViewObject> VELSwitchContentViewObject::switchObjectWithText(
    std::optional<std::string> text, bool on, std::int32_t elementID,
    std::weak_ptr<VELSwitchContentViewDelegate> delegate) {
  // The nullopt selects the overload with a detail text, since it cannot convert to the bool of
  // the short one; the type of the last argument then decides between delegate and block.
  return switchObjectWithText(std::move(text), std::nullopt, on, elementID, std::move(delegate));
}

std::shared_ptr<VELSwitchContentViewObject> VELSwitchContentViewObject::switchObjectWithText(
    std::optional<std::string> text, std::optional<std::string> detailText, bool on,
    std::int32_t elementID, std::weak_ptr<VELSwitchContentViewDelegate> delegate) {
  auto object = make(std::move(text), std::move(detailText), on, elementID);
  // Held weakly: the caller must keep the delegate alive for it to hear of changes.
  object->setDelegate(std::move(delegate));
  return object;
}

std::shared_ptr<VELSwitchContentViewObject> VELSwitchContentViewObject::switchObjectWithText(
    std::optional<std::string> text, bool on, std::int32_t elementID, SwitchBlock switchBlock) {
  return switchObjectWithText(std::move(text), std::nullopt, on, elementID, std::move(switchBlock));
}

std::shared_ptr<VELSwitchContentViewObject> VELSwitchContentViewObject::switchObjectWithText(
    std::optional<std::string> text, std::optional<std::string> detailText, bool on,
    std::int32_t elementID, SwitchBlock switchBlock) {
  auto object = make(std::move(text), std::move(detailText), on, elementID);
  object->setSwitchBlock(std::move(switchBlock));
  return object;
}

const LMClass& VELSwitchContentViewObject::classObject() {
  // Built once, on the first call, and linked to the parent's class object.
  static const LMClass cls("VELSwitchContentViewObject", &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELSwitchContentViewObject::contentViewClass() const {
  return VELSwitchContentViewClass::shared();
}

void VELSwitchContentViewObject::setEnabled(bool enabled) {
  VELTextContentViewObject::setEnabled(enabled);
  // Overwrites whatever setSwitchEnabled() stored: after setSwitchEnabled(false), setEnabled(true)
  // turns the switch on for touches again. To have an enabled row with a disabled switch, call
  // setSwitchEnabled() last. The view's switch picks the value up in updateViewWithObject().
  switchEnabled_ = enabled;
}
