// A small program on the desktop host for its frame test: a spinner alone on a phone screen
// without a status bar, a blue square seen through a mask that turns once a second for ever,
// which is the screen's only animation. Once shown it says where the spinner lies in the
// window's surface ("ready spinner=<left>,<top>,<right>,<bottom>"). "quit" on standard input
// starts a fade of the spinner and ends the program at once, while frames are pending.
//
// Lines that change the screen: "stop" (the spinner stops turning), "slide" (it moves down),
// "fade" (it half fades) and "rotate" (the device turns to the left). Once the window composes
// no more frames after one, the program writes the compositor's last frame, as the display shows
// it, to the given PNG file and says where the display starts in the window's surface
// ("still <line> <left>,<top>").
//
//   host_spinner_demo [frame.png]

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/host/DisplayTransform.h"
#include "platform/host/HostWindow.h"
#include "platform/host/tests/demo/DemoProgram.h"
#include "platform/ui/Application.h"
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
  std::shared_ptr<Layer> mask;
};

std::shared_ptr<Scene> makeScene(const std::shared_ptr<Screen>& screen) {
  auto scene = std::make_shared<Scene>();
  scene->window = Window::make(screen);
  scene->window->setBackgroundColor(Color::white(1));
  scene->spinner = View::make(kSpinnerFrame);
  scene->spinner->setBackgroundColor(Color::rgba(0.1f, 0.3f, 0.9f));
  // Half of the square shows, the half the turning mask covers.
  Application::shared()->setStatusBarHidden(true);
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
  scene->mask = mask;
  scene->window->addSubview(scene->spinner);
  scene->window->makeKeyAndVisible();
  return scene;
}

void change(Scene& scene, const std::string& line) {
  if (line == "stop") {
    scene.mask->removeAnimation("turn");
  } else if (line == "slide") {
    View::animate(0.3, [&] { scene.spinner->setFrame(kSpinnerFrame.offsetBy(0, 150)); });
  } else if (line == "fade") {
    View::animate(0.3, [&] { scene.spinner->setAlpha(0.5f); });
  } else if (line == "rotate") {
    Application::shared()->rotate(InterfaceOrientation::LandscapeLeft);
  }
}

// Real time on purpose: the window draws when the display says so. Still means no frame composed
// over a fifth of a second and none wanted: on a loaded machine the window may compose none for
// that long while a change still runs.
class Stillness {
 public:
  Stillness(const HostWindow& host, std::string path) : host_(host), path_(std::move(path)) {}

  void await(const std::string& change) {
    change_ = change;
    frames_ = host_.framesComposed();
    next_ = RunLoop::main().postAfter(0.2, [this] { check(); });
  }

 private:
  void check() {
    if (host_.framesComposed() != frames_ || host_.framePending()) return await(change_);
    const auto frame = host_.composedFrame();
    const auto png = frame ? frame->pngData() : std::vector<std::uint8_t>{};
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const auto& screen = *host_.screen();
    say("still " + change_ + " " +
        surfacePoint(host_, DisplayTransform::of(screen).toScreen({0, 0})));
  }

  const HostWindow& host_;
  std::string path_;
  std::string change_;
  std::uint64_t frames_ = 0;
  TaskHandle next_;
};

}  // namespace

int main(int argc, char** argv) {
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
    Stillness stillness(host, argc > 1 ? argv[1] : "frame.png");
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
        },
        [&](const std::string& line) {
          change(*scene, line);
          stillness.await(line);
        });
  }
  say("bye");
  return 0;
}
