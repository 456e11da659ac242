/*
 * Checks how the column model turns a flat list of titles, cards and markers into sections, and
 * how it answers whether an item can be edited. outline() reduces a model to titles and row names,
 * so that a whole structure can be compared in one expectation. Cards are plain named objects, and
 * makeHeader() builds the card that the model puts in for a title. No cells are made: the tests
 * ask the model directly.
 */
#include "ui-toolkit/collection/VELCollectionViewColumnModel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "loom/LMCollectionViewModelDelegate.h"
#include "loom/LMCollectionViewModelSection.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "ui-toolkit/collection/VELCollectionViewMarkerObjects.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

namespace {

using platform::IndexPath;

class Named : public LMObject {
 public:
  explicit Named(std::string name) : name(std::move(name)) {}
  std::string name;
};

std::shared_ptr<Named> named(std::string name) {
  return std::make_shared<Named>(std::move(name));
}

// The prefix keeps a header card apart from an ordinary card of the same name in an outline.
LMObjectPtr makeHeader(const std::string& title) {
  return named("header " + title);
}

// Each section as its title and its rows: names, or "column" / "masonry" for markers.
using Outline = std::vector<std::pair<std::string, std::vector<std::string>>>;

Outline outline(const VELCollectionViewColumnModel& model) {
  Outline result;
  for (const auto& section : model.sections()) {
    std::vector<std::string> rows;
    for (const auto& row : section->rows()) {
      // Each row is tried as a named card first, then as either marker; a row of some other type
      // would be left out of the outline.
      if (const auto* object = dynamic_cast<const Named*>(row.get())) {
        rows.push_back(object->name);
      } else if (dynamic_cast<const VELCollectionViewBeginColumnObject*>(row.get())) {
        rows.emplace_back("column");
      } else if (dynamic_cast<const VELCollectionViewBeginMasonryObject*>(row.get())) {
        rows.emplace_back("masonry");
      }
    }
    // A section without a title reads "(none)", which keeps it apart from one whose title is the
    // empty string.
    result.emplace_back(section->headerTitle().value_or("(none)"), std::move(rows));
  }
  return result;
}

TEST(VELCollectionViewColumnModelTest, MarkersStandAloneAndTitlesBecomeHeaderCards) {
  const auto column = VELCollectionViewBeginColumnObject::object();
  const auto masonry = VELCollectionViewBeginMasonryObject::object();
  struct Case {
    std::string name;
    LMSectionedArray entries;
    Outline expected;
  };
  // Rows that come before any title land in a section with no title at all, hence "(none)" in the
  // last case. A marker closes the section before it, and the section opened after it has an empty
  // title. A title that follows a marker uses that section, so no empty one stands between them.
  const std::vector<Case> cases = {
      {"a title opens an untitled section with its header card",
       {"News", named("a"), named("b"), "", named("c")},
       {{"", {"header News", "a", "b"}}, {"", {"c"}}}},
      {"a marker before a card gets a section of its own",
       {column, named("a"), column, named("b")},
       {{"", {"column"}}, {"", {"a"}}, {"", {"column"}}, {"", {"b"}}}},
      {"a marker before a title adds no empty section",
       {masonry, "Later", named("a")},
       {{"", {"masonry"}}, {"", {"header Later", "a"}}}},
      {"a marker at the end closes with an empty section",
       {named("a"), column},
       {{"(none)", {"a"}}, {"", {"column"}}, {"", {}}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The delegate is left empty, as building the sections does not need one.
    const VELCollectionViewColumnModel model(test.entries, {}, makeHeader);
    EXPECT_EQ(outline(model), test.expected);
  }
}

TEST(VELCollectionViewColumnModelTest, CardArrayPutsEveryCardInItsOwnSection) {
  // The text entry still acts as a title and not as a card: its section holds just the header
  // card. An empty section is expected between the last card and that title.
  const auto model = VELCollectionViewColumnModel::withCardArray(
      {VELCollectionViewBeginColumnObject::object(), named("a"), named("b"), "Title"}, {},
      makeHeader);
  EXPECT_EQ(
      outline(*model),
      (Outline{{"", {"column"}}, {"", {"a"}}, {"", {"b"}}, {"", {}}, {"", {"header Title"}}}));
}

class EditingDelegate : public LMCollectionViewModelDelegate, public VELCollectionViewDataSource {
 public:
  std::shared_ptr<platform::CollectionViewCell> cellForCollectionView(
      LMCollectionViewModel& /*model*/, platform::CollectionView& /*view*/,
      const IndexPath& /*path*/, const LMObjectPtr& /*object*/) override {
    // No cell is needed, because the model is never set as the view's data source.
    return nullptr;
  }
  std::optional<bool> canEditRowAtIndexPath(platform::CollectionView& /*view*/,
                                            const IndexPath& path) override {
    // Section 0 gives no answer and section 1 allows only item 1, so the test can tell a missing
    // answer from a refusal.
    if (path.section == 0) return std::nullopt;
    return path.item() == 1;
  }
};

TEST(VELCollectionViewColumnModelTest, EditingAskedOfTheDelegate) {
  veltest::UiFixture ui;
  const auto view = platform::View::make<platform::CollectionView>(
      platform::Rect(0, 0, 320, 568), std::make_shared<platform::CollectionViewFlowLayout>());
  const auto delegate = std::make_shared<EditingDelegate>();
  VELCollectionViewColumnModel model({"", named("a"), named("b")}, delegate, makeHeader);
  // The model turns the missing answer into a plain false.
  EXPECT_EQ(model.canEditRowAtIndexPath(*view, IndexPath::forItem(0, 0)), false) << "unanswered";
  EXPECT_EQ(model.canEditRowAtIndexPath(*view, IndexPath::forItem(1, 1)), true);
  EXPECT_EQ(model.canEditRowAtIndexPath(*view, IndexPath::forItem(0, 1)), false);
  // The same path was editable a moment ago; without a delegate to ask, the answer falls back to
  // false.
  model.setDelegate({});
  EXPECT_EQ(model.canEditRowAtIndexPath(*view, IndexPath::forItem(1, 1)), false);
}

}  // namespace
