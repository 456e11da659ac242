#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/Classes/App/AppWebPages.h"
#include "App/Classes/UI/DeviceListFooterView.h"
#include "App/Classes/UI/DiscoverAppsView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Window.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;
using platform::View;

namespace {

std::shared_ptr<DiscoverAppsView> laidOut(const Rect& frame) {
  auto view = View::make<DiscoverAppsView>(frame);
  view->setNeedsLayout();
  view->layoutIfNeeded();
  return view;
}

TEST(DiscoverAppsViewTest, InAWidePaneTheIconStandsLeftOfTheText) {
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::pad());
  const auto view = laidOut({0, 0, 700, 900});
  const Rect icon = view->plixImageView()->frame();
  const Rect text = view->textView()->frame();
  const Rect title = view->titleLabel()->frame();
  EXPECT_EQ(text.size.width, 373) << "the narrow content width of a tablet";
  EXPECT_EQ(text.minX(), icon.maxX() + 8);
  EXPECT_NEAR(icon.midY(), 450, 0.5);
  EXPECT_NEAR((icon.minX() + text.maxX()) * 0.5f, 350, 0.5) << "icon and text centred together";
  EXPECT_EQ(title.maxY(), text.minY()) << "the title sits right above the text";
  EXPECT_EQ(title.minX(), text.minX() + 8);
  EXPECT_EQ(view->discoverAppsButton()->frame().minY(), text.maxY() + 45);
  EXPECT_EQ(view->discoverAppsButton()->frame().midX(), 350);
}

TEST(DiscoverAppsViewTest, WhenTheyDoNotFitTheIconStandsAboveTheTitle) {
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::phone());
  const auto view = laidOut({0, 0, 320, 568});
  const Rect icon = view->plixImageView()->frame();
  const Rect text = view->textView()->frame();
  const Rect title = view->titleLabel()->frame();
  EXPECT_EQ(text.size.width, 296);
  EXPECT_EQ(text.midX(), 160);
  EXPECT_EQ(icon.midX(), 160);
  EXPECT_EQ(icon.maxY(), text.minY() - 20 - title.size.height);
  EXPECT_EQ(title.maxY(), text.minY());
}

TEST(DiscoverAppsViewTest, TheButtonOpensTheAppsPage) {
  kbtest::UiWindowTestEnvironment ui;
  const auto launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  launcher->setHandledSchemes({"http"});
  platform::UrlLauncher::setShared(launcher);
  const auto view = laidOut(ui.window->bounds());
  ui.window->addSubview(view);
  platform::UiDriver driver;
  driver.tap(*view->discoverAppsButton());
  EXPECT_EQ(launcher->openedUrls(), (std::vector<std::string>{AppWebPages::appsPageURL()}));
  platform::UrlLauncher::setShared(nullptr);
}

TEST(DeviceListFooterViewTest, MeasuresAsTheSumOfItsParts) {
  kbtest::UiTestEnvironment ui;
  const auto footer = View::make<DeviceListFooterView>();
  const float text = plx_sizeThatFitsMaxWidth(*footer->textView(), 320).height;
  const float button = footer->discoverAppsButton()->frame().size.height;
  EXPECT_EQ(footer->sizeThatFits({320, 10}), (platform::Size{320, 9 + text + 20 + button + 20}));
  EXPECT_EQ(footer->discoverAppsButton()->allControlEvents(), 0u) << "its owner wires it";

  footer->setFrame({{0, 0}, footer->sizeThatFits({320, 10})});
  footer->layoutIfNeeded();
  EXPECT_EQ(footer->dividerView()->frame(), (Rect{0, 0, 320, 1}));
  EXPECT_EQ(footer->textView()->frame().minY(), 9);
  EXPECT_EQ(footer->discoverAppsButton()->frame().maxY(), footer->bounds().maxY() - 20);
}

}  // namespace
