#pragma once

#include <memory>

#include "platform/ui/ImageView.h"

// The toolkit's disclosure chevron, shown as a cell's accessory view.
class VELDisclosureAccessoryView : public platform::ImageView {
 public:
  using ImageView::ImageView;
  static std::shared_ptr<VELDisclosureAccessoryView> accessoryView();
};
