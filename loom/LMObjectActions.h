#pragma once

#include <functional>
#include <memory>

#include "loom/LMObject.h"
#include "loom/LMSelector.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Responder.h"

// What happens when the user taps a row or item showing an object: blocks get the object, the
// actions' target (null once it is gone) and the index path; selectors are sent to the target
// with the object and the index path (as many as the method takes).
struct LMObjectActions {
  // Answers whether the row should be deselected.
  using TapBlock = std::function<bool(
      const LMObjectPtr&, const std::shared_ptr<platform::Responder>&, platform::IndexPath)>;
  using Block = std::function<void(const LMObjectPtr&, const std::shared_ptr<platform::Responder>&,
                                   platform::IndexPath)>;
  using Selector = LMSelector<const LMObjectPtr&, platform::IndexPath>;

  TapBlock tapAction;
  Block detailAction;
  Block navigateAction;
  Selector tapSelector;
  Selector detailSelector;
  Selector navigateSelector;
};
