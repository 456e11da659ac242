// The kestrelbox program itself, on a virtual display inside its own session bus (and, as
// root, its own network namespace): the time from its start to its first drawn screen, and the
// CPU it uses while nothing happens on that screen, as a share of one core, for the program
// and for its web processes. Real time on purpose: that is what the user waits and pays.
//
//   [KESTRELBOX=<another build of the program>] app_idle_bench [--benchmark_filter=...]
//
// Counters: startup_s (start to the first drawn screen), idle_cpu_pct (the program),
// web_cpu_pct (its child processes: WebKit's network and web processes).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSettleSeconds = 5;
constexpr double kIdleSeconds = 20;

// CPU seconds (user and system) the process has used.
double cpuSeconds(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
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

void AppAtRest(benchmark::State& state, std::vector<std::string> arguments,
               std::string firstScreen) {
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns;
  if (geteuid() == 0) {
    ns = std::make_unique<kbtest::ScopedNetworkNamespace>("kb-bench-" + std::to_string(getpid()));
    ns->run("ip -n %@ link set lo up");
  }
  for (auto _ : state) {
    kbtest::DesktopSession session;
    std::string error;
    if (!session.startDisplay(error)) return state.SkipWithError(("no display: " + error).c_str());
    std::vector<std::string> command{
        "dbus-run-session", "--", "sh", "-c", "\"$0\" \"$@\" & echo \"pid $!\"; wait $!",
        program()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto started = Clock::now();
    auto app = session.run(command);
    std::string output;
    const auto pid = kbtest::awaitOutputMatch(*app, std::regex("pid (\\d+)\n"), output, 10);
    if (!pid || !app->waitForOutput(firstScreen, 60))
      return state.SkipWithError(("no first screen: " + app->output()).c_str());
    const double startup = std::chrono::duration<double>(Clock::now() - started).count();

    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const std::string program = (*pid)[1];
    const auto children = descendants(program);
    const double programBefore = cpuSeconds(program);
    const double childrenBefore = cpuSeconds(children);
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    const double programCpu = cpuSeconds(program) - programBefore;
    const double childrenCpu = cpuSeconds(children) - childrenBefore;
    app->terminate();

    state.SetIterationTime(startup);
    state.counters["startup_s"] = startup;
    state.counters["idle_cpu_pct"] = 100 * programCpu / kIdleSeconds;
    state.counters["web_cpu_pct"] = 100 * childrenCpu / kIdleSeconds;
  }
}

// A fresh user's terms of service (a web page), and the idle-screen home a launch URL opens.
BENCHMARK_CAPTURE(AppAtRest, terms, std::vector<std::string>{},
                  std::string("kestrelbox: showing app state 1\n"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(AppAtRest, home, std::vector<std::string>{"kestrelbox://home?x-source=Other"},
                  std::string("kestrelbox: showing app state 6\n"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
