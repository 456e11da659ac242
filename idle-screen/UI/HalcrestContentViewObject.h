/*
 * A card model that wraps one device and adds a disabled flag, and tells table and collection code
 * which cell and view classes to use.
 */
#pragma once

#include <memory>

#include "idle-screen/HalcrestPlixDevice.h"
#include "loom/LMCellObjectProtocol.h"
#include "loom/LMCollectionViewCellObjectProtocol.h"
#include "loom/LMObject.h"
#include "ui-toolkit/content-views/VELContentViewObject.h"

// The content card of a device whose idle screen reports content: its picture, name, topic,
// title and attributions.
class HalcrestContentViewObject : public LMObject,
                                  public LMCellObjectProtocol,
                                  public LMCollectionViewCellObjectProtocol,
                                  public VELContentViewObject {
 public:
  // The device is shared and has no setter, so a card stays with the same device for life; nothing
  // of the device's content is copied here.
  explicit HalcrestContentViewObject(std::shared_ptr<HalcrestPlixDevice> device)
      : device_(std::move(device)) {}

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
  const platform::TableViewCellClass* cellClass() const override { return defaultTableCellClass(); }
  const platform::CollectionViewCellClass* collectionViewCellClass() const override {
    return defaultCardCollectionCellClass();
  }

  const std::shared_ptr<HalcrestPlixDevice>& device() const { return device_; }
  bool disabled() const { return disabled_; }
  // Just stores the flag. A view already showing the card is not told, so refreshing it is up to
  // the caller.
  void setDisabled(bool disabled) { disabled_ = disabled; }

 private:
  std::shared_ptr<HalcrestPlixDevice> device_;
  bool disabled_ = false;
};
