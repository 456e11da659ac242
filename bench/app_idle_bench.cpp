// The kestrelbox program itself, on a virtual display inside its own session bus (and, as
// root, its own network namespace): the time from its start to its first drawn screen, and the
// CPU it uses while nothing happens on that screen, as a share of one core, for the program
// and for its web processes; and the same CPU share while a spinner turns, in the program and
// in the desktop host's spinner demo. Real time on purpose: that is what the user waits and pays.
//
//   [KESTRELBOX=<another build of the program>] [HOST_SPINNER_DEMO=<another build of the demo>]
//   app_idle_bench [--benchmark_filter=...]
//
// Counters: startup_s (start to the first drawn screen), idle_cpu_pct (the program),
// web_cpu_pct (its child processes: WebKit's network and web processes).
//
// The peers are the floor a desktop program starts from, run the same way by this binary
// (--peer): a GTK 4 window with one drawing area that does nothing (beside the native screens),
// the same window showing a short page in WebKit's web view (beside the terms page, a web page),
// and the same window with one turning GtkSpinner (beside the turning spinners), all drawn with
// Cairo and without OpenGL as the program is.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a program runs before it is counted, and for how long it is counted.
struct Span {
  double settle;
  double count;
};
// At rest means after what a screen still does once shown: WebKit collects the page's garbage
// some 15 s after showing it, and the home's back-to-the-caller banner leaves after some 50 s.
// The kernel counts CPU time in hundredths of a second: 30 s tell 0.033 % of a core apart.
constexpr Span kAtRest{60, 30};
// A spinner turns from its first frame; the start screen's while its device search lasts (4 s
// from its appearance).
constexpr Span kStartScreenTurning{0, 3};
constexpr Span kTurning{2, 10};
constexpr const char* kPeerDrawn = "peer: first frame drawn\n";

// CPU seconds (user and system) the process has used.
double cpuSeconds(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  // One line; read by the stream, which takes a read that fails as the process goes as the end.
  std::string text;
  std::getline(stat, text);
  // The fields after the command name, which may hold spaces, start after its ")".
  if (text.rfind(')') == std::string::npos) return 0;  // gone
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int index = 3; fields >> field && index <= 15; ++index)
    if (index == 14 || index == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<std::string> descendants(const std::string& pid) {
  std::vector<std::string> found{pid};
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::ifstream children("/proc/" + found[i] + "/task/" + found[i] + "/children");
    for (std::string child; children >> child;) found.push_back(child);
  }
  found.erase(found.begin());
  return found;
}

double cpuSeconds(const std::vector<std::string>& pids) {
  double total = 0;
  for (const auto& pid : pids) total += cpuSeconds(pid);
  return total;
}

std::string program() {
  const char* other = std::getenv("KESTRELBOX");
  return other && *other ? other : KESTRELBOX_PATH;
}

std::string spinnerDemo() {
  const char* other = std::getenv("HOST_SPINNER_DEMO");
  return other && *other ? other : HOST_SPINNER_DEMO_PATH;
}

// What a run writes on its desktop before the program starts.
using Prepare = std::function<void(const kbtest::DesktopSession&)>;

// Runs the command on a fresh desktop until it prints firstScreen, lets it settle, and counts
// the CPU it and its children use over the span's count.
void Measure(benchmark::State& state, const std::vector<std::string>& arguments,
             const std::string& firstScreen, Span span, const Prepare& prepare = {}) {
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns;
  if (geteuid() == 0) {
    ns = std::make_unique<kbtest::ScopedNetworkNamespace>("kb-bench-" + std::to_string(getpid()));
    ns->run("ip -n %@ link set lo up");
  }
  for (auto _ : state) {
    kbtest::DesktopSession session;
    std::string error;
    if (!session.startDisplay(error)) return state.SkipWithError(("no display: " + error).c_str());
    if (prepare) prepare(session);
    // The program keeps the shell's process and standard input (the demo ends with its input).
    std::vector<std::string> command{"sh", "-c", "echo \"pid $$\"; exec \"$0\" \"$@\""};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto started = Clock::now();
    auto app = session.run(command);
    std::string output;
    const auto pid = kbtest::awaitOutputMatch(*app, std::regex("pid (\\d+)\n"), output, 10);
    if (!pid || !app->waitForOutput(firstScreen, 60))
      return state.SkipWithError(("no first screen: " + app->output()).c_str());
    const double startup = std::chrono::duration<double>(Clock::now() - started).count();

    std::this_thread::sleep_for(std::chrono::duration<double>(span.settle));
    const std::string program = (*pid)[1];
    const auto children = descendants(program);
    const double programBefore = cpuSeconds(program);
    const double childrenBefore = cpuSeconds(children);
    std::this_thread::sleep_for(std::chrono::duration<double>(span.count));
    const double programCpu = cpuSeconds(program) - programBefore;
    const double childrenCpu = cpuSeconds(children) - childrenBefore;
    app->terminate();

    state.SetIterationTime(startup);
    state.counters["startup_s"] = startup;
    state.counters["idle_cpu_pct"] = 100 * programCpu / span.count;
    state.counters["web_cpu_pct"] = 100 * childrenCpu / span.count;
  }
}

void AppAtRest(benchmark::State& state, std::vector<std::string> arguments,
               std::string firstScreen) {
  arguments.insert(arguments.begin(), program());
  Measure(state, arguments, firstScreen, kAtRest);
}

void PeerMeasure(benchmark::State& state, const std::string& kind, Span span) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return state.SkipWithError("cannot find this program");
  Measure(state, {self.string(), "--peer", kind}, kPeerDrawn, span);
}

void PeerAtRest(benchmark::State& state, std::string kind) {
  PeerMeasure(state, kind, kAtRest);
}

// The start screen of a user who agreed to the terms and saw the idle screen's welcome: its
// spinner turns while it searches for devices (none answers on this desktop).
void AppSpinner(benchmark::State& state) {
  Measure(state, {program()}, "kestrelbox: showing app state 2\n", kStartScreenTurning,
          [](const kbtest::DesktopSession& session) {
            const auto settings = session.root() / "config" / "kestrelbox";
            std::filesystem::create_directories(settings);
            std::ofstream(settings / "defaults.json")
                << R"({"AgreedToTermsOfService": true, "HasSeenHalcrestWelcomeScreen": true})";
          });
}

void HostSpinner(benchmark::State& state) {
  Measure(state, {spinnerDemo()}, "ready spinner=", kTurning);
}

void PeerSpinner(benchmark::State& state, Span span) {
  PeerMeasure(state, "spinner", span);
}

// A fresh user's terms of service (a web page), and the idle-screen home a launch URL opens.
BENCHMARK_CAPTURE(AppAtRest, terms, std::vector<std::string>{},
                  std::string("kestrelbox: showing app state 1\n"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PeerAtRest, gtk_webview, std::string("web"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(AppAtRest, home, std::vector<std::string>{"kestrelbox://home?x-source=Other"},
                  std::string("kestrelbox: showing app state 6\n"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PeerAtRest, gtk_window, std::string("window"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
// Turning spinners, each beside GTK's own in a window of the phone's size.
BENCHMARK(AppSpinner)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PeerSpinner, beside_app, kStartScreenTurning)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(HostSpinner)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PeerSpinner, beside_host, kTurning)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The peer program: a window that says when its first frame is drawn and then waits (or turns
// its spinner).

constexpr const char* kPeerPage =
    "<!DOCTYPE html><html><body><h1>Terms of Service</h1>"
    "<p>A short page that stays still once it is shown.</p></body></html>";

int runPeer(std::string_view kind) {
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  g_setenv("GDK_DEBUG", "gl-disable", FALSE);
  if (!gtk_init_check()) {
    std::fputs("peer: no display\n", stderr);
    return 1;
  }
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 568);
  if (kind == "web") {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
    g_object_unref(settings);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPeerPage, nullptr);
    gtk_window_set_child(GTK_WINDOW(window), view);
  } else if (kind == "spinner") {
    GtkWidget* spinner = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(spinner));
    // At its own size in the middle, as a screen shows one; filling the window it would turn a
    // picture of the whole phone's size.
    gtk_widget_set_halign(spinner, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(spinner, GTK_ALIGN_CENTER);
    gtk_window_set_child(GTK_WINDOW(window), spinner);
  } else {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_draw_func(
        GTK_DRAWING_AREA(area),
        +[](GtkDrawingArea*, cairo_t* cr, int, int, gpointer) {
          cairo_set_source_rgb(cr, 1, 1, 1);
          cairo_paint(cr);
        },
        nullptr, nullptr);
    gtk_window_set_child(GTK_WINDOW(window), area);
  }
  // The first frame is drawn once the window's frame clock has painted.
  g_signal_connect(window, "map", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
                     g_signal_connect(clock, "after-paint",
                                      G_CALLBACK(+[](GdkFrameClock*, gpointer) {
                                        static bool told = false;
                                        if (std::exchange(told, true)) return;
                                        std::fputs(kPeerDrawn, stdout);
                                        std::fflush(stdout);
                                      }),
                                      nullptr);
                   }),
                   nullptr);
  gtk_window_present(GTK_WINDOW(window));
  for (;;) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--peer") return runPeer(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
