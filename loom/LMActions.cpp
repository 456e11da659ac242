/*
 * Keeps row actions for single model objects and for whole classes, and runs them against a weakly
 * held responder. The attach calls fill a record made on first use; a lookup takes the object's
 * own record first and falls back on its class chain. The perform calls run the block of the
 * record, then its selector. Class lookups cache their answer, null included, in the map the
 * attach calls write, so class actions belong in place before rows of that class are looked up.
 */
#include "loom/LMActions.h"

#include "platform/core/Assert.h"

LMActions::LMActions(std::weak_ptr<platform::Responder> target) : target_(std::move(target)) {}

LMObjectActions& LMActions::actionForObject(const LMObjectPtr& object) {
  PLATFORM_ASSERT(object != nullptr, "actions need an object");
  if (auto found = findObjectAction(*object)) return *found;
  auto actions = std::make_shared<LMObjectActions>();
  // Equal hashes do not prove equal objects, so a bucket holds a list. The pair also keeps the
  // object alive as long as its actions.
  objectToAction_[object->hash()].emplace_back(object, actions);
  return *actions;
}

LMObjectActions& LMActions::actionForClass(const LMClass& cls) {
  auto& slot = classToAction_[&cls];
  // The slot may exist and hold a null that objectFromKeyClass cached for a class without actions;
  // it is filled here all the same.
  if (!slot) slot = std::make_shared<LMObjectActions>();
  return *slot;
}

std::shared_ptr<LMObjectActions> LMActions::findObjectAction(const LMObject& object) const {
  const auto bucket = objectToAction_.find(object.hash());
  if (bucket == objectToAction_.end()) return nullptr;
  for (const auto& [attached, actions] : bucket->second) {
    if (LMObjectsEqual(attached.get(), &object)) return actions;
  }
  return nullptr;
}

void LMActions::attachToClassTapBlock(const LMClass& cls, LMObjectActions::TapBlock block) {
  actionForClass(cls).tapAction = std::move(block);
}
void LMActions::attachToClassDetailBlock(const LMClass& cls, LMObjectActions::Block block) {
  actionForClass(cls).detailAction = std::move(block);
}
void LMActions::attachToClassNavigationBlock(const LMClass& cls, LMObjectActions::Block block) {
  actionForClass(cls).navigateAction = std::move(block);
}
void LMActions::attachToClassTapSelector(const LMClass& cls, LMObjectActions::Selector selector) {
  actionForClass(cls).tapSelector = std::move(selector);
}
void LMActions::attachToClassDetailSelector(const LMClass& cls,
                                            LMObjectActions::Selector selector) {
  actionForClass(cls).detailSelector = std::move(selector);
}
void LMActions::attachToClassNavigationSelector(const LMClass& cls,
                                                LMObjectActions::Selector selector) {
  actionForClass(cls).navigateSelector = std::move(selector);
}

bool LMActions::isObjectActionable(const LMObjectPtr& object) {
  if (!object) return false;
  if (findObjectAction(*object)) return true;
  return objectFromKeyClass(object->objectClass(), classToAction_) != nullptr;
}

std::shared_ptr<LMObjectActions> LMActions::actionForObjectOrClassOfObject(
    const LMObjectPtr& object) {
  if (!object) return nullptr;
  // An own record hides the class's as a whole: an object with just a tap block gets no detail
  // action from its class.
  if (auto own = findObjectAction(*object)) return own;
  return objectFromKeyClass(object->objectClass(), classToAction_);
}

std::optional<bool> LMActions::send(const LMObjectActions::Selector& selector,
                                    const LMObjectPtr& object,
                                    platform::IndexPath indexPath) const {
  const auto receiver = target();
  // Nullopt is kept apart from an answer of false, since performTap leaves its flag alone on
  // nullopt.
  if (!selector || !receiver || !selector.isAnsweredBy(*receiver)) return std::nullopt;
  return selector.send(*receiver, object, indexPath);
}

bool LMActions::performTap(const LMObjectActions& actions, const LMObjectPtr& object,
                           platform::IndexPath indexPath) const {
  bool deselect = false;
  if (actions.tapAction) deselect = actions.tapAction(object, target(), indexPath);
  // The selector's answer, when there is one, overrides the block's: true from the block and false
  // from the selector gives false.
  if (const auto answer = send(actions.tapSelector, object, indexPath)) deselect = *answer;
  return deselect;
}

void LMActions::performDetail(const LMObjectActions& actions, const LMObjectPtr& object,
                              platform::IndexPath indexPath) const {
  if (actions.detailAction) actions.detailAction(object, target(), indexPath);
  send(actions.detailSelector, object, indexPath);
}

void LMActions::performNavigation(const LMObjectActions& actions, const LMObjectPtr& object,
                                  platform::IndexPath indexPath) const {
  if (actions.navigateAction) actions.navigateAction(object, target(), indexPath);
  send(actions.navigateSelector, object, indexPath);
}
