#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Observable.h"
#include "platform/ui/Responder.h"

namespace platform {

class View;

enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };

enum class BarButtonSystemItem {
  Done = 0,
  Cancel = 1,
  Edit = 2,
  Save = 3,
  Add = 4,
  FlexibleSpace = 5,
  FixedSpace = 6,
  Compose = 7,
  Reply = 8,
  Action = 9,
  Organize = 10,
  Bookmarks = 11,
  Search = 12,
  Refresh = 13,
  Stop = 14,
  Camera = 15,
  Trash = 16,
  Play = 17,
  Pause = 18,
  Rewind = 19,
  FastForward = 20,
};

// What a bar shows for one button: data only, observed by whatever draws the bar. Tapping it
// sends the action to the target (the first responder when the target is null). Its
// accessibility properties are for the view the bar makes of it.
class BarButtonItem : public AccessibilityElement {
 public:
  BarButtonItem() = default;
  BarButtonItem(std::string title, BarButtonItemStyle style);
  BarButtonItem(std::shared_ptr<const Image> image, BarButtonItemStyle style);
  explicit BarButtonItem(BarButtonSystemItem systemItem);
  explicit BarButtonItem(std::shared_ptr<View> customView);
  BarButtonItem(const BarButtonItem&) = delete;
  BarButtonItem& operator=(const BarButtonItem&) = delete;
  ~BarButtonItem() override = default;

  Observable<std::optional<std::string>> title;
  Observable<std::shared_ptr<const Image>> image;
  Observable<BarButtonItemStyle> style{BarButtonItemStyle::Plain};
  Observable<bool> enabled{true};
  Observable<float> width{0};
  Observable<std::shared_ptr<View>> customView;
  Observable<std::int32_t> tag{0};

  std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }

  void setTarget(const std::shared_ptr<Responder>& target, std::string action);
  const std::string& action() const { return action_; }
  // What a bar calls when the item is tapped; false when nothing took the action or the item
  // is disabled.
  bool sendAction(Responder* sender = nullptr) const;

 private:
  std::optional<BarButtonSystemItem> systemItem_;
  std::weak_ptr<Responder> target_;
  bool toFirstResponder_ = true;
  std::string action_;
};

}  // namespace platform
