/*
 * Builds trees of setting metadata in memory, shows the settings screen on them and reads back its
 * table row by row. The settings object goes to the screen by shared pointer, so a test seeds
 * values before opening and afterwards sees in the same object what the screen changed. What was
 * saved is checked apart from that, in the body of the last POST to the loopback backend. Taps and
 * turns go through the driver, and since the clock is manual, env.run() has to follow them before
 * the result is read. One test has the screen load everything over HTTP instead, and the last one
 * uses no fixture.
 */
#include "idle-screen/UI/HalcrestSettingsViewController.h"

#include "App/Classes/UI/BannerHeaderView.h"
#include "idle-screen/UI/HalcrestEmptyView.h"
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewController.h"
#include "idle-screen/UI/HalcrestPhotosViewController.h"
#include "idle-screen/UI/HalcrestSelectDevicesViewController.h"
#include "idle-screen/UI/HalcrestSettingsTableViewCell.h"
#include "idle-screen/UI/tests/HalcrestSettingsTestSupport.h"
#include "idle-screen/UserSettingsLookup.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Switch.h"

namespace {

using Metadata = halcrest::UserSettingMetadata;
using halcrest::SettingType;

// Makes one node of the tree, with its children in the order given. The description is derived
// from the title, so "Weather" gets "Weather described"; the checks of footers, detail rows and
// banners count on that wording.
Metadata option(int32_t id, SettingType type, const std::string& title,
                std::vector<Metadata> children = {}) {
  Metadata metadata;
  metadata.set_settingid(id);
  metadata.set_type(type);
  metadata.set_title(title);
  metadata.set_description(title + " described");
  for (auto& child : children) *metadata.add_children() = std::move(child);
  return metadata;
}

// A toggle without children, which is listed with a switch in its row. Give a toggle children
// through option() and its row shows a text value and an arrow instead.
Metadata toggle(int32_t id, const std::string& title) {
  return option(id, halcrest::SettingType_Toggle, title);
}

using settingstest::storedEnabled;

// The helpers below read `screen`, so open() must come first, or the test must set `screen`
// itself.
class SettingsScreenTest : public settingstest::ScreenTest {
 protected:
  // May be called again within a test: it builds a new screen and makes it the window's root, over
  // the same settings object, so stored values carry over from one screen to the next.
  std::shared_ptr<HalcrestSettingsViewController> open(Metadata node) {
    screen = std::make_shared<HalcrestSettingsViewController>(settings, std::move(node));
    navigation = show(screen);
    return screen;
  }
  // Each section as its rows' titles.
  std::vector<std::vector<std::string>> layout() {
    std::vector<std::vector<std::string>> shown;
    auto& table = *screen->tableView();
    for (int32_t section = 0; section < table.numberOfSections(); ++section) {
      shown.emplace_back();
      for (int32_t row = 0; row < table.numberOfRowsInSection(section); ++row) {
        // Scrolled to first, so that the row is in view when its cell is asked for. A row without
        // a cell reads "?", which fails the comparison instead of dereferencing null.
        table.scrollToRowAtIndexPath({section, row}, platform::TableViewScrollPosition::Middle,
                                     false);
        const auto cell = table.cellForRowAtIndexPath({section, row});
        shown.back().push_back(cell ? cell->textLabel()->text() : "?");
      }
    }
    return shown;
  }
  // Null if the row has no cell or its accessory is something other than a switch, such as the
  // arrow of a detail row.
  std::shared_ptr<platform::Switch> switchAt(platform::IndexPath indexPath) {
    auto& table = *screen->tableView();
    table.scrollToRowAtIndexPath(indexPath, platform::TableViewScrollPosition::Middle, false);
    env.run(0.5);
    const auto cell = table.cellForRowAtIndexPath(indexPath);
    return cell ? std::dynamic_pointer_cast<platform::Switch>(cell->accessoryView()) : nullptr;
  }
  // The ASSERT leaves only this helper: the failure is recorded, but the calling test goes on with
  // its next line.
  void flip(platform::IndexPath indexPath) {
    const auto control = switchAt(indexPath);
    ASSERT_NE(control, nullptr);
    driver.tap(*control);
    env.run(1);
  }
  // Doesn't scroll, unlike switchAt(): the row must be in view already, as one without a cell
  // counts as unchecked.
  bool checked(platform::IndexPath indexPath) {
    const auto cell = screen->tableView()->cellForRowAtIndexPath(indexPath);
    return cell && cell->accessoryView() &&
           cell->accessoryView()->accessibilityIdentifier() == "list_checkmark";
  }

  // Starts empty, so until something is stored a lookup by id finds nothing, which differs from
  // finding a setting that is off.
  std::shared_ptr<halcrest::UserSettings> settings = std::make_shared<halcrest::UserSettings>();
  std::shared_ptr<HalcrestSettingsViewController> screen;
  std::shared_ptr<VELUINavigationController> navigation;
};

// A radio list gets a section to itself, with its title as header and its options as rows, while
// the children before and after it gather in sections without a header.
TEST_F(SettingsScreenTest, ChildrenBecomeSectionsSplitAroundRadioLists) {
  const auto radioList = [](int32_t id) {
    return option(id, halcrest::SettingType_RadioList, "R",
                  {option(20, halcrest::SettingType_Radio, "x"),
                   option(21, halcrest::SettingType_Radio, "y")});
  };
  // Both lists go by section index; nullopt stands for a section without a header title.
  struct Case {
    std::vector<Metadata> children;
    std::vector<std::vector<std::string>> sections;
    std::vector<std::optional<std::string>> headers;
  };
  // With A, R, B, C the list R cuts the rest in two, giving {A}, {x, y}, {B, C}. With R in front
  // there is no empty section before it, and a node without children has no section at all.
  const std::vector<Case> cases{
      {{toggle(4, "A"), radioList(30), toggle(5, "B"), toggle(11, "C")},
       {{"A"}, {"x", "y"}, {"B", "C"}},
       {std::nullopt, "R", std::nullopt}},
      {{radioList(30), toggle(4, "A"), toggle(5, "B")},
       {{"x", "y"}, {"A", "B"}},
       {"R", std::nullopt}},
      {{}, {}, {}},
  };
  for (const auto& c : cases) {
    open(option(0, halcrest::SettingType_List, "Idle screen", c.children));
    EXPECT_EQ(screen->title.get(), "Idle screen");
    EXPECT_EQ(layout(), c.sections);
    for (size_t section = 0; section < c.headers.size(); ++section) {
      EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView(), static_cast<int>(section)),
                c.headers[section]);
    }
  }
}

TEST_F(SettingsScreenTest, RowsShowTheirKindAndStoredValue) {
  // Only News is stored; Art and Weather have no entry yet, which the checks below tell apart from
  // an entry that is off.
  halcrest::setEnabledForSettingId(*settings, true, halcrest::NewsId);
  open(option(0, halcrest::SettingType_List, "Idle screen",
              {toggle(halcrest::NewsId, "News"), toggle(halcrest::ArtId, "Art"),
               option(halcrest::WeatherId, halcrest::SettingType_Toggle, "Weather",
                      {toggle(halcrest::WeatherDeviceLocationId, "Here")}),
               option(0, halcrest::SettingType_DevicePicker, "Devices")}));
  auto& table = *screen->tableView();
  EXPECT_TRUE(switchAt({0, 0})->isOn());
  EXPECT_FALSE(switchAt({0, 1})->isOn());
  // A missing setting is shown off without being created, except behind a toggle's detail row.
  EXPECT_FALSE(halcrest::settingWithSettingId(*settings, halcrest::ArtId));
  // Weather is a toggle with children, so its row states the value as text and leads on with an
  // arrow.
  const auto detail =
      std::dynamic_pointer_cast<HalcrestSettingsTableViewCell>(table.cellForRowAtIndexPath({0, 2}));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->detailTextLabel()->text(), "Off");
  EXPECT_EQ(detail->descriptionLabel()->text(), "Weather described");
  EXPECT_EQ(detail->accessoryView()->accessibilityIdentifier(), "list_arrow");
  EXPECT_EQ(detail->frame().size.height, HalcrestSettingsViewController::kSettingsRowHeight);
  // Title and arrow keep to the top, a line high; the description takes the rest of the row.
  const auto title = detail->textLabel()->frame();
  const auto description = detail->descriptionLabel()->frame();
  EXPECT_EQ(title.origin.y, HalcrestSettingsTableViewCell::kTopMargin);
  EXPECT_EQ(detail->accessoryView()->frame().origin.y, HalcrestSettingsTableViewCell::kTopMargin);
  EXPECT_EQ(description.origin.y, title.maxY());
  // The description starts at kTopMargin plus the title's height, so with this height it ends
  // kDescriptionMargin less kTopMargin above the bottom of the row.
  EXPECT_EQ(description.size.height, detail->contentView()->bounds().size.height -
                                         title.size.height -
                                         HalcrestSettingsTableViewCell::kDescriptionMargin);
  EXPECT_GT(description.size.height, title.size.height);
  // The setting the detail row needed was created by showing it; for Art, above, there is still
  // none.
  EXPECT_TRUE(halcrest::settingWithSettingId(*settings, halcrest::WeatherId));
  // A device picker has no on or off to show, so its detail text is empty.
  const auto picker = table.cellForRowAtIndexPath({0, 3});
  EXPECT_EQ(picker->detailTextLabel()->text(), "");

  flip({0, 1});
  EXPECT_TRUE(storedEnabled(*settings, halcrest::ArtId));
  // Saving is delayed, and lastSavedSettings() moves the clock past that delay before it reads the
  // request. The body carries the whole settings: News is in it although only Art was flipped.
  const auto saved = lastSavedSettings();
  EXPECT_TRUE(storedEnabled(saved, halcrest::ArtId));
  EXPECT_TRUE(storedEnabled(saved, halcrest::NewsId));
}

// The node is itself a toggle here, so its own switch makes up section 0 and its children appear
// as section 1 only while that switch is on. The switch and the stored value are two things: with
// dependents listed, the node is stored on only when the switch and a dependent are both on.
TEST_F(SettingsScreenTest, TopLevelSwitchShowsTheRestAndFollowsItsDependents) {
  auto node = option(halcrest::WeatherId, halcrest::SettingType_Toggle, "Weather",
                     {toggle(halcrest::WeatherDeviceLocationId, "Here"),
                      toggle(halcrest::WeatherFormatCId, "Celsius")});
  // Only "Here" is a dependent; "Celsius" is a child like it but has no say in the stored value.
  node.add_dependentsettingid(halcrest::WeatherDeviceLocationId);
  open(node);
  EXPECT_EQ(layout(), (std::vector<std::vector<std::string>>{{"Weather"}}));
  EXPECT_EQ(screen->titleForFooterInSection(*screen->tableView(), 0), "Weather described");

  flip({0, 0});
  EXPECT_TRUE(screen->topLevelSettingEnabled());
  EXPECT_EQ(layout(), (std::vector<std::vector<std::string>>{{"Weather"}, {"Here", "Celsius"}}));
  // The footer explains the setting only while the other rows are hidden.
  EXPECT_EQ(screen->titleForFooterInSection(*screen->tableView(), 0), std::nullopt);
  // No dependent on yet: stored off, while the switch and rows stay.
  EXPECT_FALSE(storedEnabled(*settings, halcrest::WeatherId));
  // Turns Celsius on, which is no dependent, so Weather stays stored off.
  flip({1, 1});
  EXPECT_FALSE(storedEnabled(*settings, halcrest::WeatherId));
  // Turns "Here" on, the one dependent, and Weather is stored on; the next flip takes both back.
  // The switch in section 0 is on throughout.
  flip({1, 0});
  EXPECT_TRUE(storedEnabled(*settings, halcrest::WeatherId));
  flip({1, 0});
  EXPECT_FALSE(storedEnabled(*settings, halcrest::WeatherId));
  EXPECT_TRUE(screen->topLevelSettingEnabled());
  EXPECT_EQ(screen->tableView()->numberOfSections(), 2);

  // Celsius is still on at this point, yet the child rows go and the save has Weather off.
  flip({0, 0});
  EXPECT_EQ(layout(), (std::vector<std::vector<std::string>>{{"Weather"}}));
  EXPECT_FALSE(storedEnabled(lastSavedSettings(), halcrest::WeatherId));

  // Without dependents the node is stored on whenever its switch is.
  open(option(halcrest::NewsId, halcrest::SettingType_Toggle, "News", {toggle(4, "A")}));
  // A new screen over the same settings object. This node lists no dependents, so one flip is
  // enough to store it on.
  flip({0, 0});
  EXPECT_TRUE(storedEnabled(*settings, halcrest::NewsId));
}

TEST_F(SettingsScreenTest, ChoosingARadioOptionTurnsTheOtherOffAndSavesOnce) {
  // F is the option chosen at the start; C has no stored setting.
  halcrest::setEnabledForSettingId(*settings, true, halcrest::WeatherFormatFId);
  open(option(0, halcrest::SettingType_List, "Units",
              {option(30, halcrest::SettingType_RadioList, "Unit",
                      {option(halcrest::WeatherFormatFId, halcrest::SettingType_Radio, "F"),
                       option(halcrest::WeatherFormatCId, halcrest::SettingType_Radio, "C")})}));
  // Lets the rows be laid out, since checked() reads the cells without scrolling to them.
  env.run(1);
  EXPECT_TRUE(checked({0, 0}));
  EXPECT_FALSE(checked({0, 1}));
  tapRow(*screen->tableView(), {0, 1});
  EXPECT_FALSE(checked({0, 0}));
  EXPECT_TRUE(checked({0, 1}));
  const auto saved = lastSavedSettings();
  EXPECT_FALSE(storedEnabled(saved, halcrest::WeatherFormatFId));
  EXPECT_TRUE(storedEnabled(saved, halcrest::WeatherFormatCId));
  // Two settings changed, F to off and C to on, but they go out in one request. The count is taken
  // after lastSavedSettings() has waited for the delay and for the save to finish.
  EXPECT_EQ(saveCount(), 1u);
}

// Each of the three rows opens a different class of screen, so the type of the navigation's top
// controller tells where the tap led.
TEST_F(SettingsScreenTest, RowsLeadToTheNextLevelThePhotosAndTheDevices) {
  open(option(
      0, halcrest::SettingType_List, "Idle screen",
      {option(halcrest::PersonalPhotosId, halcrest::SettingType_Toggle, "Photos",
              {toggle(3, "Communities")}),
       option(0, halcrest::SettingType_DevicePicker, "Devices"),
       option(halcrest::NewsId, halcrest::SettingType_List, "News", {toggle(13, "Space")})}));
  tapRow(*screen->tableView(), {0, 0});
  EXPECT_NE(std::dynamic_pointer_cast<HalcrestPhotosViewController>(navigation->topController()),
            nullptr);
  // Back without animation, then a run, so that the next tap lands on the first screen's table
  // again.
  navigation->popViewController(false);
  env.run(1);
  tapRow(*screen->tableView(), {0, 1});
  EXPECT_NE(
      std::dynamic_pointer_cast<HalcrestSelectDevicesViewController>(navigation->topController()),
      nullptr);
  navigation->popViewController(false);
  env.run(1);
  tapRow(*screen->tableView(), {0, 2});
  const auto nested =
      std::dynamic_pointer_cast<HalcrestSettingsViewController>(navigation->topController());
  ASSERT_NE(nested, nullptr);
  EXPECT_NE(nested, screen);
  // Pointers are compared: the nested level works on the very object of the level above, so a
  // change made in one is there in the other.
  EXPECT_EQ(nested->settings(), screen->settings());
  EXPECT_EQ(nested->title.get(), "News");
}

TEST_F(SettingsScreenTest, RootLoadsFromTheBackendAndRetriesAfterAFailure) {
  // The first load must fail, so the settings request is answered with a 500.
  backend.route("GET", settingstest::kSettingsPath, kbtest::TestHttpServer::Reply::text(500, "x"));
  // Built without settings or node, which makes the screen fetch both. open() would hand them
  // over, so it isn't used, and the fixture's own `settings` play no part here.
  screen = std::make_shared<HalcrestSettingsViewController>();
  show(screen);
  ASSERT_TRUE(waitFor([&] {
    return driver.findByText("Your idle screen settings could not be loaded.") != nullptr;
  }));

  // Both good answers must be routed before "Try again" is tapped, because the retry needs the
  // settings and the metadata. The new settings route takes the place of the 500.
  halcrest::UserSettingsResponse stored;
  halcrest::setEnabledForSettingId(*stored.mutable_usersettings(), true, halcrest::NewsId);
  backend.route("GET", settingstest::kSettingsPath, idletest::protobufReply(stored));
  halcrest::UserSettingMetadataResponse metadata;
  *metadata.mutable_usersettingmetadata() =
      option(0, halcrest::SettingType_List, "Idle screen", {toggle(halcrest::NewsId, "News")});
  backend.route("GET", settingstest::kMetadataPath, idletest::protobufReply(metadata));
  tapText("Try again");
  // The settings stay null until a load has succeeded, which makes them the sign to wait for.
  ASSERT_TRUE(waitFor([&] { return screen->settings() != nullptr; }));
  env.run(1);
  EXPECT_EQ(screen->title.get(), "Idle screen");
  EXPECT_EQ(layout(), (std::vector<std::vector<std::string>>{{"News"}}));
  EXPECT_TRUE(switchAt({0, 0})->isOn());
}

TEST_F(SettingsScreenTest, WithoutALinkedDeviceNothingIsListedUntilDevicesAreLinked) {
  screen =
      std::make_shared<HalcrestSettingsViewController>(settings, toggle(halcrest::NewsId, "News"));
  // Set before the screen is shown, so it comes up in this state instead of changing to it.
  screen->setState(HalcrestSettingsViewController::kStateNoLinkedDevice);
  navigation = show(screen);
  EXPECT_FALSE(screen->tableView()->isScrollEnabled());
  // The node is a toggle that would give a section of its own, as it does at the end of this test;
  // in this state it is held back.
  EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
  // The notice takes the place of the table's header view, and is gone again once a device is
  // linked.
  const auto empty =
      std::dynamic_pointer_cast<HalcrestEmptyView>(screen->tableView()->tableHeaderView());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->state(), HalcrestEmptyView::kStateNoLinkedDevices);

  // Dismissed without a choice, or without success: nothing changes.
  HalcrestMultipleSelectDeviceViewController chooser;
  screen->didDismiss(chooser, true);
  EXPECT_EQ(screen->state(), HalcrestSettingsViewController::kStateNoLinkedDevice);

  driver.tap(*empty->primaryButton());
  env.run(1);
  const auto presented =
      std::dynamic_pointer_cast<VELUINavigationController>(screen->presentedViewController());
  ASSERT_NE(presented, nullptr);
  const auto selector = std::dynamic_pointer_cast<HalcrestMultipleSelectDeviceViewController>(
      presented->topController());
  ASSERT_NE(selector, nullptr);
  // The selector has to be the manager's delegate first. The device is then handed to it by a
  // direct call, so no device on the network is needed to fill its first row.
  ASSERT_TRUE(waitFor([&] { return manager->delegate() == selector; }));
  selector->halcrestDeviceDidComeOnline(device("app-1", "Den"));
  tapRow(*selector->tableView(), {0, 0});
  selector->didTapDoneWithSelectDevices();
  // Done alone doesn't finish the linking: a dialog has to be confirmed, and the state follows
  // some time later, hence the wait.
  tapText("OK");
  ASSERT_TRUE(
      waitFor([&] { return screen->state() == HalcrestSettingsViewController::kStateNormal; }));
  EXPECT_TRUE(screen->tableView()->isScrollEnabled());
  EXPECT_EQ(screen->tableView()->tableHeaderView(), nullptr);
  EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
}

TEST_F(SettingsScreenTest, TheNodesDescriptionHeadsTheFirstSectionInABanner) {
  open(option(0, halcrest::SettingType_List, "Idle screen", {toggle(4, "A")}));
  const auto banner = screen->viewForHeaderInSection(*screen->tableView(), 0);
  // The outer optional says whether the section has a header view, the pointer inside whether
  // there is one to look at; both must hold before the cast.
  ASSERT_TRUE(banner && *banner);
  const auto* text = dynamic_cast<BannerHeaderView*>(banner->get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textView()->text(), "Idle screen described");
  // The spacing is only a part of the height, so a banner with text must come out taller than it.
  EXPECT_GT(*screen->heightForHeaderInSection(*screen->tableView(), 0),
            HalcrestSettingsViewController::kBannerSpacing);
}

// Turned, the screen measures the banner's text for its new width: one line in landscape, two
// in portrait.
TEST_F(SettingsScreenTest, TheBannerTakesTheHeightOfItsTextAtEachWidth) {
  // The title is long because the banner shows the description made from it, which has to wrap in
  // one orientation and fit on a line in the other.
  open(
      option(0, halcrest::SettingType_List, "Idle screen in a long enough line", {toggle(4, "A")}));
  env.run(1);
  auto& table = *screen->tableView();
  // Each turn must change the height, so landscape comes first, away from the orientation at the
  // start, and portrait brings the second line back.
  for (const auto turn :
       {platform::InterfaceOrientation::LandscapeLeft, platform::InterfaceOrientation::Portrait}) {
    const float before = table.rectForHeaderInSection(0).height();
    driver.rotate(turn);
    env.run(1);
    const auto wanted = screen->heightForHeaderInSection(table, 0);
    ASSERT_TRUE(wanted);
    EXPECT_NE(*wanted, before);
    // The table's rectangle, the banner's frame and the top of the first row must agree with the
    // new height; one left at the old height would show as a gap or an overlap.
    const auto rect = table.rectForHeaderInSection(0);
    EXPECT_EQ(rect.height(), *wanted);
    EXPECT_EQ((*screen->viewForHeaderInSection(table, 0))->frame(), rect);
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).minY(), rect.maxY());
  }
}

TEST_F(SettingsScreenTest, SettingsPushedByTheManagerRedrawANestedLevelFromItsNode) {
  open(option(halcrest::NewsId, halcrest::SettingType_List, "News", {toggle(13, "Space")}));
  // Kept to check later that the screen filled this object instead of swapping it for another.
  const auto shared = screen->settings();
  halcrest::UserSettings fresh;
  halcrest::setEnabledForSettingId(fresh, true, 14);
  // The posted tree is the whole one, from the root. The open screen shows just the News node, so
  // it must find that node by id, and takes from it the new title "Headlines" and the added row.
  const auto tree = option(0, halcrest::SettingType_List, "Idle screen",
                           {toggle(halcrest::ArtId, "Art"),
                            option(halcrest::NewsId, halcrest::SettingType_List, "Headlines",
                                   {toggle(13, "Space"), toggle(14, "Radio")})});
  platform::NotificationCenter::defaultCenter().post(
      kHalcrestSettingsChanged,
      {{kHalcrestSettingsChangedKey, fresh}, {kHalcrestSettingMetadataChangedKey, tree}});
  env.run(1);
  // The same object, shared with the other levels, now holds the new settings.
  EXPECT_EQ(screen->settings(), shared);
  // Read through the fixture's pointer, which shows that the new values were written into the
  // shared object.
  EXPECT_TRUE(storedEnabled(*settings, 14));
  EXPECT_EQ(screen->title.get(), "Headlines");
  EXPECT_EQ(layout(), (std::vector<std::vector<std::string>>{{"Space", "Radio"}}));
  EXPECT_TRUE(switchAt({0, 1})->isOn());
}

// Test suites whose names end in DeathTest are run by GoogleTest before the others. The statement
// runs in a child process, so the abort doesn't end the test program, and the message is matched
// against that process's error output.
TEST(SettingsScreenDeathTest, AnInvalidStateIsAProgrammingError) {
  HalcrestSettingsViewController screen;
  EXPECT_DEATH(screen.setState(2), "Invalid state for HalcrestSettingsViewController: 2");
}

}  // namespace
