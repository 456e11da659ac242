#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/CollectionViewLayout.h"

namespace platform {

class CollectionViewDelegateFlowLayout;

// Supplementary kinds of the flow layout (index path: item 0 of the section).
inline constexpr std::string_view kCollectionElementKindSectionHeader = "SectionHeader";
inline constexpr std::string_view kCollectionElementKindSectionFooter = "SectionFooter";

class CollectionViewFlowLayoutClass : public CollectionViewLayoutClass {
 public:
  static const CollectionViewFlowLayoutClass& shared();
  std::string_view name() const override { return "CollectionViewFlowLayout"; }
  const CollectionViewLayoutClass* superclass() const override {
    return &CollectionViewLayoutClass::shared();
  }
};

// Sections one below the other, each a header across the collection view's width, then its
// items in lines inside the section insets (an empty section keeps its insets), then a footer.
// Items fill a line from the left while they fit, at least the interitem spacing apart; the items
// of a line with room to spare are spread to both insets (a lone item is centred) and centred on
// the line's middle. Lines are the line spacing apart. A header or footer of zero height is left
// out. Sizes come from the collection view's delegate when it is a CollectionViewDelegateFlowLayout
// and answers, else from the properties. Scrolls vertically.
class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  const CollectionViewLayoutClass& metadata() const override {
    return CollectionViewFlowLayoutClass::shared();
  }

  Size itemSize() const { return itemSize_; }
  void setItemSize(Size size);
  float minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(float spacing);
  float minimumInteritemSpacing() const { return interitemSpacing_; }
  void setMinimumInteritemSpacing(float spacing);
  const EdgeInsets& sectionInset() const { return sectionInset_; }
  void setSectionInset(const EdgeInsets& inset);
  // Only the heights count: headers and footers span the collection view.
  Size headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(Size size);
  Size footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(Size size);

  void prepareLayout() override;
  Size collectionViewContentSize() const override { return contentSize_; }
  std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(
      const Rect& rect) const override;
  std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& indexPath) const override;
  std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
      std::string_view kind, const IndexPath& indexPath) const override;
  // Lines depend on the width only: true when it differs from the width last laid out.
  bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) override;

  // Appearing elements fade in where the new layout puts them; disappearing ones fade out
  // where the previous layout had them.
  std::shared_ptr<CollectionViewLayoutAttributes>
  initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& indexPath) const override;
  std::shared_ptr<CollectionViewLayoutAttributes>
  finalLayoutAttributesForDisappearingItemAtIndexPath(const IndexPath& indexPath) const override;
  std::shared_ptr<CollectionViewLayoutAttributes>
  initialLayoutAttributesForAppearingSupplementaryElementOfKind(
      std::string_view kind, const IndexPath& indexPath) const override;
  std::shared_ptr<CollectionViewLayoutAttributes>
  finalLayoutAttributesForDisappearingSupplementaryElementOfKind(
      std::string_view kind, const IndexPath& indexPath) const override;

 private:
  using AttributesPointer = std::shared_ptr<CollectionViewLayoutAttributes>;
  struct Line {
    float minY = 0;
    float maxY = 0;
    std::size_t first = 0;
    std::size_t end = 0;
  };
  struct Section {
    AttributesPointer header;
    AttributesPointer footer;
    std::vector<AttributesPointer> items;
    std::vector<Line> lines;
    float minY = 0;
    float maxY = 0;
  };
  struct SectionMetrics {
    EdgeInsets inset;
    float lineSpacing = 0;
    float interitemSpacing = 0;
  };

  SectionMetrics metricsForSection(CollectionView& view, CollectionViewDelegateFlowLayout* delegate,
                                   std::int32_t section);
  Section layOutSection(CollectionView& view, CollectionViewDelegateFlowLayout* delegate,
                        std::int32_t section, float top, float width);
  void layOutItems(CollectionView& view, CollectionViewDelegateFlowLayout* delegate,
                   std::int32_t section, const SectionMetrics& metrics, float width,
                   Section& result, float& y);
  void placeLine(Section& result, std::size_t first, const SectionMetrics& metrics, float width,
                 float y);
  static void collectInRect(const Section& section, const Rect& rect,
                            std::vector<AttributesPointer>& result);
  static AttributesPointer find(const std::vector<Section>& sections, std::string_view kind,
                                const IndexPath& indexPath);
  static AttributesPointer fading(const AttributesPointer& attributes);

  Size itemSize_{50, 50};
  float lineSpacing_ = 10;
  float interitemSpacing_ = 10;
  EdgeInsets sectionInset_;
  Size headerSize_;
  Size footerSize_;

  std::vector<Section> sections_;
  std::vector<Section> previousSections_;
  Size contentSize_;
  float laidOutWidth_ = 0;
};

}  // namespace platform
