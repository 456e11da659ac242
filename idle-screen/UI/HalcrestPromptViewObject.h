#pragma once

#include <memory>
#include <optional>
#include <string>

#include "loom/LMCellObjectProtocol.h"
#include "loom/LMCollectionViewCellObjectProtocol.h"
#include "loom/LMObject.h"
#include "platform/ui/Responder.h"
#include "ui-toolkit/content-views/VELContentViewObject.h"

// The prompt card's texts, its two buttons' targets and named actions, and whether it shows the
// welcome picture; its owner decides what each card says.
class HalcrestPromptViewObject : public LMObject,
                                 public LMCellObjectProtocol,
                                 public LMCollectionViewCellObjectProtocol,
                                 public VELContentViewObject {
 public:
  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
  const platform::TableViewCellClass* cellClass() const override { return defaultTableCellClass(); }
  const platform::CollectionViewCellClass* collectionViewCellClass() const override {
    return defaultCardCollectionCellClass();
  }

  std::optional<std::string> titleText;
  std::optional<std::string> detailText;
  std::optional<std::string> buttonText;
  std::string buttonAction;
  std::weak_ptr<platform::Responder> buttonTarget;
  // None hides the cancel button.
  std::optional<std::string> cancelText;
  std::string cancelAction;
  std::weak_ptr<platform::Responder> cancelTarget;
  bool showWelcomeImage = false;
};
