// A small program on the desktop host for its frame test: a spinner alone on a phone screen, a
// blue square seen through a mask that turns once a second for ever, which is the screen's only
// animation. Once shown it says where the spinner lies in the window's surface ("ready
// spinner=<left>,<top>,<right>,<bottom>"). "quit" on standard input starts a fade of the
// spinner and ends the program at once, while frames are pending.
//
//   host_spinner_demo

#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/host/HostWindow.h"
#include "platform/host/tests/demo/DemoProgram.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform;
using demo::say;

constexpr Rect kSpinnerFrame{{110, 234}, {100, 100}};

std::string surfacePoint(const HostWindow& host, Point point) {
  const Point p = host.surfacePoint(point);
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

struct Scene {
  std::shared_ptr<Window> window;
  std::shared_ptr<View> spinner;
};

std::shared_ptr<Scene> makeScene(const std::shared_ptr<Screen>& screen) {
  auto scene = std::make_shared<Scene>();
  scene->window = Window::make(screen);
  scene->window->setBackgroundColor(Color::white(1));
  scene->spinner = View::make(kSpinnerFrame);
  scene->spinner->setBackgroundColor(Color::rgba(0.1f, 0.3f, 0.9f));
  // Half of the square shows, the half the turning mask covers.
  auto mask = ShapeLayer::create();
  mask->setFrame(scene->spinner->bounds());
  Path half;
  half.addRect({0, 0, kSpinnerFrame.width() / 2, kSpinnerFrame.height()});
  mask->setPath(half);
  scene->spinner->layer().setMask(mask);
  auto turn = BasicAnimation::withKeyPath("transform.rotation");
  turn->setFromValue(AnimationValue(0.0f));
  turn->setToValue(AnimationValue(2 * std::numbers::pi_v<float>));
  turn->setDuration(1);
  turn->setRepeatCount(std::numeric_limits<float>::infinity());
  mask->addAnimation(turn, "turn");
  scene->window->addSubview(scene->spinner);
  scene->window->makeKeyAndVisible();
  return scene;
}

}  // namespace

int main() {
  if (!HostWindow::initializeToolkit()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  {
    std::shared_ptr<Scene> scene;
    HostWindow host("Host Spinner Demo", PlatformProfile::phone(), [&](const auto& screen) {
      scene = makeScene(screen);
      return std::static_pointer_cast<void>(scene);
    });
    demo::runUntilQuit(
        host,
        [&] {
          return "ready spinner=" + surfacePoint(host, kSpinnerFrame.origin) + "," +
                 surfacePoint(host, {kSpinnerFrame.maxX(), kSpinnerFrame.maxY()});
        },
        [&] {
          // Run-loop work, as the app's own: the host asks for the fade's frames after it.
          RunLoop::main().post([&] {
            View::animate(0.3, [&] { scene->spinner->setAlpha(0); });
            host.close();
          });
        });
  }
  say("bye");
  return 0;
}
