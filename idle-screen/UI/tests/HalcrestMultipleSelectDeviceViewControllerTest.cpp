/*
 * Opens the screen for choosing several devices against a routed backend and checks what it lists,
 * what it sends and how it dismisses. The fixture routes the linked devices as the GET reply and
 * reads the POST bodies back to learn which devices were linked and in what order. Arrivals and
 * departures are mostly played by calling the screen's own device callbacks, while the recording
 * delegate keeps the outcome of a dismissal. A test that needs certain linked devices has to route
 * them before it calls open().
 */
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewController.h"

#include "idle-screen/UI/tests/HalcrestSettingsTestSupport.h"

namespace {

using settingstest::kDevicesPath;

class RecordingDelegate : public HalcrestMultipleSelectDeviceViewControllerDelegate {
 public:
  // The selection is counted at the moment of dismissal; a screen without a selection counts as 0.
  void didDismiss(HalcrestMultipleSelectDeviceViewController& controller, bool success) override {
    outcomes.push_back(success);
    chosen = controller.selectedDevices() ? controller.selectedDevices()->size() : 0;
  }
  // One entry per call, so comparing with a one-element vector also proves that the screen did not
  // dismiss twice.
  std::vector<bool> outcomes;
  size_t chosen = 0;
};

class MultipleSelectTest : public settingstest::ScreenTest {
 protected:
  // Becoming the manager's delegate is the sign that the listing was read, since a failed listing
  // leaves the delegate unset. The ASSERT leaves just this helper when it fails; the calling test
  // goes on.
  void open() {
    screen->setDelegate(delegate);
    present(screen);
    ASSERT_TRUE(waitFor([&] { return manager->delegate() == screen; }));
    env.run(1);
  }
  // Reads a chosen device from its cell having an accessory view. A row without a cell becomes "?"
  // instead of being dropped, so positions still match the table.
  std::vector<std::string> rows() {
    std::vector<std::string> names;
    auto& table = *screen->tableView();
    for (int32_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
      const auto cell = table.cellForRowAtIndexPath({0, row});
      names.push_back(cell ? cell->textLabel()->text() : "?");
      if (cell && cell->accessoryView()) names.back() += " ✓";
    }
    return names;
  }
  // Fills in the ids alone, which is enough for the screen to leave those devices out.
  void serveLinked(const std::vector<std::string>& appDeviceIDs) {
    halcrest::PlixDeviceUserInfoResponse linked;
    for (const auto& id : appDeviceIDs) linked.add_plixdeviceuserinfo()->set_plixdeviceid(id);
    backend.route("GET", kDevicesPath, idletest::protobufReply(linked));
  }
  // Covers the whole test so far in request order and includes refused requests, because it reads
  // what was sent and not how it was answered.
  std::vector<std::string> linkedIDs() const {
    std::vector<std::string> ids;
    for (const auto& request : requestsTo("POST", kDevicesPath)) {
      halcrest::UserDeviceAssociationRequest sent;
      EXPECT_TRUE(sent.ParseFromString(request.body));
      ids.push_back(sent.plixdeviceid());
    }
    return ids;
  }

  std::shared_ptr<HalcrestMultipleSelectDeviceViewController> screen =
      std::make_shared<HalcrestMultipleSelectDeviceViewController>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(MultipleSelectTest, OffersTheOnlineDevicesThatAreNotLinkedAndFollowsArrivalsAndDepartures) {
  kbtest::FakeDialDevice tv;
  // The scanned device gets its app device id from this reply. app-1 is not among the linked ids
  // served below, so the device is offered.
  tv.server().route(
      "POST", "/setup/get_app_device_id",
      kbtest::TestHttpServer::Reply::text(200, R"({"app_device_id":"app-1"})", "application/json"));
  auto scanned = std::make_shared<PLXDevice>(tv.address(), 1);
  scanned->setDeviceID(tv.deviceID());
  scanned->setFriendlyName("Living Room");
  // The manager knows this device before the screen opens, so its row shows that earlier finds are
  // listed as well as later arrivals.
  manager->deviceDidComeOnline(scanned);
  ASSERT_TRUE(waitFor([&] { return manager->devices().size() == 1; }));
  manager->setDelegate({});
  serveLinked({"app-9"});
  open();
  EXPECT_EQ(screen->title.get(), "Choose devices");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Living Room"}));

  // app-9 is in the served listing and adds no row; app-3 is not and goes after Living Room.
  screen->halcrestDeviceDidComeOnline(device("app-9", "Linked already"));
  screen->halcrestDeviceDidComeOnline(device("app-3", "Den"));
  env.run(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Living Room", "Den"}));

  tapRow(*screen->tableView(), {0, 1});
  EXPECT_EQ(rows(), (std::vector<std::string>{"Living Room", "Den ✓"}));
  screen->halcrestDeviceDidGoOffline(device("app-3", "Den"));
  env.run(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Living Room"}));
  // The row is gone but the choice outlives it: the selection still holds app-3.
  ASSERT_TRUE(screen->selectedDevices());
  EXPECT_TRUE(screen->selectedDevices()->contains("app-3"));
}

TEST_F(MultipleSelectTest, FailedListingKeepsTheFirstListAndHearsNoDevices) {
  backend.route("GET", kDevicesPath, kbtest::TestHttpServer::Reply::text(500, "down"));
  screen->setDelegate(delegate);
  // Presented by hand, because open() would wait for a delegate that is not set after a failure.
  present(screen);
  ASSERT_TRUE(
      waitFor([&] { return driver.findByText("Your devices could not be loaded.") != nullptr; }));
  EXPECT_EQ(manager->delegate(), nullptr);
}

TEST_F(MultipleSelectTest, TappingADeviceTwiceChoosesNothingAndDoneThenDismissesWithNo) {
  open();
  screen->halcrestDeviceDidComeOnline(device("app-3", "Den"));
  tapRow(*screen->tableView(), {0, 0});
  tapRow(*screen->tableView(), {0, 0});
  EXPECT_EQ(rows(), (std::vector<std::string>{"Den"}));
  // The second tap takes the id out again and leaves an empty set, not a missing one.
  ASSERT_TRUE(screen->selectedDevices());
  EXPECT_TRUE(screen->selectedDevices()->empty());

  // With nothing chosen there is no question to confirm: the screen dismisses with false and sends
  // no request.
  screen->didTapDoneWithSelectDevices();
  env.run(1);
  EXPECT_EQ(delegate->outcomes, std::vector<bool>{false});
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(linkedIDs().empty());
}

TEST_F(MultipleSelectTest, EveryChosenDeviceIsLinkedInTurnAndOneFailureIsToldOnceAtTheEnd) {
  struct Case {
    std::string failing;
    bool success;
  };
  for (const auto& c : {Case{"", true}, Case{"app-2", false}}) {
    SCOPED_TRACE(c.failing);
    // The reply depends on the id in the body, so one device can be refused while the others are
    // linked. The id is captured by value because the route outlives this pass of the loop.
    backend.route("POST", kDevicesPath, [failing = c.failing](const auto& request) {
      halcrest::UserDeviceAssociationRequest sent;
      sent.ParseFromString(request.body);
      if (sent.plixdeviceid() == failing)
        return kbtest::TestHttpServer::Reply::text(500, "refused");
      return idletest::protobufReply(halcrest::UserDeviceAssociationResponse());
    });
    // A new screen and delegate per case, so that neither the selection nor the outcomes of the
    // first case carry over.
    screen = std::make_shared<HalcrestMultipleSelectDeviceViewController>();
    delegate = std::make_shared<RecordingDelegate>();
    // The recorded requests add up over both cases. The second case starts with 3 already there,
    // and the comparison below skips them.
    const auto before = linkedIDs().size();
    open();
    for (const auto* id : {"app-1", "app-2", "app-3"}) {
      screen->halcrestDeviceDidComeOnline(device(id, std::string("TV ") + id));
      // A new arrival is the last row: after the second one devices() has size 2, and row 1 is
      // tapped.
      tapRow(*screen->tableView(), {0, static_cast<int32_t>(screen->devices().size()) - 1});
    }
    screen->didTapDoneWithSelectDevices();
    tapText("OK");
    if (!c.success) {
      ASSERT_TRUE(waitFor([&] {
        return driver.findByText("The idle screen could not be added to every device.") != nullptr;
      }));
      // The delegate hears nothing while the failure dialog is up; the dismissal waits for its OK.
      EXPECT_TRUE(delegate->outcomes.empty());
      tapText("OK");
    }
    ASSERT_TRUE(waitFor([&] { return !delegate->outcomes.empty(); }));
    env.run(1);
    EXPECT_EQ(delegate->outcomes, std::vector<bool>{c.success});
    const auto ids = linkedIDs();
    // app-3 is expected in both cases, so a refusal of app-2 must not stop the devices after it.
    EXPECT_EQ(std::vector<std::string>(ids.begin() + static_cast<long>(before), ids.end()),
              (std::vector<std::string>{"app-1", "app-2", "app-3"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
  }
}

}  // namespace
