/*
 * Checks the screen where a user turns personal photos on and picks albums, through its table, its
 * empty page and the settings it saves. A test prepares the shared settings and the album reply,
 * opens the screen, then taps and compares the rows with the last saved settings. Two states are
 * kept apart throughout: the switch as the screen shows it, and the stored flag, which also needs
 * a chosen album. Foreground and settings changes arrive as posts to the default notification
 * center.
 */
#include "idle-screen/UI/HalcrestPhotosViewController.h"

#include "idle-screen/UI/HalcrestAlbumTableViewCell.h"
#include "idle-screen/UI/HalcrestEmptyView.h"
#include "idle-screen/UI/tests/HalcrestSettingsTestSupport.h"
#include "idle-screen/UserSettingsLookup.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Switch.h"

namespace {

using settingstest::storedEnabled;

// Returns the ids sorted, so that a comparison does not depend on the stored order, and checks the
// owner of each album on the way. Settings without the picker give an empty list, the same as a
// picker without albums.
std::vector<std::string> storedAlbums(const halcrest::UserSettings& settings,
                                      const std::string& userID = "user-7") {
  std::vector<std::string> ids;
  const auto* picker =
      halcrest::settingWithSettingId(settings, halcrest::PersonalPhotosVeltraAlbumPickerId);
  if (!picker) return ids;
  for (const auto& album : picker->album()) {
    EXPECT_EQ(album.userid(), userID);
    ids.push_back(album.albumid());
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

class PhotosScreenTest : public settingstest::ScreenTest {
 protected:
  // Ids go out as numbers, but the settings hold them as text: 42 here is "42" in storedAlbums().
  // The fixed count gives the "12 photos" in the expected rows.
  void serveAlbums(const std::vector<std::pair<int64_t, std::string>>& albums) {
    halcrest::PersonalAlbumsResponse page;
    for (const auto& [id, name] : albums) {
      auto* album = page.add_albummetadata();
      album->set_albumid(id);
      album->set_albumname(name);
      album->set_numberofphotos(12);
    }
    backend.route("GET", settingstest::kAlbumsPath, idletest::protobufReply(page));
  }
  // Waits until albums() has a value, which an empty list satisfies too but a failed load does
  // not. The screen shares the fixture's settings object, so what a test puts into it beforehand
  // is the starting choice.
  void open() {
    screen =
        std::make_shared<HalcrestPhotosViewController>(settings, halcrest::UserSettingMetadata());
    show(screen);
    ASSERT_TRUE(waitFor([&] { return screen->albums().has_value(); }));
    env.run(1);
  }
  // The switch is the accessory view of the first row. It is toggled, not set, so the result
  // depends on the state before.
  void flipSwitch() {
    const auto cell = screen->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    driver.tap(*cell->accessoryView());
    env.run(1);
  }
  // The album rows as title, count and whether checked.
  std::vector<std::string> albumRows() {
    std::vector<std::string> rows;
    auto& table = *screen->tableView();
    // The album section is there only while the switch is on and albums were found; otherwise the
    // table has the switch's section alone.
    if (table.numberOfSections() < 2) return rows;
    for (int32_t row = 0; row < table.numberOfRowsInSection(1); ++row) {
      // Scrolling first keeps the lookup independent of which rows happen to be in view.
      table.scrollToRowAtIndexPath({1, row}, platform::TableViewScrollPosition::Middle, false);
      const auto cell = std::dynamic_pointer_cast<HalcrestAlbumTableViewCell>(
          table.cellForRowAtIndexPath({1, row}));
      if (!cell) continue;
      rows.push_back(cell->textLabel()->text() + " / " + cell->detailTextLabel()->text() +
                     (cell->isChecked() ? " ✓" : ""));
    }
    return rows;
  }

  std::shared_ptr<halcrest::UserSettings> settings = std::make_shared<halcrest::UserSettings>();
  std::shared_ptr<HalcrestPhotosViewController> screen;
};

TEST_F(PhotosScreenTest, PhotosCountAsOnOnlyWithAnAlbumChosen) {
  serveAlbums({{41, "Trip"}, {42, "Garden"}});
  open();
  EXPECT_EQ(screen->title.get(), "Your photos");
  EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
  flipSwitch();
  EXPECT_TRUE(screen->personalPhotosEnabled());
  EXPECT_EQ(albumRows(), (std::vector<std::string>{"Trip / 12 photos", "Garden / 12 photos"}));
  EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView(), 1), "Albums to show");
  // The switch is on, but without a chosen album the stored flag stays off.
  EXPECT_FALSE(storedEnabled(lastSavedSettings(), halcrest::PersonalPhotosId));

  // Row 1 is Garden, so its id 42 is saved, and with a first album chosen the stored flag turns
  // on.
  tapRow(*screen->tableView(), {1, 1});
  EXPECT_EQ(albumRows()[1], "Garden / 12 photos ✓");
  auto saved = lastSavedSettings();
  EXPECT_TRUE(storedEnabled(saved, halcrest::PersonalPhotosId));
  EXPECT_EQ(storedAlbums(saved), std::vector<std::string>{"42"});

  tapRow(*screen->tableView(), {1, 1});
  saved = lastSavedSettings();
  EXPECT_FALSE(storedEnabled(saved, halcrest::PersonalPhotosId));
  EXPECT_TRUE(storedAlbums(saved).empty());
  // Removing the last album turns the stored flag off but not the switch, so the albums stay on
  // screen to choose from again.
  EXPECT_TRUE(screen->personalPhotosEnabled());
  EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
}

TEST_F(PhotosScreenTest, TurningOffHidesTheAlbumsAndKeepsTheChoice) {
  serveAlbums({{41, "Trip"}});
  halcrest::setEnabledForSettingId(*settings, true, halcrest::PersonalPhotosId);
  // Passing true asks for the setting to be created if it is missing, as it is in these new
  // settings, so the result can be used without a null check.
  auto* picker =
      halcrest::settingWithSettingId(*settings, halcrest::PersonalPhotosVeltraAlbumPickerId, true);
  picker->add_album()->set_albumid("41");
  picker->add_album()->set_albumid("99");  // not on the first page
  open();
  // Album 99 has no row, since rows come from the loaded albums and not from the stored choice.
  EXPECT_EQ(albumRows(), std::vector<std::string>{"Trip / 12 photos ✓"});
  EXPECT_EQ(screen->emptyView(), nullptr);
  flipSwitch();
  EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
  ASSERT_NE(screen->emptyView(), nullptr);
  EXPECT_EQ(screen->emptyView()->state(), HalcrestEmptyView::kStatePhotosDisabled);
  const auto saved = lastSavedSettings();
  EXPECT_FALSE(storedEnabled(saved, halcrest::PersonalPhotosId));
  // Turning off clears the flag and leaves the choice, including 99, which the screen never
  // listed. The entries were set up without an owner, yet the saved ones must carry the user id
  // that storedAlbums() expects.
  EXPECT_EQ(storedAlbums(saved), (std::vector<std::string>{"41", "99"}));
}

TEST_F(PhotosScreenTest, WithoutAlbumsOnlyTheSwitchShowsOverTheEmptyPage) {
  serveAlbums({});
  halcrest::setEnabledForSettingId(*settings, true, halcrest::PersonalPhotosId);
  open();
  EXPECT_TRUE(screen->personalPhotosEnabled());
  EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
  ASSERT_NE(screen->emptyView(), nullptr);
  EXPECT_EQ(screen->emptyView()->state(), HalcrestEmptyView::kStateNoAlbums);
  // The empty page hangs below the switch as the footer of its section, so the switch stays
  // usable.
  EXPECT_EQ(screen->viewForFooterInSection(*screen->tableView(), 0),
            std::static_pointer_cast<platform::View>(screen->emptyView()));

  const auto empty = screen->emptyView();
  flipSwitch();
  // The same view is kept and just changes its state. Being turned off takes precedence over
  // having no albums.
  EXPECT_EQ(screen->emptyView(), empty);
  EXPECT_EQ(empty->state(), HalcrestEmptyView::kStatePhotosDisabled);
}

TEST_F(PhotosScreenTest, AlbumsReloadOnReturnToTheForegroundAndAfterAFailedLoad) {
  // open() is not used here, because albums() gets no value from a failed load.
  backend.route("GET", settingstest::kAlbumsPath, kbtest::TestHttpServer::Reply::text(500, "x"));
  screen =
      std::make_shared<HalcrestPhotosViewController>(settings, halcrest::UserSettingMetadata());
  show(screen);
  ASSERT_TRUE(
      waitFor([&] { return driver.findByText("Your albums could not be loaded.") != nullptr; }));
  // The working reply has to be routed before the retry is tapped, or the second load would fail
  // as well.
  serveAlbums({{41, "Trip"}});
  tapText("Try again");
  ASSERT_TRUE(waitFor([&] { return screen->albums() && screen->albums()->size() == 1; }));

  // The second album is served after the first load, so a count of 2 can come only from a new
  // request.
  serveAlbums({{41, "Trip"}, {42, "Garden"}});
  platform::NotificationCenter::defaultCenter().post(
      platform::kApplicationWillEnterForegroundNotification);
  ASSERT_TRUE(waitFor([&] { return screen->albums()->size() == 2; }));
}

TEST_F(PhotosScreenTest, SettingsFromTheManagerReplaceTheChoiceButNeverTurnTheSwitchOff) {
  serveAlbums({{41, "Trip"}, {42, "Garden"}});
  open();
  flipSwitch();
  // These settings choose an album but do not turn photos on, so a screen that copied the flag
  // from them would switch off.
  halcrest::UserSettings fresh;
  halcrest::settingWithSettingId(fresh, halcrest::PersonalPhotosVeltraAlbumPickerId, true)
      ->add_album()
      ->set_albumid("41");
  platform::NotificationCenter::defaultCenter().post(
      kHalcrestSettingsChanged,
      {{kHalcrestSettingsChangedKey, fresh},
       {kHalcrestSettingMetadataChangedKey, halcrest::UserSettingMetadata()}});
  env.run(1);
  EXPECT_TRUE(screen->personalPhotosEnabled());
  // The choice is replaced, not merged, and the rows follow without a new load of the albums.
  EXPECT_EQ(screen->selectedAlbums(), std::set<std::string>{"41"});
  EXPECT_EQ(albumRows()[0], "Trip / 12 photos ✓");
  // The settings object given to the screen is itself updated, so whoever shares it sees the new
  // choice.
  EXPECT_EQ(storedAlbums(*settings, ""), std::vector<std::string>{"41"});
}

}  // namespace
