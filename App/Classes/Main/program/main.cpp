// The Kestrelbox companion app in a desktop window that shows a phone (the window's menu
// switches to another device). An optional URL is handed to the app as its launch URL, as
// another app would open it. One instance runs per user session: a later start hands its URL
// to the running one and ends.
//
//   kestrelbox [launch URL]
//   kestrelbox --install-desktop-entry
//   kestrelbox --help

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "App/Classes/Main/AppLaunchURL.h"
#include "App/Classes/Main/AppMain.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Bundle.h"
#include "platform/core/ProcessInfo.h"
#include "platform/host/HostWindow.h"
#include "platform/system/DesktopEntry.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/StopSignals.h"
#include "platform/ui/Application.h"
#include "toolbox/VXTLogger.h"

namespace {

// Shared libraries' initialisers run before main and may start threads (the web engine's do):
// the stop signals are blocked before any of them, so every thread inherits the block.
[[gnu::used, gnu::section(".preinit_array")]] constexpr auto kBlockStopSignals =
    &platform::StopSignals::blockAtLoad;

constexpr const char* kUsage =
    "Usage: kestrelbox [launch URL]\n"
    "       kestrelbox --install-desktop-entry\n"
    "       kestrelbox --help\n";

constexpr const char* kHelp =
    "\n"
    "Runs the Kestrelbox companion app in a window that shows a phone. The window's\n"
    "menu turns the device, switches between phone and tablet and offers the screen\n"
    "sizes of the device shown; a new device or size starts the app anew on it.\n"
    "\n"
    "A launch URL is handed to the app as if another app had opened it: a sign-in\n"
    "callback, or an x-callback call. A device, size or URL chosen once \"Set up\" is\n"
    "pressed waits for the set-up to end. An empty or malformed URL, or one of a\n"
    "scheme the app does not open (it opens those of resources/Info.json, in upper\n"
    "or lower case), is refused with its reason, which names the URL in single\n"
    "quotes, a long one by its start and length, and the program ends with exit\n"
    "status 2, as it does for any other wrong argument. A URL reaches the app whole\n"
    "up to 131,071 bytes, all that one command-line argument holds on Linux; with a\n"
    "longer one the system refuses to start the program\n"
    "(\"Argument list too long\").\n"
    "\n"
    "One instance runs per user session: started again, kestrelbox hands its launch\n"
    "URL to the running app, which opens it as it opens a launch URL, and ends; with\n"
    "a URL or without one, the running app's window comes to the front (restored\n"
    "from a minimise, raised and given the keys).\n"
    "\n"
    "--install-desktop-entry writes the program's desktop entry to\n"
    "$XDG_DATA_HOME/applications and makes it the handler of the app's URL schemes\n"
    "in $XDG_CONFIG_HOME/mimeapps.list, so that URLs the browser or other programs\n"
    "open (the browser sign-in's callback, other apps' calls) reach the app, and\n"
    "ends.\n";

struct Arguments {
  std::optional<std::string> launchURL;
  bool help = false;
  bool installDesktopEntry = false;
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
  if (argument == "--install-desktop-entry") {
    arguments.installDesktopEntry = true;
    return arguments;
  }
  if (argument.starts_with("-")) return "unknown option " + AppLaunchURL::named(argument);
  if (auto why = AppLaunchURL::whyNotOpened(argument)) return std::move(*why);
  arguments.launchURL = argument;
  return arguments;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Writes the program's desktop entry, with the URL schemes of the app's information, for the
// user; 0, or 1 with the reason.
int installDesktopEntry() {
  const auto& bundle = platform::Bundle::main();
  platform::DesktopEntry entry;
  entry.applicationId = bundle.bundleIdentifier().value_or("");
  entry.name = bundle.infoString("CFBundleDisplayName").value_or("Kestrelbox");
  entry.executable = platform::ProcessInfo::executablePath().value_or("");
  entry.urlSchemes = bundle.urlSchemes();
  const auto dataHome = platform::DesktopEntry::defaultDataHome();
  const auto configHome = platform::DesktopEntry::defaultConfigHome();
  if (dataHome.empty() || configHome.empty()) {
    std::fputs("kestrelbox: neither XDG_DATA_HOME/XDG_CONFIG_HOME nor HOME is set\n", stderr);
    return 1;
  }
  if (const auto error = entry.install(dataHome, configHome)) {
    std::fprintf(stderr, "kestrelbox: the desktop entry was not installed: %s\n",
                 error->localizedDescription().c_str());
    return 1;
  }
  say("kestrelbox: wrote " + dataHome + "/applications/" + entry.applicationId +
      ".desktop and made it the handler of its URL schemes in " + configHome + "/mimeapps.list");
  return 0;
}

// Each hand-over's URLs reach the app as a launch URL does, and the window comes to the front:
// the user turns to what a start again, or a URL they followed, opens. A hand-over of nothing
// the app opens leaves the window where it is. Hand-overs arrive on the main run loop, which
// runs only while the window, and the app in it, are there.
void openHandedOver(const std::vector<std::string>& urls, platform::HostWindow* host) {
  if (urls.empty()) {
    if (host) host->present();
    return;
  }
  const auto app = AppDelegate::shared();
  if (!app) return;
  bool opened = false;
  for (const auto& url : urls) {
    // A start of another build may hand over what this one does not open.
    if (AppLaunchURL::whyNotOpened(url)) {
      VXTLogger::sharedLogger()->logInfo("kestrelbox does not open the handed-over URL %@",
                                         AppLaunchURL::named(url));
      continue;
    }
    app->applicationOpenURL(url, std::nullopt, std::nullopt);
    opened = true;
  }
  if (!opened) return;
  if (host) host->present();
  say("kestrelbox: showing app state " + std::to_string(app->appState()));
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
    std::printf("%s%s", kUsage, kHelp);
    return 0;
  }
  if (arguments->installDesktopEntry) return installDesktopEntry();
  const platform::StopSignals stopSignals;
  // The instance is met, and the desktop knows the windows, by the name of the desktop entry.
  const auto applicationId = platform::Bundle::main().bundleIdentifier().value_or("");
  // The running instance takes this start's URL, else this process becomes the running one.
  platform::HostWindow* host = nullptr;  // while the window is there
  std::vector<std::string> urls;
  if (arguments->launchURL) urls.push_back(*arguments->launchURL);
  std::optional<platform::Error> claimError;
  auto claim = platform::SingleInstance::claim(
      applicationId, urls, [&host](const auto& handed) { openHandedOver(handed, host); },
      platform::SingleInstance::defaultDirectory(), &claimError);
  if (claim.handedOver) {
    if (claim.notHandedOver.empty()) return 0;
    // It stopped taking hand-overs: the URL itself fits one.
    std::fprintf(stderr, "kestrelbox: the running instance did not take the launch URL %s\n",
                 AppLaunchURL::named(claim.notHandedOver.front()).c_str());
    return 1;
  }
  if (!claim.instance)
    VXTLogger::sharedLogger()->logInfo(
        "kestrelbox runs as an instance of its own: %@",
        claimError ? claimError->localizedDescription() : std::string("no claim"));
  if (!platform::HostWindow::initializeToolkit(applicationId)) {
    std::fputs("kestrelbox: no display\n", stderr);
    return 1;
  }
  {
    AppMain::installFeedbackScreens();
    AppMain::installIdleScreenManager();
    AppDelegate::LaunchOptions options;
    options.url = arguments->launchURL;
    // Each new device or size starts the app anew, without this start's URL.
    const auto launchApp = AppMain::launcher(std::move(options));
    platform::HostWindow window(
        "Kestrelbox", platform::PlatformProfile::phone(),
        [&launchApp](const auto&) { return std::static_pointer_cast<void>(launchApp({})); });
    host = &window;
    // Termination and interruption close the window, so the app hears that it terminates.
    const auto closer = stopSignals.watch([&window] { window.close(); });
    // Said once the window has shown the first screen.
    window.whenFirstDrawn([] {
      const auto app = AppDelegate::shared();
      say("kestrelbox: showing app state " + std::to_string(app ? app->appState() : 0));
    });
    window.runUntilClosed();
    // A start from now on runs as its own instance: this one ends.
    claim.instance.reset();
    host = nullptr;
    platform::ApplicationLifecycle::shared().terminate();
    // The app goes while the main thread's transfer engine is there: its requests in flight
    // (a found device's info, say) cancel into it. At exit that engine would be gone first.
    platform::Application::shared()->setDelegate(nullptr);
  }
  AppMain::removeSharedServices();
  return 0;
}
