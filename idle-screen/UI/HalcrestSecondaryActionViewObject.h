/*
 * Ties one secondary action message to the device it acts on, and exposes both to the row's view
 * through read-only accessors.
 */
#pragma once

#include <memory>

#include "halcrest_ruvo_service_root.pb.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// One row below a content card: a secondary action of the device's content, in accent blue.
class HalcrestSecondaryActionViewObject : public VELTextContentViewObject {
 public:
  // The row keeps its own copy of the action message but shares ownership of the device.
  HalcrestSecondaryActionViewObject(halcrest::SecondaryAction action,
                                    std::shared_ptr<HalcrestPlixDevice> device);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;

  const halcrest::SecondaryAction& action() const { return action_; }
  const std::shared_ptr<HalcrestPlixDevice>& device() const { return device_; }
  bool disabled() const { return disabled_; }
  // Stores the flag and nothing more; a view already showing the row is not told.
  void setDisabled(bool disabled) { disabled_ = disabled; }

 private:
  halcrest::SecondaryAction action_;
  std::shared_ptr<HalcrestPlixDevice> device_;
  bool disabled_ = false;
};
