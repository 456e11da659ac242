#include "loom/LMTableViewModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/LMFormElement.h"
#include "loom/LMMutableTableViewModel.h"

namespace {

class Row : public LMObject {
 public:
  explicit Row(std::string name) : name(std::move(name)) {}
  std::string name;
};

std::shared_ptr<Row> row(const std::string& name) {
  return std::make_shared<Row>(name);
}

// Each section as "header|footer:row,row" (a missing title shows as "-").
std::vector<std::string> describe(const LMTableViewModel& model) {
  std::vector<std::string> out;
  for (const auto& section : model.sections()) {
    std::string text =
        section->headerTitle().value_or("-") + "|" + section->footerTitle().value_or("-") + ":";
    for (const auto& object : section->rows()) {
      text += std::static_pointer_cast<Row>(object)->name + ",";
    }
    out.push_back(text);
  }
  return out;
}

TEST(LMTableViewModelTest, CompilesSectionedArrays) {
  using Footer = LMTableViewModelFooter;
  struct Case {
    const char* name;
    LMSectionedArray array;
    std::vector<std::string> sections;
  };
  const std::vector<Case> cases = {
      {"titles, rows and footers",
       {"A", row("x"), row("y"), Footer::footerWithTitle("F"), row("z"), "B"},
       {"A|F:x,y,", "-|-:z,", "B|-:"}},
      {"leading rows", {row("x"), "A", row("y")}, {"-|-:x,", "A|-:y,"}},
      {"untitled footer skipped",
       {"A", row("x"), Footer::footerWithTitle(std::nullopt), row("y")},
       {"A|-:x,y,"}},
      {"leading string makes no empty section", {"A", "B", row("x")}, {"A|-:", "B|-:x,"}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(LMTableViewModel(c.array, {})), c.sections) << c.name;
  }
  EXPECT_EQ(describe(LMTableViewModel(std::vector<LMObjectPtr>{}, {})),
            std::vector<std::string>{"-|-:"});
}

}  // namespace
