/*
 * Draws switches, sliders, segmented controls, pickers and search bars in chosen states and
 * compares them with stored PNG images. Each test asks the fixture for a white panel in a visible
 * window, sets up its controls, adds them to the panel and passes the panel to
 * expectMatchesReference, which takes a snapshot of that view alone. Text engine and clock are
 * installed before the window is made.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/ScopedTimeZoneEnvironment.h"

namespace platform {
namespace {

class Rooms : public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::int32_t numberOfComponents(PickerView&) override { return 2; }
  std::int32_t numberOfRowsInComponent(PickerView&, std::int32_t component) override {
    // The 5 must match the number of names in titleForRow, which indexes its array by row without
    // a check.
    return component == 0 ? 5 : 3;
  }
  std::optional<std::string> titleForRow(PickerView&, std::int32_t row,
                                         std::int32_t component) override {
    if (component == 1) return std::nullopt;  // shows "?"
    static const char* const names[] = {"Hall", "Kitchen", "Living Room", "Study", "Attic"};
    return names[row];
  }
};

// Each control family drawn on a white panel and compared with its PNG reference.
class ControlDrawingTest : public ::testing::Test {
 protected:
  // Runs after the members below are initialized, so the clock and the text engine are already in
  // place when the window is shown.
  ControlDrawingTest() { window->makeKeyAndVisible(); }

  // The height is also that of the reference image, so a test picks it to fit its controls. The
  // panel joins the window before it is filled, so controls added to it are in a window at once.
  std::shared_ptr<View> panel(float height) {
    auto view = View::make({0, 0, 320, height});
    view->setBackgroundColor(Color::white(1));
    window->addSubview(view);
    return view;
  }

  // Allows small per-channel differences from rasterisation and font hinting;
  // KB_UPDATE_SNAPSHOTS=1 rewrites the reference instead.
  static void expectMatchesReference(View& view, const std::string& name) {
    const std::filesystem::path reference = std::filesystem::path(UI_TEST_DATA_DIR) / name;
    const auto image = view.snapshotImage(false);
    ASSERT_NE(image, nullptr);
    // Any value of the variable, even an empty one, selects rewriting, and the comparison below is
    // skipped.
    if (std::getenv("KB_UPDATE_SNAPSHOTS")) {
      const auto png = image->pngData();
      // Binary mode keeps the PNG bytes from being altered by newline translation.
      std::ofstream(reference, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()),
                 static_cast<std::streamsize>(png.size()));
      return;
    }
    const auto expected = Image::withContentsOfFile(reference);
    ASSERT_NE(expected, nullptr) << reference;
    uitest::expectMatchesSnapshot(*image, *expected, name);
  }

  ScopedManualClock clock;
  ScopedTextEngine engine{PangoTextEngine::create()};
  std::shared_ptr<Window> window = Window::make();
};

TEST_F(ControlDrawingTest, SwitchesAndSliders) {
  auto view = panel(110);
  auto off = View::make<Switch>({20, 16, 51, 31});
  auto on = View::make<Switch>({90, 16, 51, 31});
  on->setOn(true);
  auto disabled = View::make<Switch>({160, 16, 51, 31});
  disabled->setOn(true);
  disabled->setOnTintColor(Color::rgba(0.9f, 0.4f, 0.1f));
  disabled->setEnabled(false);
  auto slider = View::make<Slider>({20, 66, 280, 23});
  slider->setValue(0.3f);
  // The element type is View, so controls of different classes fit in one list.
  for (const auto& control : std::vector<std::shared_ptr<View>>{off, on, disabled, slider}) {
    view->addSubview(control);
  }
  expectMatchesReference(*view, "snapshot-switch-slider.png");
}

TEST_F(ControlDrawingTest, SegmentedControls) {
  auto view = panel(90);
  auto selected = View::make<SegmentedControl>({10, 12, 300, 29});
  for (const char* title : {"Day", "Week", "Month"}) {
    // Inserting at the current count appends, which keeps the titles in the order of the list.
    selected->insertSegmentWithTitle(title, selected->numberOfSegments());
  }
  // Indices start at 0, so this selects "Week".
  selected->setSelectedSegmentIndex(1);
  auto partly = View::make<SegmentedControl>({10, 50, 300, 29});
  partly->insertSegmentWithTitle("On", 0);
  partly->insertSegmentWithTitle("Off", 1);
  // Disables "Off" alone. The fixed width below gives "On" 200 of the 300 points, so the segments
  // come out unequal.
  partly->setEnabled(false, 1);
  partly->setWidth(200, 0);
  view->addSubview(selected);
  view->addSubview(partly);
  expectMatchesReference(*view, "snapshot-segmented.png");
}

TEST_F(ControlDrawingTest, ListAndTimePickers) {
  // The picker's date is a point in time, so without a fixed zone the drawn hour would vary with
  // the machine.
  kbtest::ScopedTimeZoneEnvironment zone("UTC");
  auto view = panel(440);
  // The local pointer keeps the data source and delegate alive until the test ends, past the
  // snapshot.
  const auto rooms = std::make_shared<Rooms>();
  auto list = View::make<PickerView>({0, 0, 320, 216});
  list->setDelegate(rooms);
  list->setDataSource(rooms);
  // Row comes first, then component: this picks "Living Room", the next call the middle one of the
  // three untitled rows. Both come after the data source is set, as the row counts come from
  // there.
  list->selectRow(2, 0);
  list->selectRow(1, 1);
  auto time = View::make<DatePicker>({0, 224, 320, 216});
  time->setDatePickerMode(DatePickerMode::Time);
  time->setMinuteInterval(5);
  // The base is a whole multiple of 86400 seconds, so only the added hours and minutes set the
  // time of day. 35 is a multiple of the 5 minute interval and needs no rounding.
  time->setDate(1798761600 + 7 * 3600 + 35 * 60);  // 07:35
  view->addSubview(list);
  view->addSubview(time);
  expectMatchesReference(*view, "snapshot-pickers.png");
}

TEST_F(ControlDrawingTest, SearchBarsIdleAndEditing) {
  auto view = panel(88);
  auto idle = SearchBar::make({0, 0, 320, 44});
  idle->setPlaceholder("Search");
  auto editing = SearchBar::make({0, 44, 320, 44});
  editing->setShowsCancelButton(true);
  view->addSubview(idle);
  view->addSubview(editing);
  // Comes after the bar has joined the window through its panel. If focus is refused, the test
  // stops here instead of comparing an idle bar.
  ASSERT_TRUE(editing->becomeFirstResponder());
  editing->textField()->insertText("Berlin");
  expectMatchesReference(*view, "snapshot-search-bar.png");
}

}  // namespace
}  // namespace platform
