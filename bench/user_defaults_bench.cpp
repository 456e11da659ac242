// What a change of a user default costs the thread that makes it, written to a file on disk as
// the app's settings are: one change alone, and a burst of changes in one run-loop turn (the
// app's start, a settings screen), each followed by the rest of that turn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"

namespace {

namespace fs = std::filesystem;

// A directory of settings of the benchmark's own, with a file of a few dozen keys in it.
class SettingsDirectory {
 public:
  SettingsDirectory() {
    std::string pattern = (fs::temp_directory_path() / "user-defaults-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    platform::UserDefaults seed(path());
    for (int i = 0; i < 40; ++i) seed.setString("Setting" + std::to_string(i), "some value");
    platform::RunLoop::main().runReady();
  }
  ~SettingsDirectory() { fs::remove_all(root_); }
  SettingsDirectory(const SettingsDirectory&) = delete;
  SettingsDirectory& operator=(const SettingsDirectory&) = delete;

  fs::path path() const { return root_ / "kestrelbox" / "defaults.json"; }

 private:
  fs::path root_;
};

void BM_UserDefaultsChanges(benchmark::State& state) {
  const SettingsDirectory directory;
  platform::UserDefaults defaults(directory.path());
  const auto changes = state.range(0);
  long value = 0;
  for (auto _ : state) {
    for (long change = 0; change < changes; ++change)
      defaults.setInteger("Changed" + std::to_string(change), ++value);
    platform::RunLoop::main().runReady();
  }
  state.counters["changes"] = static_cast<double>(changes);
}

BENCHMARK(BM_UserDefaultsChanges)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
