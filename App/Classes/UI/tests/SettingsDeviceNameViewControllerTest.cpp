/*
 * Tests the screen that renames a device, against a simulated device that answers requests. A save
 * trims the text and, if the name differs, sends it to the device while a loading screen is up.
 * Success updates the record, tells the scanner's listeners and returns to the previous screen;
 * failure shows an alert and stays. Tests start a save, wait until renaming has ended and then
 * compare the device, the record and the navigation stack.
 */
#include "App/Classes/UI/SettingsDeviceNameViewController.h"

#include <gmock/gmock.h>

#include "App/Classes/UI/DeviceNameView.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/tests/SimulatedDeviceScreensTest.h"

namespace {

using ::testing::ElementsAre;
using Fault = kbtest::SimulatedDevice::Fault;

// Records update calls alone, since a rename is expected to be announced through them.
class RecordingListener : public SetupDeviceScannerListener {
 public:
  void scanStarted() override {}
  void scanStopped() override {}
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>&) override {}
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>&) override {}
  void setupDeviceWasUpdated(const std::shared_ptr<SetupPlixDevice>& device) override {
    updated.push_back(device);
  }
  std::vector<std::shared_ptr<SetupPlixDevice>> updated;
};

class SettingsDeviceNameTest : public appscreenstest::SimulatedDeviceScreensTest {
 protected:
  void SetUp() override {
    SimulatedDeviceScreensTest::SetUp();
    // A skip or fatal failure in the base SetUp does not leave this function, and the steps below
    // need what the base prepares.
    if (IsSkipped() || HasFatalFailure()) return;
    scanner()->addSetupListener(listener);
    navigation = showInNavigation(root);
    screen = SettingsDeviceNameViewController::create(record);
    // Pushed on top of a root screen so that leaving after a save can be seen as the root being on
    // top again.
    navigation->pushViewController(screen, false);
    ui.run(1);
  }

  void save(const std::string& text) {
    screen->deviceNameView()->nameField()->setText(text);
    screen->didTapSave();
  }
  // Only says that the attempt is over. It is true after a failure too, and at once if none was
  // started, so callers check the resulting name themselves.
  bool renamed() {
    return runUntil([&] { return !screen->isRenaming(); }, 0.5);
  }
  std::size_t renameRequests() const {
    const auto paths = simulated->requestedPaths();
    return static_cast<std::size_t>(
        std::count(paths.begin(), paths.end(), "/setup/set_sorvik_info"));
  }

  std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<VELUINavigationController> navigation;
  std::shared_ptr<SettingsDeviceNameViewController> screen;
};

// The comparison is made after trimming: two leading spaces and a trailing tab around "Living
// Room" leave the old name, so no request is sent.
TEST_F(SettingsDeviceNameTest, AnUnchangedNameLeavesWithoutAskingTheDevice) {
  EXPECT_EQ(screen->deviceNameView()->nameField()->text(), "Living Room");
  save("  Living Room\t");
  ui.run(1);
  EXPECT_EQ(navigation->topController(), root);
  EXPECT_FALSE(screen->isRenaming());
  EXPECT_EQ(renameRequests(), 0u);
}

TEST_F(SettingsDeviceNameTest, ANewNameGoesToTheDeviceAndTheListHearsOfIt) {
  // A change of case alone counts as a new name, so the comparison must stay case-sensitive.
  save("LIVING ROOM");
  EXPECT_TRUE(screen->isRenaming());
  ASSERT_NE(screen->loadingViewController(), nullptr);
  ASSERT_TRUE(renamed());
  // Renaming ends before the loading screen is gone, so its removal is awaited separately before
  // the stack is looked at.
  ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() == nullptr; }));
  ui.run(1);
  EXPECT_EQ(simulated->name(), "LIVING ROOM");
  EXPECT_EQ(record->friendlyName(), "LIVING ROOM");
  EXPECT_THAT(listener->updated, ElementsAre(record));
  EXPECT_EQ(navigation->topController(), root);
  EXPECT_TRUE(alerts().empty());
}

// Pasted over the whole name, text copied from elsewhere with a line break and a tab reaches
// the device on one line and without a control character.
TEST_F(SettingsDeviceNameTest, APastedNameReachesTheDeviceOnOneLine) {
  const auto field = screen->deviceNameView()->nameField();
  // The selection counts text units, not bytes. It covers the whole old name, so the inserted text
  // replaces it instead of being added.
  field->setSelectedRange({0, static_cast<std::int32_t>(field->textUnits().size())});
  field->insertText("Line1\nLine2\ttab\n");
  screen->didTapSave();
  ASSERT_TRUE(renamed());
  // Both line breaks are dropped without a replacement, which joins "Line1" and "Line2", while the
  // tab turns into a single space.
  EXPECT_EQ(simulated->name(), "Line1Line2 tab");
  EXPECT_EQ(record->friendlyName(), "Line1Line2 tab");
}

TEST_F(SettingsDeviceNameTest, AFailedRenameKeepsTheTextForAnotherTry) {
  simulated->inject(Fault::kErrorStatus);
  save("Kitchen");
  ASSERT_TRUE(runUntil([&] { return !screen->isRenaming(); }, 1));
  ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() == nullptr; }));
  EXPECT_THAT(alertTitles(), ElementsAre("The device could not be renamed to Kitchen."));
  EXPECT_EQ(navigation->topController(), screen);
  EXPECT_EQ(record->friendlyName(), "Living Room");
  EXPECT_EQ(screen->deviceNameView()->nameField()->text(), "Kitchen");
  // A failed attempt must not be announced, or lists would show a name the device does not have.
  EXPECT_THAT(listener->updated, ElementsAre());

  simulated->clear(Fault::kErrorStatus);
  // The failed attempt has already been counted, so the retry is measured against this number and
  // not against zero.
  const auto before = renameRequests();
  screen->didTapSave();
  EXPECT_NE(screen->loadingViewController(), nullptr);
  ASSERT_TRUE(renamed());
  EXPECT_GT(renameRequests(), before);
  EXPECT_EQ(simulated->name(), "Kitchen");
}

}  // namespace
