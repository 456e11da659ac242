/*
 * Checks the screen that manages devices, where those on the network and those linked to the user
 * share one list and a tap links or unlinks. Linked devices come from the GET reply; network
 * devices come from the manager or straight through the screen's callbacks. Linking goes through a
 * question and then a POST, unlinking straight to the POST, and the tests compare the recorded
 * requests with the text of the rows. Replies have to be routed before the step that triggers
 * their request.
 */
#include "idle-screen/UI/HalcrestSelectDevicesViewController.h"

#include "idle-screen/UI/HalcrestSettingsTableViewCell.h"
#include "idle-screen/UI/tests/HalcrestSettingsTestSupport.h"
#include "tests/fixtures/ScopedTimeZoneEnvironment.h"

namespace {

using settingstest::kDevicesPath;

class SelectDevicesTest : public settingstest::ScreenTest {
 protected:
  // The added-on date is shown in the local zone.
  kbtest::ScopedTimeZoneEnvironment zone_{"UTC"};

  void serveLinked(const std::vector<std::pair<std::string, std::string>>& devices) {
    halcrest::PlixDeviceUserInfoResponse linked;
    for (const auto& [id, name] : devices) {
      auto* info = linked.add_plixdeviceuserinfo();
      info->set_plixdeviceid(id);
      info->set_friendlyname(name);
      // In milliseconds, 1500000000000 is 14 July 2017, 02:40 UTC, shown as 7/14/17. A zone three
      // hours behind would show 7/13/17, which is why the fixture fixes the zone.
      info->set_timelinkedwithuserms(1500000000000);
    }
    backend.route("GET", kDevicesPath, idletest::protobufReply(linked));
  }
  // Replaces the POST route: the given device is refused and other ids succeed. Calling it again
  // with an id that no device has lets the links through.
  void failAssociationOf(const std::string& appDeviceID) {
    backend.route("POST", kDevicesPath, [appDeviceID](const auto& request) {
      halcrest::UserDeviceAssociationRequest sent;
      sent.ParseFromString(request.body);
      if (sent.plixdeviceid() == appDeviceID)
        return kbtest::TestHttpServer::Reply::text(500, "refused");
      return idletest::protobufReply(halcrest::UserDeviceAssociationResponse());
    });
  }
  // Waits for the request and not for a good reply, so a failing listing can be opened the same
  // way. The count must be exactly 1, so this works once per test.
  void open() {
    navigation = show(std::make_shared<platform::ViewController>());
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(waitFor([&] { return requestsTo("GET", kDevicesPath).size() == 1; }));
    settle();
    env.run(1);
  }
  // Each row as name, accessory and description.
  std::vector<std::string> rows() {
    std::vector<std::string> shown;
    auto& table = *screen->tableView();
    env.run(1);
    for (int32_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
      table.scrollToRowAtIndexPath({0, row}, platform::TableViewScrollPosition::Middle, false);
      const auto cell = std::dynamic_pointer_cast<HalcrestSettingsTableViewCell>(
          table.cellForRowAtIndexPath({0, row}));
      if (!cell) continue;
      const auto& accessory = cell->accessoryView();
      // An accessory view without an accessibility identifier is taken to be the spinner; a row
      // with no accessory at all reads "[]".
      shown.push_back(cell->textLabel()->text() + " [" +
                      (accessory ? accessory->accessibilityIdentifier().value_or("spinner") : "") +
                      "] " + cell->descriptionLabel()->text());
    }
    return shown;
  }
  // Keeps the mode beside the id, so a test can tell linking from unlinking. Refused requests
  // count too, in the order they were sent.
  std::vector<std::pair<std::string, int>> associations() const {
    std::vector<std::pair<std::string, int>> sent;
    for (const auto& request : requestsTo("POST", kDevicesPath)) {
      halcrest::UserDeviceAssociationRequest body;
      EXPECT_TRUE(body.ParseFromString(request.body));
      sent.emplace_back(body.plixdeviceid(), body.mode());
    }
    return sent;
  }

  std::shared_ptr<HalcrestSelectDevicesViewController> screen =
      std::make_shared<HalcrestSelectDevicesViewController>();
  std::shared_ptr<VELUINavigationController> navigation;
};

TEST_F(SelectDevicesTest, NetworkAndLinkedDevicesMakeOneAlphabeticalList) {
  kbtest::FakeDialDevice tv;
  // Brought online before the screen opens, so the first list has to join the manager's devices
  // with the backend's.
  bringOnline(tv, "app-b", "bravo");
  serveLinked({{"app-a", "Alpha"}});
  open();
  EXPECT_EQ(screen->title.get(), "Manage devices");
  // Alpha is known from the backend alone, so it has a date but is not reachable. bravo is known
  // from the network alone, so it can be added and has no date.
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha [delete_item] Not reachable\n"
                                              "Added on 7/14/17",
                                              "bravo [add_item] On your network"}));
  EXPECT_EQ(manager->delegate(), screen);

  // Same name as a listed device: before it.
  screen->halcrestDeviceDidComeOnline(device("app-c", "Bravo"));
  screen->halcrestDeviceDidComeOnline(device("app-d", "Charlie"));
  // Case does not count in the order: by plain character codes "Charlie" would come before
  // "bravo", and app-d before app-b.
  EXPECT_EQ(screen->indexedDevices(),
            (std::vector<std::string>{"app-a", "app-c", "app-b", "app-d"}));
  EXPECT_EQ(rows().size(), 4u);
}

TEST_F(SelectDevicesTest, UnlinkedDevicesLeaveWhenTheyGoOfflineAndLinkedOnesStay) {
  serveLinked({{"app-a", "Alpha"}});
  open();
  // Taken before the arrival below, to show that the screen marks its own entry as online and does
  // not swap in the arriving object.
  auto alpha = screen->devices().at("app-a");
  auto bravo = device("app-b", "Bravo");
  // A known network name replaces the general wording: "On Home" and not "On your network".
  bravo->setSsid("Home");
  screen->halcrestDeviceDidComeOnline(bravo);
  screen->halcrestDeviceDidComeOnline(device("app-a", "Alpha"));
  EXPECT_TRUE(alpha->online());
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha [delete_item] On your network\n"
                                              "Added on 7/14/17",
                                              "Bravo [add_item] On Home"}));

  // Bravo is not linked, so being out of reach removes its row. Alpha keeps its row because it is
  // linked, and this callback leaves its description as it was.
  screen->halcrestDeviceDidGoOffline(bravo);
  screen->halcrestDeviceDidGoOffline(alpha);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha [delete_item] On your network\n"
                                              "Added on 7/14/17"}));
}

TEST_F(SelectDevicesTest, LinkingAsksFirstAndAFailureOffersARetryOfTheSameDevice) {
  failAssociationOf("app-b");
  open();
  screen->halcrestDeviceDidComeOnline(device("app-b", "Bravo"));
  tapRow(*screen->tableView(), {0, 0});
  // The tap alone sends nothing; the request waits for "Add" in the question.
  EXPECT_TRUE(associations().empty());
  EXPECT_NE(
      driver.findByText("While it is idle, your Kestrelbox will show what you choose here, such as "
                        "your photos and the weather. You can change this at any time."),
      nullptr);
  tapText("Add");
  ASSERT_TRUE(waitFor([&] {
    return driver.findByText("The idle screen could not be added to this device.") != nullptr;
  }));
  // The failure clears the pending id, and the row goes back from the spinner to its add button.
  EXPECT_FALSE(screen->updateLinkDeviceID());
  EXPECT_EQ(rows(), std::vector<std::string>{"Bravo [add_item] On your network"});

  // No device is called "none", so from here on the link succeeds. It has to be routed before the
  // retry is tapped.
  failAssociationOf("none");
  tapText("Try again");
  ASSERT_TRUE(waitFor([&] { return screen->devices().at("app-b")->isLinked(); }));
  // Two link requests for the same id: the retry remembers the device and needs no second tap on
  // its row.
  EXPECT_EQ(associations(),
            (std::vector<std::pair<std::string, int>>{{"app-b", HalcrestManager::kLink},
                                                      {"app-b", HalcrestManager::kLink}}));
  // Linked just now: the date is not known until the list is read again.
  EXPECT_EQ(rows(), std::vector<std::string>{"Bravo [delete_item] On your network"});
}

TEST_F(SelectDevicesTest, ARowShowsASpinnerWhileItsRequestIsUnderWay) {
  kbtest::TestHttpServer::Reply never;
  // The server takes the request but does not answer, which holds the screen in its waiting state
  // for the checks below.
  never.silent = true;
  backend.route("POST", kDevicesPath, never);
  open();
  screen->halcrestDeviceDidComeOnline(device("app-b", "Bravo"));
  tapRow(*screen->tableView(), {0, 0});
  tapText("Add");
  ASSERT_TRUE(waitFor([&] { return requestsTo("POST", kDevicesPath).size() == 1; }));
  EXPECT_EQ(screen->updateLinkDeviceID(), "app-b");
  EXPECT_EQ(rows(), std::vector<std::string>{"Bravo [spinner] On your network"});
  // The device counts as linked after the reply, not when the request is sent.
  EXPECT_FALSE(screen->devices().at("app-b")->isLinked());
}

TEST_F(SelectDevicesTest, TappingALinkedDeviceUnlinksItAtOnce) {
  serveLinked({{"app-a", "Alpha"}});
  open();
  // No dialog is answered here, so the unlink request must follow from the tap itself.
  tapRow(*screen->tableView(), {0, 0});
  ASSERT_TRUE(waitFor([&] { return !screen->devices().at("app-a")->isLinked(); }));
  EXPECT_EQ(associations(),
            (std::vector<std::pair<std::string, int>>{{"app-a", HalcrestManager::kUnlink}}));
  // The row stays after unlinking even though the device is not on the network. It loses its date
  // and offers to add the device again.
  EXPECT_EQ(rows(), std::vector<std::string>{"Alpha [add_item] Not reachable"});
}

TEST_F(SelectDevicesTest, AFailedListingShowsItsDialog) {
  backend.route("GET", kDevicesPath, kbtest::TestHttpServer::Reply::text(500, "down"));
  // Works despite the error reply, since open() looks for the request alone.
  open();
  ASSERT_TRUE(
      waitFor([&] { return driver.findByText("Your devices could not be loaded.") != nullptr; }));
}

}  // namespace
