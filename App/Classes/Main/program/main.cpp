// The Kestrelbox companion app in a desktop window that shows a phone (the window's menu
// switches to another device). An optional URL is handed to the app as its launch URL, as
// another app would open it.
//
//   kestrelbox [launch URL]
//   kestrelbox --help

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "App/Classes/Main/AppMain.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Url.h"
#include "platform/host/HostWindow.h"
#include "platform/system/StopSignals.h"
#include "platform/ui/Application.h"

namespace {

// Shared libraries' initialisers run before main and may start threads (the web engine's do):
// the stop signals are blocked before any of them, so every thread inherits the block.
[[gnu::used, gnu::section(".preinit_array")]] constexpr auto kBlockStopSignals =
    &platform::StopSignals::blockAtLoad;

constexpr const char* kUsage =
    "Usage: kestrelbox [launch URL]\n"
    "       kestrelbox --help\n"
    "\n"
    "Runs the Kestrelbox companion app in a window that shows a phone; the window's menu\n"
    "switches to a tablet or another screen size and turns the device. A launch URL opens\n"
    "the app as another app would open it with that URL.\n";

struct Arguments {
  std::optional<std::string> launchURL;
  bool help = false;
};

// The arguments, or why they are wrong.
std::variant<Arguments, std::string> parse(int argc, char** argv) {
  Arguments arguments;
  if (argc > 2) return "one launch URL at most, " + std::to_string(argc - 1) + " arguments given";
  if (argc < 2) return arguments;
  const std::string argument = argv[1];
  if (argument == "--help" || argument == "-h") {
    arguments.help = true;
    return arguments;
  }
  if (argument.empty()) return std::string("the launch URL is empty");
  if (argument.starts_with("-")) return "unknown option " + argument;
  const auto url = platform::Url::parse(argument);
  if (!url)
    return "the launch URL " + argument +
           " is not a URL (spaces, control characters or a broken %-escape)";
  if (!url->isAbsolute()) return "the launch URL " + argument + " has no scheme";
  arguments.launchURL = argument;
  return arguments;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = parse(argc, argv);
  if (const auto* wrong = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "kestrelbox: %s\n\n%s", wrong->c_str(), kUsage);
    return 2;
  }
  const auto* arguments = &std::get<Arguments>(parsed);
  if (arguments->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const platform::StopSignals stopSignals;
  if (!platform::HostWindow::initializeToolkit()) {
    std::fputs("kestrelbox: no display\n", stderr);
    return 1;
  }
  {
    AppMain::installFeedbackScreens();
    AppMain::installIdleScreenManager();
    platform::HostWindow host("Kestrelbox", platform::PlatformProfile::phone(), [&](const auto&) {
      AppDelegate::LaunchOptions options;
      options.url = arguments->launchURL;
      return std::static_pointer_cast<void>(AppMain::launch({}, options));
    });
    // Termination and interruption close the window, so the app hears that it terminates.
    const auto closer = stopSignals.watch([&host] { host.close(); });
    // Said once the window has shown the first screen.
    host.whenFirstDrawn([] {
      const auto app = AppDelegate::shared();
      say("kestrelbox: showing app state " + std::to_string(app ? app->appState() : 0));
    });
    host.runUntilClosed();
    platform::ApplicationLifecycle::shared().terminate();
    // The app goes while the main thread's transfer engine is there: its requests in flight
    // (a found device's info, say) cancel into it. At exit that engine would be gone first.
    platform::Application::shared()->setDelegate(nullptr);
  }
  AppMain::removeSharedServices();
  return 0;
}
