/*
 * Pools views by key and hands them out again. recycleView and dequeueReusableViewWithIdentifier
 * meet in one map, and a memory warning empties it.
 */
#include "loom/LMViewRecycler.h"

#include "loom/LMRecyclable.h"
#include "platform/core/ApplicationLifecycle.h"

using namespace platform;

std::shared_ptr<LMViewRecycler> LMViewRecycler::create(NotificationCenter* center) {
  auto recycler = std::make_shared<LMViewRecycler>(PassKey{});
  auto& observed = center ? *center : NotificationCenter::defaultCenter();
  recycler->memoryWarningToken_ =
      observed.addObserver(kApplicationDidReceiveMemoryWarningNotification,
                           [weak = std::weak_ptr(recycler)](const Notification&) {
                             if (const auto self = weak.lock()) self->reduceMemoryUsage();
                           });
  return recycler;
}

std::shared_ptr<View> LMViewRecycler::dequeueReusableViewWithIdentifier(
    const std::string& identifier) {
  const auto found = views_.find(identifier);
  if (found == views_.end() || found->second.empty()) return nullptr;
  // The view is moved out before it is prepared, so the pool no longer holds it and cannot hand it
  // out twice from one recycling.
  auto view = std::move(found->second.back());
  found->second.pop_back();
  if (auto* recyclable = dynamic_cast<LMRecyclable*>(view.get())) recyclable->prepareForReuse();
  return view;
}

void LMViewRecycler::recycleView(const std::shared_ptr<View>& view) {
  if (!view) return;
  std::optional<std::string> identifier;
  if (const auto* recyclable = dynamic_cast<const LMRecyclable*>(view.get())) {
    identifier = recyclable->reuseIdentifier();
  }
  // A view stored under its class name is found again only by asking for that name.
  const std::string key = identifier ? *identifier : std::string(view->metadata().name());
  views_[key].push_back(view);
}

void LMViewRecycler::removeAllViews() {
  views_.clear();
}
