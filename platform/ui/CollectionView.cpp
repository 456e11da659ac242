/*
 * Shows a data source's sections and items as views placed by a layout object, holding views for
 * the elements the layout reports within the current bounds. Counts are asked once and cached; a
 * layout pass prepares the layout with them, and tile then brings shown_ in line with the wanted
 * elements, drawing on the reuse queues for the views. Batch updates compare the cached counts
 * with fresh ones and animate from the old elements to the new. Touches become a highlight and
 * then a selection, with the delegate consulted on the way.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <utility>

#include "internal/CollectionViewUpdate.h"
#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"

namespace platform {

const CollectionViewClass& CollectionViewClass::shared() {
  static const CollectionViewClass metadata;
  return metadata;
}

CollectionView::CollectionView(std::shared_ptr<CollectionViewLayout> layout)
    : layout_(std::move(layout)) {
  // The rest of the class uses layout_ without a null check, so both this constructor and
  // setCollectionViewLayout insist on one.
  PLATFORM_ASSERT(layout_, "a collection view needs a layout");
}

CollectionView::~CollectionView() = default;

void CollectionView::setUp(const Rect& frame) {
  ScrollView::setUp(frame);
  // The layout is attached here rather than in the constructor because shared_from_this needs a
  // shared pointer that already owns the object.
  layout_->setCollectionView(std::static_pointer_cast<CollectionView>(shared_from_this()));
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(layout, "a collection view needs a layout");
  if (layout == layout_) return;
  // The old layout is detached before the new one is attached. Shown views stay in place; the next
  // layout pass compares them with the new layout's attributes and moves, drops or adds views as
  // needed.
  layout_->setCollectionView({});
  layout_ = std::move(layout);
  layout_->setCollectionView(std::static_pointer_cast<CollectionView>(shared_from_this()));
  setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  PLATFORM_ASSERT_MAIN_THREAD();
  dataSource_ = std::move(dataSource);
  // Counts and views from the former source mean nothing to the new one. As reloadData asserts
  // that no batch is open, the source cannot be changed inside batch updates.
  reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  PLATFORM_ASSERT_MAIN_THREAD();
  delegate_ = std::move(delegate);
  ScrollView::setDelegate(delegate_.lock());
  // A flow layout's sizes come from the delegate.
  layout_->invalidateLayout();
}

// Reuse.

void CollectionView::registerClass(const CollectionViewCellClass& cellClass,
                                   std::string identifier) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // An empty kind marks a cell, in reuse keys as well as element keys. Views queued under the same
  // key are dropped, since they may be of the class registered before. The registry keeps a bare
  // pointer, so the class object must outlive its registration.
  ReuseKey key{{}, std::move(identifier)};
  reuseQueues_.erase(key);
  registry_[std::move(key)] = &cellClass;
}

void CollectionView::registerClass(const CollectionReusableViewClass& viewClass,
                                   std::string_view kind, std::string identifier) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // An empty kind would collide with the keys of cells.
  PLATFORM_ASSERT(!kind.empty(), "a supplementary view needs a kind");
  ReuseKey key{std::string(kind), std::move(identifier)};
  reuseQueues_.erase(key);
  registry_[std::move(key)] = &viewClass;
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    std::string_view identifier, const IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<CollectionViewCell>(
      dequeue({{}, std::string(identifier)}, indexPath));
  PLATFORM_ASSERT(cell, "the class registered for a cell makes no cell");
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    std::string_view kind, std::string_view identifier, const IndexPath& indexPath) {
  PLATFORM_ASSERT(!kind.empty(), "a supplementary view needs a kind");
  return dequeue({std::string(kind), std::string(identifier)}, indexPath);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeue(const ReuseKey& key,
                                                                const IndexPath& indexPath) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto registered = registry_.find(key);
  PLATFORM_ASSERT(registered != registry_.end(),
                  "no class is registered for the reuse identifier " + key.identifier);
  std::shared_ptr<CollectionReusableView> view;
  auto& queue = reuseQueues_[key];
  if (!queue.empty()) {
    // The view queued last is taken first. prepareForReuse is called for recycled views and not
    // for new ones.
    view = std::move(queue.back());
    queue.pop_back();
    view->prepareForReuse();
  } else {
    view = registered->second->makeView({});
    // The identifier is what later lets enqueue find the queue this view belongs to.
    view->setReuseIdentifier(key.identifier);
  }
  // The layout must be prepared before it can be asked for attributes. Applying them here gives
  // the view its size and place before the data source fills it in; an element the layout does not
  // know is returned unplaced.
  prepareLayout();
  if (const auto attributes = attributesFor({key.kind, indexPath})) apply(*view, *attributes);
  return view;
}

void CollectionView::enqueue(const std::string& kind,
                             const std::shared_ptr<CollectionReusableView>& view) {
  view->removeFromSuperview();
  // A view without an identifier belongs to no queue, so it is taken off the screen and not kept
  // for reuse.
  if (view->reuseIdentifier().empty()) return;
  reuseQueues_[{kind, view->reuseIdentifier()}].push_back(view);
}

void CollectionView::dropAllViews() {
  for (const auto& [key, shown] : shown_) enqueue(key.kind, shown.view);
  shown_.clear();
}

// Counts.

std::vector<std::int32_t> CollectionView::askCounts() {
  const auto source = dataSource();
  if (!source) return {};
  // Without a data source there are no sections, whereas a source that gives no section count has
  // one. Such a source with 5 items yields {5}.
  const std::int32_t sections = source->numberOfSections(*this).value_or(1);
  PLATFORM_ASSERT(sections >= 0, "a negative number of sections");
  std::vector<std::int32_t> result(static_cast<std::size_t>(sections));
  for (std::int32_t section = 0; section < sections; ++section) {
    result[static_cast<std::size_t>(section)] = source->numberOfItemsInSection(*this, section);
    PLATFORM_ASSERT(result[static_cast<std::size_t>(section)] >= 0, "a negative number of items");
  }
  return result;
}

const std::vector<std::int32_t>& CollectionView::counts() {
  // The cached counts stay until reloadData clears them or applyUpdate replaces them. They are
  // also the "before" side of a batch update, so they must not be refreshed in between.
  if (!counts_) counts_ = askCounts();
  return *counts_;
}

std::int32_t CollectionView::numberOfSections() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return static_cast<std::int32_t>(counts().size());
}

std::int32_t CollectionView::numberOfItemsInSection(std::int32_t section) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(section >= 0 && section < numberOfSections(), "no such section");
  return counts()[static_cast<std::size_t>(section)];
}

bool CollectionView::isValid(const IndexPath& indexPath) {
  // The section is checked first because numberOfItemsInSection asserts on a section that does not
  // exist.
  return indexPath.section >= 0 && indexPath.section < numberOfSections() &&
         indexPath.item() >= 0 && indexPath.item() < numberOfItemsInSection(indexPath.section);
}

void CollectionView::reloadData() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // An open batch describes changes against the cached counts, which are thrown away here.
  PLATFORM_ASSERT(updateDepth_ == 0, "reloadData inside batch updates");
  counts_.reset();
  // The selection is cleared without telling the delegate.
  selected_.clear();
  highlighted_.reset();
  dropAllViews();
  layout_->invalidateLayout();
  setNeedsLayout();
}

// Layout.

void CollectionView::prepareLayout() {
  // The counts are fetched before the layout prepares itself. The content size is set again just
  // when the layout really recomputed, so calling this repeatedly is cheap.
  counts();
  if (layout_->prepareIfNeeded()) setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  const Rect visible = bounds();
  // Scrolling moves the origin of the bounds and leaves their size alone, so the layout is asked
  // about invalidation on a change of size and not on each scroll step.
  if (visible.size != laidOutSize_) {
    laidOutSize_ = visible.size;
    if (layout_->shouldInvalidateLayoutForBoundsChange(visible)) layout_->invalidateLayout();
  }
  prepareLayout();
  tile();
}

CollectionView::ElementKey CollectionView::keyFor(
    const CollectionViewLayoutAttributes& attributes) {
  return {attributes.representedElementKind(), attributes.indexPath()};
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::attributesFor(
    const ElementKey& key) const {
  return key.kind.empty()
             ? layout_->layoutAttributesForItemAtIndexPath(key.indexPath)
             : layout_->layoutAttributesForSupplementaryViewOfKind(key.kind, key.indexPath);
}

// Views leave before new ones are made, so that the new ones can reuse them.
void CollectionView::tile() {
  std::map<ElementKey, std::shared_ptr<CollectionViewLayoutAttributes>> wanted;
  // std::move is a mere cast until emplace builds the entry, so keyFor can still read the
  // attributes. If the layout reports the same element twice, the first attributes win.
  for (auto& attributes : layout_->layoutAttributesForElementsInRect(bounds()))
    wanted.emplace(keyFor(*attributes), std::move(attributes));
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (wanted.contains(it->first)) {
      ++it;
      continue;
    }
    enqueue(it->first.kind, it->second.view);
    it = shown_.erase(it);
  }
  for (const auto& [key, attributes] : wanted) {
    const auto found = shown_.find(key);
    if (found == shown_.end()) {
      // An element for which no view was made stays out of shown_, so the next pass asks the data
      // source again.
      if (auto view = makeElement(*attributes)) show(key, {std::move(view), attributes});
    } else if (found->second.attributes != attributes &&
               !found->second.attributes->isEqual(*attributes)) {
      // Reached just when the attributes differ in content; equal ones in a new object cause no
      // work.
      apply(*found->second.view, *attributes);
      found->second.attributes = attributes;
    }
  }
}

std::shared_ptr<CollectionReusableView> CollectionView::makeElement(
    const CollectionViewLayoutAttributes& attributes) {
  const auto source = dataSource();
  if (!source) return nullptr;
  const IndexPath& path = attributes.indexPath();
  if (attributes.representedElementCategory() == CollectionElementCategory::SupplementaryView) {
    // Two cases end in a null view here: the data source gives no answer, or it answers with null.
    // Either is accepted for a supplementary view, while a missing cell trips the assertion below.
    auto view =
        source->viewForSupplementaryElementOfKind(*this, attributes.representedElementKind(), path)
            .value_or(nullptr);
    if (view) apply(*view, attributes);
    return view;
  }
  auto cell = source->cellForItemAtIndexPath(*this, path);
  PLATFORM_ASSERT(cell, "the data source gave no cell for " + path.description());
  // The selection lives in selected_, not in the cells, so a recycled cell gets the state of the
  // item it now shows. This comes before willDisplayCell, where the delegate sees the finished
  // cell.
  cell->setSelected(selected_.contains(path));
  apply(*cell, attributes);
  if (const auto watcher = delegate()) watcher->willDisplayCell(*this, *cell, path);
  return cell;
}

void CollectionView::show(const ElementKey& key, Shown shown) {
  // A view that is already a subview keeps its position among its siblings; a new one goes in
  // behind them.
  if (shown.view->superview().get() != this) insertSubview(shown.view, 0);
  shown_[key] = std::move(shown);
}

void CollectionView::apply(CollectionReusableView& view,
                           const CollectionViewLayoutAttributes& attributes) {
  // Size and place are set through bounds and centre, and the origin of the view's own bounds is
  // kept.
  view.setBounds({view.bounds().origin, attributes.size()});
  view.setCenter(attributes.center());
  view.setAlpha(attributes.alpha());
  view.setHidden(attributes.isHidden());
  view.layer().setZPosition(static_cast<float>(attributes.zIndex()));
  view.applyLayoutAttributes(attributes);
}

// Updates.

CollectionViewUpdate& CollectionView::openUpdate() {
  PLATFORM_ASSERT(openUpdate_, "no update is open");
  return *openUpdate_;
}

void CollectionView::insertSections(const std::set<std::int32_t>& sections) {
  // Like the five methods below, this records the change in the open update. Called inside a batch
  // it joins that batch; called alone it makes a batch of one, which is applied at once.
  performBatchUpdates([&] { openUpdate().insertSections(sections); });
}

void CollectionView::deleteSections(const std::set<std::int32_t>& sections) {
  performBatchUpdates([&] { openUpdate().deleteSections(sections); });
}

void CollectionView::reloadSections(const std::set<std::int32_t>& sections) {
  performBatchUpdates([&] { openUpdate().reloadSections(sections); });
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  performBatchUpdates([&] { openUpdate().insertItems(indexPaths); });
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  performBatchUpdates([&] { openUpdate().deleteItems(indexPaths); });
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  performBatchUpdates([&] { openUpdate().reloadItems(indexPaths); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         std::function<void(bool finished)> completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (updateDepth_ == 0) {
    // With no counts cached there is nothing to compare the changes with, so the batch ends in a
    // plain reload.
    updateReloads_ = !counts_.has_value();
    openUpdate_ = std::make_unique<CollectionViewUpdate>();
  }
  // Calls may nest. An outer call raises the depth to 1 and an inner one to 2; when the inner
  // returns it is back at 1, so nothing is applied until the outer call brings it to 0.
  ++updateDepth_;
  if (updates) updates();
  --updateDepth_;
  // Stored after updates has run, so the completions of nested batches come before that of the
  // batch around them. They wait together for the outermost batch.
  if (completion) updateCompletions_.push_back(std::move(completion));
  if (updateDepth_ > 0) return;
  // The update and its completions are moved out of the members before anything is applied, so a
  // batch begun from a callback starts with a clean slate.
  const auto update = std::move(openUpdate_);
  auto done = [completions = std::exchange(updateCompletions_, {})](bool finished) {
    for (const auto& call : completions) call(finished);
  };
  if (updateReloads_) {
    reloadData();
    // Posted rather than called directly, so completions do not run inside this call, just as they
    // would not with an animation.
    RunLoop::main().post([done] { done(true); });
    return;
  }
  applyUpdate(*update, std::move(done));
}

// Old views that still show an element move to its new place; old ones that don't leave (to
// their new place off screen, or to the layout's disappearing attributes) and are reused once
// the animation is over; new elements start at the layout's appearing attributes.
void CollectionView::applyUpdate(const CollectionViewUpdate& update,
                                 std::function<void(bool)> completion) {
  // The data source must already answer with the new counts here. The map is resolved while
  // counts_ still holds the old ones, and the layout is prepared after they are replaced.
  auto newCounts = askCounts();
  const auto map = update.resolve(*counts_, newCounts);
  counts_ = std::move(newCounts);
  remapSelection(map);
  // The highlighted path is an old one and its cell is looked up in shown_, so this has to happen
  // before shown_ is emptied on the next line.
  endHighlight();
  ShownMap old = std::exchange(shown_, {});
  layout_->invalidateLayout();
  prepareLayout();
  const auto wanted = layout_->layoutAttributesForElementsInRect(bounds());
  // The order matters: keepSurvivors takes the views that stay out of old, leave handles what
  // remains there, and arrive makes views for the wanted elements still absent from shown_.
  auto moves = keepSurvivors(old, map, wanted);
  auto leaving = leave(old, map);
  arrive(wanted, map, moves);
  View::animate(
      kUpdateAnimationDuration,
      [&] {
        for (const auto& move : moves) apply(*move.view, *move.to);
        for (const auto& gone : leaving) apply(*gone.view, *gone.to);
      },
      [weak = std::weak_ptr<View>(shared_from_this()), leaving,
       completion = std::move(completion)](bool finished) {
        // The leaving views are in no map while they animate, so the callback holds them itself.
        // Queuing them earlier would take them off the screen and let arrive hand them out again.
        // The weak pointer allows the collection view to go away first; the completion is called
        // even then.
        if (const auto self = std::static_pointer_cast<CollectionView>(weak.lock()))
          for (const auto& gone : leaving) self->enqueue(gone.kind, gone.view);
        if (completion) completion(finished);
      });
}

void CollectionView::remapSelection(const CollectionViewUpdateMap& map) {
  std::set<IndexPath> selected;
  for (const IndexPath& path : selected_)
    if (const auto moved = map.newIndexPath(path)) selected.insert(*moved);
  selected_ = std::move(selected);
}

std::vector<CollectionView::Transition> CollectionView::keepSurvivors(
    ShownMap& old, const CollectionViewUpdateMap& map,
    const std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>& wanted) {
  std::vector<Transition> moves;
  for (const auto& attributes : wanted) {
    const ElementKey key = keyFor(*attributes);
    const auto oldKey = oldKeyFor(key, map);
    // A wanted element is kept if it existed before and had a view. It is filed under its new key
    // at once, though the view itself still stands at its old place until the animation moves it.
    const auto found = oldKey ? old.find(*oldKey) : old.end();
    if (found == old.end()) continue;
    moves.push_back({key.kind, found->second.view, attributes});
    shown_[key] = {found->second.view, attributes};
    old.erase(found);
  }
  return moves;
}

std::vector<CollectionView::Transition> CollectionView::leave(
    const ShownMap& old, const CollectionViewUpdateMap& map) const {
  std::vector<Transition> leaving;
  for (const auto& [key, shown] : old) {
    std::shared_ptr<CollectionViewLayoutAttributes> to;
    // An element that still exists but is no longer wanted heads for its new place; one that is
    // gone asks the layout where to go.
    if (const auto newKey = newKeyFor(key, map))
      to = attributesFor(*newKey);
    else if (key.kind.empty())
      to = layout_->finalLayoutAttributesForDisappearingItemAtIndexPath(key.indexPath);
    else
      to = layout_->finalLayoutAttributesForDisappearingSupplementaryElementOfKind(key.kind,
                                                                                   key.indexPath);
    if (!to) {
      // With no destination from the layout the view fades out where it is. The copy keeps the
      // alpha change away from attributes that may be shared with the layout.
      to = shown.attributes->copy();
      to->setAlpha(0);
    }
    leaving.push_back({key.kind, shown.view, std::move(to)});
  }
  return leaving;
}

void CollectionView::arrive(
    const std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>& wanted,
    const CollectionViewUpdateMap& map, std::vector<Transition>& moves) {
  for (const auto& attributes : wanted) {
    const ElementKey key = keyFor(*attributes);
    // Survivors are already in shown_ and have their moves.
    if (shown_.contains(key)) continue;
    auto view = makeElement(*attributes);
    if (!view) continue;
    // An element with an old key existed before but had no view, so it simply appears at its final
    // place, where makeElement put it. A new one is set back to the layout's starting attributes
    // and moves from there; without such attributes it starts and ends at the same place.
    if (!oldKeyFor(key, map)) {
      const auto from =
          key.kind.empty()
              ? layout_->initialLayoutAttributesForAppearingItemAtIndexPath(key.indexPath)
              : layout_->initialLayoutAttributesForAppearingSupplementaryElementOfKind(
                    key.kind, key.indexPath);
      if (from) apply(*view, *from);
      moves.push_back({key.kind, view, attributes});
    }
    show(key, {std::move(view), attributes});
  }
}

std::optional<CollectionView::ElementKey> CollectionView::oldKeyFor(
    const ElementKey& key, const CollectionViewUpdateMap& map) const {
  if (key.kind.empty()) {
    const auto path = map.oldIndexPath(key.indexPath);
    return path ? std::optional<ElementKey>({key.kind, *path}) : std::nullopt;
  }
  // Supplementary views follow their section and keep their item number. If old section 1 has
  // become section 2, the key (2, item 0) maps back to (1, item 0).
  const auto section = map.oldSection(key.indexPath.section);
  if (!section) return std::nullopt;
  return ElementKey{key.kind, IndexPath::forItem(key.indexPath.item(), *section)};
}

std::optional<CollectionView::ElementKey> CollectionView::newKeyFor(
    const ElementKey& key, const CollectionViewUpdateMap& map) const {
  if (key.kind.empty()) {
    const auto path = map.newIndexPath(key.indexPath);
    return path ? std::optional<ElementKey>({key.kind, *path}) : std::nullopt;
  }
  // The same rule as oldKeyFor in the other direction: cells are mapped by index path and
  // supplementary views by section.
  const auto section = map.newSection(key.indexPath.section);
  if (!section) return std::nullopt;
  return ElementKey{key.kind, IndexPath::forItem(key.indexPath.item(), *section)};
}

// Selection.

void CollectionView::setAllowsSelection(bool allows) {
  PLATFORM_ASSERT_MAIN_THREAD();
  allowsSelection_ = allows;
  if (allows) return;
  // The loop runs over a copy because setSelected erases from selected_.
  for (const IndexPath& path : std::set<IndexPath>(selected_)) setSelected(path, false);
}

void CollectionView::setAllowsMultipleSelection(bool allows) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Turning this off leaves several selected items as they are; the next selection clears the
  // others.
  allowsMultipleSelection_ = allows;
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  // The paths come in index path order, not in the order of selection.
  return {selected_.begin(), selected_.end()};
}

void CollectionView::setSelected(const IndexPath& indexPath, bool selected) {
  if (selected)
    selected_.insert(indexPath);
  else
    selected_.erase(indexPath);
  // An item without a shown cell is just recorded; makeElement passes the state on when its cell
  // is made.
  if (const auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(selected);
}

void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath, bool /*animated*/,
                                           std::uint32_t scrollPosition) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(isValid(indexPath), "selecting an item that does not exist");
  // Selection by the program: the delegate is neither asked nor told, unlike in userSelect.
  if (!allowsSelection_) return;
  if (!allowsMultipleSelection_)
    for (const IndexPath& other : std::set<IndexPath>(selected_))
      if (other != indexPath) setSelected(other, false);
  setSelected(indexPath, true);
  if (scrollPosition != CollectionViewScrollPositionNone)
    scrollToItemAtIndexPath(indexPath, scrollPosition, false);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool /*animated*/) {
  PLATFORM_ASSERT_MAIN_THREAD();
  setSelected(indexPath, false);
}

// Touches: an item is highlighted while a touch that the delegate lets highlight it is down,
// and tapped when the touch lifts on it.

std::optional<IndexPath> CollectionView::itemUnder(const TouchSet& touches) {
  if (touches.empty()) return std::nullopt;
  // The first touch stands for the whole set.
  return indexPathForItemAtPoint(touches.front()->locationInView(this));
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event& /*event*/) {
  // One item at a time is highlighted, so further touches are ignored until the first has ended or
  // was cancelled.
  if (!allowsSelection_ || highlighted_) return;
  const auto path = itemUnder(touches);
  if (!path) return;
  const auto watcher = delegate();
  // A delegate that gives no answer counts as agreeing, as in the other should questions below.
  if (watcher && !watcher->shouldHighlightItemAtIndexPath(*this, *path).value_or(true)) return;
  highlighted_ = path;
  if (const auto cell = cellForItemAtIndexPath(*path)) cell->setHighlighted(true);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event& /*event*/) {
  if (!highlighted_) return;
  // Copied because endHighlight resets highlighted_. The touch's position is compared at the end
  // alone, so a finger may leave the item and come back and still tap it.
  const IndexPath path = *highlighted_;
  endHighlight();
  if (itemUnder(touches) == path) userTapped(path);
}

void CollectionView::touchesCancelled(const TouchSet& /*touches*/, const Event& /*event*/) {
  endHighlight();
}

void CollectionView::endHighlight() {
  if (!highlighted_) return;
  if (const auto cell = cellForItemAtIndexPath(*highlighted_)) cell->setHighlighted(false);
  highlighted_.reset();
}

void CollectionView::userTapped(const IndexPath& indexPath) {
  // In single selection, tapping the selected item selects it again and the delegate hears of it
  // again.
  if (allowsMultipleSelection_ && selected_.contains(indexPath))
    userDeselect(indexPath);
  else
    userSelect(indexPath);
}

void CollectionView::userSelect(const IndexPath& indexPath) {
  if (const auto watcher = delegate();
      watcher && !watcher->shouldSelectItemAtIndexPath(*this, indexPath).value_or(true))
    return;
  if (!allowsMultipleSelection_) {
    // Iterates over a copy, since setSelected and the delegate can both change selected_. The
    // delegate is fetched afresh for each call because an earlier callback may have replaced or
    // released it.
    for (const IndexPath& other : std::set<IndexPath>(selected_)) {
      if (other == indexPath) continue;
      setSelected(other, false);
      if (const auto watcher = delegate()) watcher->didDeselectItemAtIndexPath(*this, other);
    }
  }
  // The new item is selected after the others are cleared, so the delegate hears of deselections
  // first.
  setSelected(indexPath, true);
  if (const auto watcher = delegate()) watcher->didSelectItemAtIndexPath(*this, indexPath);
}

void CollectionView::userDeselect(const IndexPath& indexPath) {
  if (const auto watcher = delegate();
      watcher && !watcher->shouldDeselectItemAtIndexPath(*this, indexPath).value_or(true))
    return;
  setSelected(indexPath, false);
  if (const auto watcher = delegate()) watcher->didDeselectItemAtIndexPath(*this, indexPath);
}

// Scrolling and queries.

namespace {

// The offset on one axis that puts [low, high) of content at the start, middle or end of a
// visible extent, kept within [minimum, maximum].
float offsetFor(float low, float high, float extent, float minimum, float maximum, bool start,
                bool middle, bool end, float current) {
  // Without a flag the axis stays where it is; with several, end wins over middle and middle over
  // start.
  float offset = current;
  if (start) offset = low;
  // For an item from 300 to 400 in an extent of 200, start gives 300, middle 250 and end 200. An
  // item from 0 to 100 would give -50 for the middle, which a minimum of 0 raises to 0.
  if (middle) offset = (low + high) / 2 - extent / 2;
  if (end) offset = high - extent;
  // std::clamp needs its bounds in order, so a maximum below the minimum is lifted to it and the
  // offset ends at the minimum.
  return std::clamp(offset, minimum, std::max(minimum, maximum));
}

}  // namespace

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath,
                                             std::uint32_t scrollPosition, bool animated) {
  PLATFORM_ASSERT_MAIN_THREAD();
  prepareLayout();
  // The layout knows places of items that have no view, so the target may be off screen. Each axis
  // is worked out from its own flags.
  const auto attributes = layout_->layoutAttributesForItemAtIndexPath(indexPath);
  if (!attributes) return;
  const Rect item = attributes->frame();
  const Rect visible = bounds();
  const Point minimum = minimumContentOffset();
  const Point maximum = maximumContentOffset();
  const Point offset{
      offsetFor(item.minX(), item.maxX(), visible.width(), minimum.x, maximum.x,
                scrollPosition & CollectionViewScrollPositionLeft,
                scrollPosition & CollectionViewScrollPositionCenteredHorizontally,
                scrollPosition & CollectionViewScrollPositionRight, visible.minX()),
      offsetFor(item.minY(), item.maxY(), visible.height(), minimum.y, maximum.y,
                scrollPosition & CollectionViewScrollPositionTop,
                scrollPosition & CollectionViewScrollPositionCenteredVertically,
                scrollPosition & CollectionViewScrollPositionBottom, visible.minY())};
  setContentOffset(offset, animated);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  std::vector<std::shared_ptr<CollectionViewCell>> cells;
  for (const auto& [key, shown] : shown_)
    if (key.kind.empty()) cells.push_back(std::static_pointer_cast<CollectionViewCell>(shown.view));
  return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  std::vector<IndexPath> paths;
  for (const auto& [key, shown] : shown_)
    if (key.kind.empty()) paths.push_back(key.indexPath);
  return paths;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(
    const IndexPath& indexPath) {
  const auto found = shown_.find({{}, indexPath});
  // Null means the item has no view at present, not that it does not exist.
  if (found == shown_.end()) return nullptr;
  return std::static_pointer_cast<CollectionViewCell>(found->second.view);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
  for (const auto& [key, shown] : shown_)
    if (key.kind.empty() && shown.view.get() == &cell) return key.indexPath;
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
  PLATFORM_ASSERT_MAIN_THREAD();
  prepareLayout();
  // The one by one rect can also touch a neighbour or a supplementary view, so the results are
  // narrowed to cells whose frame holds the point itself.
  for (const auto& attributes : layout_->layoutAttributesForElementsInRect({point, {1, 1}}))
    if (attributes->representedElementCategory() == CollectionElementCategory::Cell &&
        attributes->frame().contains(point))
      return attributes->indexPath();
  return std::nullopt;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Brings counts and layout up to date first, so this can be asked before the first layout pass.
  prepareLayout();
  return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

}  // namespace platform
