#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace platform {

class CollectionViewUpdate;
class CollectionViewUpdateMap;

// Where scrolling to an item puts it: one vertical and one horizontal choice may be combined;
// None leaves the axis alone.
enum CollectionViewScrollPosition : std::uint32_t {
  CollectionViewScrollPositionNone = 0,
  CollectionViewScrollPositionTop = 1 << 0,
  CollectionViewScrollPositionCenteredVertically = 1 << 1,
  CollectionViewScrollPositionBottom = 1 << 2,
  CollectionViewScrollPositionLeft = 1 << 3,
  CollectionViewScrollPositionCenteredHorizontally = 1 << 4,
  CollectionViewScrollPositionRight = 1 << 5,
};

class CollectionViewClass : public ViewClass {
 public:
  static const CollectionViewClass& shared();
  std::string_view name() const override { return "CollectionView"; }
  const ViewClass* superclass() const override { return &ScrollViewClass::shared(); }
};

// Shows the items and supplementary views of a data source where a layout puts them, with views
// made only for the elements in the visible rectangle and reused by identifier. Changes of the
// data are announced with reloadData or with the update methods, which animate; the counts the
// collection view answers are those of the last reload or update. Made with
// View::make<CollectionView>(frame, layout). Main thread only.
class CollectionView : public ScrollView {
 public:
  // Animations of inserted, deleted and moved elements.
  static constexpr double kUpdateAnimationDuration = 0.3;

  const ViewClass& metadata() const override { return CollectionViewClass::shared(); }

  const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  // Also the scroll view's delegate.
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

  // Reuse: views are made of the class registered for the identifier (and kind).
  void registerClass(const CollectionViewCellClass& cellClass, std::string identifier);
  void registerClass(const CollectionReusableViewClass& viewClass, std::string_view kind,
                     std::string identifier);
  // A view of the registered class placed for the element: a returning one after its
  // prepareForReuse, or a new one.
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(
      std::string_view identifier, const IndexPath& indexPath);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(
      std::string_view kind, std::string_view identifier, const IndexPath& indexPath);

  std::int32_t numberOfSections();
  std::int32_t numberOfItemsInSection(std::int32_t section);

  // Asks the data source again for everything; selection is dropped.
  void reloadData();
  // Inside updates, sections and items are changed in the data source and announced; deleted
  // and reloaded ones are named as they were before, inserted ones as they are after. The
  // completion gets whether the animations ran to their end.
  void performBatchUpdates(const std::function<void()>& updates,
                           std::function<void(bool finished)> completion = {});
  void insertSections(const std::set<std::int32_t>& sections);
  void deleteSections(const std::set<std::int32_t>& sections);
  void reloadSections(const std::set<std::int32_t>& sections);
  // Subclasses that redecorate cells after insertions and deletions override these two.
  virtual void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  virtual void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);

  // Selection made here tells the delegate nothing.
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows);
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows);
  std::vector<IndexPath> indexPathsForSelectedItems() const;
  void selectItemAtIndexPath(const IndexPath& indexPath, bool animated,
                             std::uint32_t scrollPosition);
  void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

  void scrollToItemAtIndexPath(const IndexPath& indexPath, std::uint32_t scrollPosition,
                               bool animated);

  // Items with a view now, in index path order.
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  // Null when the item has no view now.
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
  // The item whose frame holds the point (in this view's bounds), if any.
  std::optional<IndexPath> indexPathForItemAtPoint(Point point);
  std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& indexPath);

  void setUp(const Rect& frame) override;
  void layoutSubviews() override;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

  explicit CollectionView(std::shared_ptr<CollectionViewLayout> layout);
  ~CollectionView() override;

 private:
  struct ElementKey {
    std::string kind;  // empty for cells
    IndexPath indexPath;
    auto operator<=>(const ElementKey&) const = default;
  };
  struct Shown {
    std::shared_ptr<CollectionReusableView> view;
    std::shared_ptr<CollectionViewLayoutAttributes> attributes;
  };
  struct ReuseKey {
    std::string kind;  // empty for cells
    std::string identifier;
    auto operator<=>(const ReuseKey&) const = default;
  };
  struct Transition {
    std::string kind;
    std::shared_ptr<CollectionReusableView> view;
    std::shared_ptr<CollectionViewLayoutAttributes> to;
  };
  using ShownMap = std::map<ElementKey, Shown>;

  static ElementKey keyFor(const CollectionViewLayoutAttributes& attributes);
  std::vector<std::int32_t> askCounts();
  const std::vector<std::int32_t>& counts();
  bool isValid(const IndexPath& indexPath);
  void prepareLayout();
  void tile();
  std::shared_ptr<CollectionReusableView> makeElement(
      const CollectionViewLayoutAttributes& attributes);
  void show(const ElementKey& key, Shown shown);
  void apply(CollectionReusableView& view, const CollectionViewLayoutAttributes& attributes);
  void enqueue(const std::string& kind, const std::shared_ptr<CollectionReusableView>& view);
  void dropAllViews();
  std::shared_ptr<CollectionReusableView> dequeue(const ReuseKey& key, const IndexPath& indexPath);
  std::shared_ptr<CollectionViewLayoutAttributes> attributesFor(const ElementKey& key) const;

  CollectionViewUpdate& openUpdate();
  void applyUpdate(const CollectionViewUpdate& update, std::function<void(bool)> completion);
  void remapSelection(const CollectionViewUpdateMap& map);
  std::vector<Transition> keepSurvivors(
      ShownMap& old, const CollectionViewUpdateMap& map,
      const std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>& wanted);
  std::vector<Transition> leave(const ShownMap& old, const CollectionViewUpdateMap& map) const;
  void arrive(const std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>& wanted,
              const CollectionViewUpdateMap& map, std::vector<Transition>& moves);
  std::optional<ElementKey> oldKeyFor(const ElementKey& key,
                                      const CollectionViewUpdateMap& map) const;
  std::optional<ElementKey> newKeyFor(const ElementKey& key,
                                      const CollectionViewUpdateMap& map) const;

  void setSelected(const IndexPath& indexPath, bool selected);
  void userTapped(const IndexPath& indexPath);
  void userSelect(const IndexPath& indexPath);
  void userDeselect(const IndexPath& indexPath);
  void endHighlight();
  std::optional<IndexPath> itemUnder(const TouchSet& touches);

  std::shared_ptr<CollectionViewLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  std::map<ReuseKey, const CollectionReusableViewClass*> registry_;
  std::map<ReuseKey, std::vector<std::shared_ptr<CollectionReusableView>>> reuseQueues_;
  std::optional<std::vector<std::int32_t>> counts_;
  ShownMap shown_;
  std::set<IndexPath> selected_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  std::unique_ptr<CollectionViewUpdate> openUpdate_;
  std::vector<std::function<void(bool)>> updateCompletions_;
  int updateDepth_ = 0;
  // The counts were not loaded when the update began: it becomes a reload.
  bool updateReloads_ = false;
  Size laidOutSize_;
  std::optional<IndexPath> highlighted_;
};

}  // namespace platform
