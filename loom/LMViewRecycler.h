#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/NotificationToken.h"
#include "platform/ui/View.h"

// Keeps views for reuse by identifier, last in first out. Views that answer no reuse
// identifier (LMRecyclable) are kept under their class name. Every memory warning drops all
// of them. Main thread only.
class LMViewRecycler : public std::enable_shared_from_this<LMViewRecycler> {
  struct PassKey {};

 public:
  using ViewsByIdentifier = std::map<std::string, std::vector<std::shared_ptr<platform::View>>>;

  // Observes memory warnings on the centre (the default one when null).
  static std::shared_ptr<LMViewRecycler> create(platform::NotificationCenter* center = nullptr);
  explicit LMViewRecycler(PassKey) {}

  // The most recently recycled view of the identifier, prepared for reuse; null when none.
  std::shared_ptr<platform::View> dequeueReusableViewWithIdentifier(const std::string& identifier);
  void recycleView(const std::shared_ptr<platform::View>& view);
  void removeAllViews();
  void reduceMemoryUsage() { removeAllViews(); }

  const ViewsByIdentifier& reuseIdentifiersToRecycledViews() const { return views_; }

 private:
  ViewsByIdentifier views_;
  platform::NotificationToken memoryWarningToken_;
};
