// A small program on the desktop host for its input test: two text fields over a tall scroll
// view on a phone screen. It reports on standard output what reached it: the first field's text
// after each edit ("text ..."), the second's ("second ..."), the return key in either ("return
// text", "return second"), the scroll view's offset after each move ("offset X,Y"). Commands on
// standard input: "quit" ends it; "colour RRGGBB" paints the window's background, in the input's
// callback and with no other work after it; "copy PATH" copies the file's text as the app copies
// a field's, and says "copied".
//
//   host_input_demo

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostWindow.h"
#include "platform/host/tests/demo/DemoProgram.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform;
using demo::say;

constexpr Rect kFieldFrame{{20, 40}, {280, 36}};
constexpr Rect kScrollFrame{{20, 120}, {280, 300}};
constexpr Rect kSecondFieldFrame{{20, 80}, {280, 32}};

std::string at(const HostWindow& host, const Rect& rect) {
  const Point p = host.surfacePoint({rect.midX(), rect.midY()});
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

class OffsetLog : public ScrollViewDelegate {
 public:
  bool scrollViewDidScroll(ScrollView& scrollView) override {
    const Point offset = scrollView.contentOffset();
    say("offset " + std::to_string(static_cast<int>(offset.x)) + "," +
        std::to_string(static_cast<int>(offset.y)));
    return true;
  }
};

class ReturnLog : public TextFieldDelegate {
 public:
  explicit ReturnLog(std::string name) : name_(std::move(name)) {}
  std::optional<bool> textFieldShouldReturn(TextField& /*field*/) override {
    say("return " + name_);
    return false;
  }

 private:
  std::string name_;
};

struct Scene {
  std::shared_ptr<Window> window;
  std::shared_ptr<OffsetLog> offsets = std::make_shared<OffsetLog>();
  std::vector<std::shared_ptr<ReturnLog>> returns;
};

void addField(Scene& scene, const Rect& frame, const std::string& name) {
  auto field = View::make<TextField>(frame);
  field->setBackgroundColor(Color::white(1));
  field->addHandler(
      [name](Control& sender) { say(name + " " + static_cast<TextField&>(sender).text()); },
      ControlEventEditingChanged);
  scene.returns.push_back(std::make_shared<ReturnLog>(name));
  field->setDelegate(scene.returns.back());
  scene.window->addSubview(field);
}

void copy(const std::string& command) {
  if (!command.starts_with("copy ")) return;
  std::ifstream file(command.substr(5), std::ios::binary);
  Pasteboard::general()->setString(
      std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  say("copied");
}

void paint(Window& window, const std::string& command) {
  if (!command.starts_with("colour ")) return;
  const auto rgb = static_cast<unsigned>(std::stoul(command.substr(7), nullptr, 16));
  auto channel = [rgb](int shift) { return static_cast<float>((rgb >> shift) & 0xff) / 255; };
  window.setBackgroundColor(Color::rgba(channel(16), channel(8), channel(0)));
}

std::shared_ptr<Scene> makeScene(const std::shared_ptr<Screen>& screen) {
  auto scene = std::make_shared<Scene>();
  scene->window = Window::make(screen);
  scene->window->setBackgroundColor(Color::white(0.9f));
  addField(*scene, kFieldFrame, "text");
  addField(*scene, kSecondFieldFrame, "second");
  auto scrollView = View::make<ScrollView>(kScrollFrame);
  scrollView->setBackgroundColor(Color::rgba(0.2f, 0.4f, 0.8f));
  scrollView->setContentSize({280, 3000});
  scrollView->setDelegate(scene->offsets);
  scene->window->addSubview(scrollView);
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
    HostWindow host("Host Input Demo", PlatformProfile::phone(), [&](const auto& screen) {
      scene = makeScene(screen);
      return std::static_pointer_cast<void>(scene);
    });
    demo::runUntilQuit(
        host,
        [&] {
          return "ready field=" + at(host, kFieldFrame) + " scroll=" + at(host, kScrollFrame) +
                 " second=" + at(host, kSecondFieldFrame);
        },
        [&] { host.close(); },
        [&](const std::string& command) {
          paint(*scene->window, command);
          copy(command);
        });
  }
  say("bye");
  return 0;
}
