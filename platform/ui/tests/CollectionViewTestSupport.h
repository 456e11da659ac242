/*
 * Feeds a collection view with string values for tests. registerViews ties the two view classes to
 * the identifiers that Model dequeues with; when the view asks for a cell or a header, Model
 * dequeues one, casts it to the concrete class and writes its text. The casts are unchecked, so
 * registration has to come first and each identifier must stay tied to its class.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/CollectionViewFlowLayout.h"

namespace platform::testing {

// A cell that shows one model value and counts how often it was prepared for reuse.
class ValueCell : public CollectionViewCell {
 public:
  class Class : public CollectionViewCellClass {
   public:
    static const Class& shared() {
      static const Class metadata;
      return metadata;
    }
    std::string_view name() const override { return "ValueCell"; }
    const ViewClass* superclass() const override { return &CollectionViewCellClass::shared(); }
    // Builds the concrete type behind a base pointer, which is what makes Model's downcast to
    // ValueCell valid.
    std::shared_ptr<CollectionReusableView> makeView(const Rect& frame) const override {
      return View::make<ValueCell>(frame);
    }
  };

  const ViewClass& metadata() const override { return Class::shared(); }
  // Empties the value so that a recycled cell cannot show its previous text, but leaves the
  // counter running, so it adds up over the life of one cell object.
  void prepareForReuse() override {
    CollectionViewCell::prepareForReuse();
    ++timesPrepared;
    value.clear();
  }

  std::string value;
  int timesPrepared = 0;
};

// Has no reuse hook of its own: an old title stays until Model overwrites it after the next
// dequeue.
class TitleView : public CollectionReusableView {
 public:
  class Class : public CollectionReusableViewClass {
   public:
    static const Class& shared() {
      static const Class metadata;
      return metadata;
    }
    std::string_view name() const override { return "TitleView"; }
    const ViewClass* superclass() const override { return &CollectionReusableViewClass::shared(); }
    std::shared_ptr<CollectionReusableView> makeView(const Rect& frame) const override {
      return View::make<TitleView>(frame);
    }
  };

  const ViewClass& metadata() const override { return Class::shared(); }
  std::string title;
};

// Sections of string values; item sizes from `sizes` when set (by item number, any section).
class Model : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
 public:
  static constexpr const char* kCell = "Value";
  static constexpr const char* kHeader = "Title";

  std::int32_t numberOfItemsInSection(CollectionView& /*view*/, std::int32_t section) override {
    return static_cast<std::int32_t>(sections.at(static_cast<std::size_t>(section)).size());
  }
  std::optional<std::int32_t> numberOfSections(CollectionView& /*view*/) override {
    return static_cast<std::int32_t>(sections.size());
  }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                             const IndexPath& path) override {
    auto cell = std::static_pointer_cast<ValueCell>(
        view.dequeueReusableCellWithReuseIdentifier(kCell, path));
    cell->value = valueAt(path);
    return cell;
  }
  std::optional<std::shared_ptr<CollectionReusableView>> viewForSupplementaryElementOfKind(
      CollectionView& view, std::string_view kind, const IndexPath& path) override {
    // The kind is passed on as it came, but registerViews registers kHeader for section headers
    // alone.
    auto header = std::static_pointer_cast<TitleView>(
        view.dequeueReusableSupplementaryViewOfKind(kind, kHeader, path));
    header->title = "section " + std::to_string(path.section);
    return header;
  }
  std::optional<Size> sizeForItemAtIndexPath(CollectionView& /*view*/,
                                             CollectionViewLayout& /*layout*/,
                                             const IndexPath& path) override {
    // An empty list gives no size for any item. Otherwise only the item number counts: item 2 of
    // section 0 and item 2 of section 1 both get sizes[2], so the list must be as long as the
    // longest section, or at() throws.
    if (sizes.empty()) return std::nullopt;
    return sizes.at(static_cast<std::size_t>(path.item()));
  }

  // Throws std::out_of_range for a path outside the sections. The reference points into them and
  // lasts only until they are changed.
  const std::string& valueAt(const IndexPath& path) const {
    return sections.at(static_cast<std::size_t>(path.section))
        .at(static_cast<std::size_t>(path.item()));
  }

  std::vector<std::vector<std::string>> sections;
  std::vector<Size> sizes;
};

inline void registerViews(CollectionView& view) {
  view.registerClass(ValueCell::Class::shared(), Model::kCell);
  view.registerClass(TitleView::Class::shared(), kCollectionElementKindSectionHeader,
                     Model::kHeader);
}

}  // namespace platform::testing
