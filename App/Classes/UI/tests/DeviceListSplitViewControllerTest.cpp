/*
 * Exercises the split view's right pane as its state and selected device change, on a pad profile.
 * Selecting a device shows its settings screen, while the other states show pages of their own,
 * and the tests compare pointers to tell a reused screen from a rebuilt one. Offline reports
 * arrive by direct call or through the scanner. Further tests cover release of the split view,
 * memory warnings and calls made without the arguments they need.
 */
#include "App/Classes/UI/DeviceListSplitViewController.h"

#include "App/Classes/UI/DeviceListTableViewController.h"
#include "App/Classes/UI/SettingsDeviceViewController.h"
#include "App/Classes/UI/tests/AppScreensTestSupport.h"

namespace {

class DeviceListSplitViewTest : public appscreenstest::AppScreensTest {
 protected:
  DeviceListSplitViewTest() : AppScreensTest(platform::PlatformProfile::pad()) {
    // Each call makes a new controller, so getting the same pointer back later means the split
    // view kept its page.
    context->addDeviceHelp = [] { return std::make_shared<platform::ViewController>(); };
    context->versionError = [] { return std::make_shared<platform::ViewController>(); };
    show(split);
  }

  std::shared_ptr<platform::ViewController> rightPane() const {
    return split->viewControllers().at(1);
  }

  // Declared before the split view because members are initialised in order and create() takes it.
  // The constructor body fills in the page factories afterwards, through the shared pointer,
  // before the split view is shown.
  std::shared_ptr<DeviceScreenContext> context = std::make_shared<DeviceScreenContext>();
  std::shared_ptr<DeviceListSplitViewController> split =
      DeviceListSplitViewController::create(context);
  std::shared_ptr<SetupPlixDevice> living = device("Living Room", "a");
  std::shared_ptr<SetupPlixDevice> bedroom = device("Bedroom", "b");
};

TEST_F(DeviceListSplitViewTest, TheRightPaneFollowsTheStateAndTheShownDevice) {
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateNoSelection);
  EXPECT_EQ(split->viewControllers().at(0), split->masterViewNavigationController());
  // Held so that the end of the offline steps can check that this very page returns.
  const auto noSelection = rightPane();

  split->setSelectedDevice(living);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateDevice);
  EXPECT_EQ(rightPane(), split->detailViewNavigationController());
  const auto settings = split->detailViewController();
  EXPECT_EQ(settings->device(), living);

  // Another device re-uses the settings screen, back at its root.
  split->detailViewNavigationController()->pushViewController(
      std::make_shared<platform::ViewController>(), false);
  ui.run(1);
  split->setSelectedDevice(bedroom);
  ui.run(1);
  EXPECT_EQ(split->detailViewController(), settings);
  EXPECT_EQ(settings->device(), bedroom);
  // The pushed screen had made the stack two deep, so a size of 1 shows that it was popped.
  EXPECT_EQ(split->detailViewNavigationController()->viewControllers().size(), 1u);

  // Only the shown device going offline clears the right pane.
  split->setupDeviceDidGoOffline(living);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateDevice);
  split->setupDeviceDidGoOffline(bedroom);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateNoSelection);
  EXPECT_EQ(split->selectedDevice(), nullptr);
  EXPECT_EQ(rightPane(), noSelection);

  // The add-device help clears the selection: a later report for the old device changes nothing.
  split->setSelectedDevice(living);
  split->setState(DeviceListSplitViewController::kStateAddDeviceHelp);
  const auto help = rightPane();
  // Living was the selected device until the help state replaced it, so this report would clear
  // the pane if the selection had been kept.
  split->setupDeviceDidGoOffline(living);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateAddDeviceHelp);
  // Selecting null leads to the no-selection state even from the help page, where no device was
  // selected.
  split->setSelectedDevice(nullptr);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateNoSelection);
}

TEST_F(DeviceListSplitViewTest, HearsTheScannerUntilItGoes) {
  split->setSelectedDevice(living);
  scanner()->addSetupDevice(living);
  // The removal reaches the split view through the scanner, not by a direct call as in the test
  // above.
  scanner()->removeSetupDevice(living);
  EXPECT_EQ(split->state(), DeviceListSplitViewController::kStateNoSelection);

  std::weak_ptr<DeviceListSplitViewController> gone = split;
  // The window and the fixture each own the split view, so both must let go before it can be
  // destroyed. The run that follows lets pending work finish before the weak pointer is checked.
  ui.window->setRootViewController(nullptr);
  split.reset();
  ui.run(1);
  EXPECT_TRUE(gone.expired());
  // Nothing is told any more (a dangling listener would crash here under the sanitizer).
  scanner()->addSetupDevice(living);
  scanner()->removeSetupDevice(living);
}

TEST_F(DeviceListSplitViewTest, AMemoryWarningDropsOnlyThePagesNotShown) {
  split->setState(DeviceListSplitViewController::kStateAddDeviceHelp);
  const auto help = rightPane();
  split->setState(DeviceListSplitViewController::kStateVersionError);
  const auto versionError = rightPane();
  split->setState(DeviceListSplitViewController::kStateAddDeviceHelp);
  // Both pages have been built by now, but only the help page is showing, so it must survive the
  // warning and the version error page must not.
  driver.receiveMemoryWarning();
  split->setState(DeviceListSplitViewController::kStateNoSelection);
  split->setState(DeviceListSplitViewController::kStateAddDeviceHelp);
  EXPECT_EQ(rightPane(), help);
  split->setState(DeviceListSplitViewController::kStateVersionError);
  // The local pointer keeps the old page alive, so a new page cannot reuse its address and a
  // different pointer proves a rebuild.
  EXPECT_NE(rightPane(), versionError);

  // After a warning in state 0 a device still shows, on the kept settings screen.
  split->setSelectedDevice(living);
  const auto settings = split->detailViewController();
  split->setState(DeviceListSplitViewController::kStateNoSelection);
  driver.receiveMemoryWarning();
  split->setSelectedDevice(bedroom);
  EXPECT_EQ(split->detailViewController(), settings);
  EXPECT_EQ(settings->device(), bedroom);
  EXPECT_EQ(rightPane(), split->detailViewNavigationController());
}

using DeviceListSplitViewDeathTest = DeviceListSplitViewTest;

TEST_F(DeviceListSplitViewDeathTest, StatesNeedTheirArguments) {
  // setState carries no device, so the device state can be entered only once one is selected. The
  // fixture starts with none.
  EXPECT_DEATH(split->setState(DeviceListSplitViewController::kStateDevice),
               "Set a device to switch to the device state");
  EXPECT_DEATH(split->setState(7), "Unknown state 7");
  EXPECT_DEATH(split->detailViewNavigationController(),
               "Can't get detailViewNavigationController without a selected device");
}

}  // namespace
