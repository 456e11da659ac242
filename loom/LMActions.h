#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "loom/LMClass.h"
#include "loom/LMObject.h"
#include "loom/LMObjectActions.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Responder.h"

// Maps model objects, or whole classes of them, to the actions of their rows. Actions attached
// to a class serve its subclasses too. The attach calls answer the object so that they can wrap
// an object being added to a model. Main thread only.
class LMActions {
 public:
  explicit LMActions(std::weak_ptr<platform::Responder> target = {});
  virtual ~LMActions() = default;

  std::shared_ptr<platform::Responder> target() const { return target_.lock(); }

  template <class T>
  std::shared_ptr<T> attachToObjectTapBlock(std::shared_ptr<T> object,
                                            LMObjectActions::TapBlock block) {
    actionForObject(object).tapAction = std::move(block);
    return object;
  }
  template <class T>
  std::shared_ptr<T> attachToObjectDetailBlock(std::shared_ptr<T> object,
                                               LMObjectActions::Block block) {
    actionForObject(object).detailAction = std::move(block);
    return object;
  }
  template <class T>
  std::shared_ptr<T> attachToObjectNavigationBlock(std::shared_ptr<T> object,
                                                   LMObjectActions::Block block) {
    actionForObject(object).navigateAction = std::move(block);
    return object;
  }
  template <class T>
  std::shared_ptr<T> attachToObjectTapSelector(std::shared_ptr<T> object,
                                               LMObjectActions::Selector selector) {
    actionForObject(object).tapSelector = std::move(selector);
    return object;
  }
  template <class T>
  std::shared_ptr<T> attachToObjectDetailSelector(std::shared_ptr<T> object,
                                                  LMObjectActions::Selector selector) {
    actionForObject(object).detailSelector = std::move(selector);
    return object;
  }
  template <class T>
  std::shared_ptr<T> attachToObjectNavigationSelector(std::shared_ptr<T> object,
                                                      LMObjectActions::Selector selector) {
    actionForObject(object).navigateSelector = std::move(selector);
    return object;
  }

  void attachToClassTapBlock(const LMClass& cls, LMObjectActions::TapBlock block);
  void attachToClassDetailBlock(const LMClass& cls, LMObjectActions::Block block);
  void attachToClassNavigationBlock(const LMClass& cls, LMObjectActions::Block block);
  void attachToClassTapSelector(const LMClass& cls, LMObjectActions::Selector selector);
  void attachToClassDetailSelector(const LMClass& cls, LMObjectActions::Selector selector);
  void attachToClassNavigationSelector(const LMClass& cls, LMObjectActions::Selector selector);

  // Attached itself (or an equal object), or of a class with actions.
  bool isObjectActionable(const LMObjectPtr& object);
  // The object's own actions, else its class's; null when neither has any.
  std::shared_ptr<LMObjectActions> actionForObjectOrClassOfObject(const LMObjectPtr& object);

  // The value of the key class in the map, else that of its nearest superclass with a value,
  // which is then cached under the key class; a class without one is cached as null ("none")
  // and answers null.
  template <class Value>
  static Value objectFromKeyClass(const LMClass& keyClass, std::map<const LMClass*, Value>& map) {
    if (const auto found = map.find(&keyClass); found != map.end()) return found->second;
    Value value{};
    for (const LMClass* cls = keyClass.superclass(); cls != nullptr && !value;
         cls = cls->superclass()) {
      if (const auto found = map.find(cls); found != map.end()) value = found->second;
    }
    map[&keyClass] = value;
    return value;
  }

 protected:
  // Runs the tap actions; answers whether the row should be deselected.
  bool performTap(const LMObjectActions& actions, const LMObjectPtr& object,
                  platform::IndexPath indexPath) const;
  void performDetail(const LMObjectActions& actions, const LMObjectPtr& object,
                     platform::IndexPath indexPath) const;
  void performNavigation(const LMObjectActions& actions, const LMObjectPtr& object,
                         platform::IndexPath indexPath) const;

 private:
  LMObjectActions& actionForObject(const LMObjectPtr& object);
  LMObjectActions& actionForClass(const LMClass& cls);
  std::shared_ptr<LMObjectActions> findObjectAction(const LMObject& object) const;
  // Sends the selector when the target answers it; its flag, if it gives one.
  std::optional<bool> send(const LMObjectActions::Selector& selector, const LMObjectPtr& object,
                           platform::IndexPath indexPath) const;

  std::weak_ptr<platform::Responder> target_;
  // Attached objects by hash; equal objects share an entry.
  std::unordered_map<std::size_t,
                     std::vector<std::pair<LMObjectPtr, std::shared_ptr<LMObjectActions>>>>
      objectToAction_;
  std::map<const LMClass*, std::shared_ptr<LMObjectActions>> classToAction_;
};
