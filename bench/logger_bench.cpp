// Standard-format log lines, written to /dev/null and to a file, beside spdlog writing the same
// line layout through its thread-safe file sink, flushed after every line as ours is (the peer).
// Target: at most 1.5 times spdlog's time. Fixed iteration counts, so that a callgrind run with
// --toggle-collect on one benchmark divides by the same count.
#include <benchmark/benchmark.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "toolbox/VXTFileHandleLogWriter.h"
#include "toolbox/VXTLogNoFilter.h"
#include "toolbox/VXTLogStandardFormatter.h"
#include "toolbox/VXTLogger.h"

namespace {

constexpr int kLines = 20000;
constexpr const char* kFunction = "-[NetworkRequest start]";
constexpr const char* kUrl = "http://192.168.255.249:8008/setup/sorvik_info";

std::map<std::string, double> meanNs;

std::string scratchFile(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string(name) + "-" + std::to_string(::getpid()) + ".log"))
      .string();
}

// Times the loop by hand as well, so that the ratios can be printed at the end.
template <class Line>
void timeLines(benchmark::State& state, const std::string& key, Line&& line) {
  int request = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) line(++request);
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  meanNs[key] = spent.count() / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void vxtLines(benchmark::State& state, const std::string& path, const std::string& key) {
  const auto logger = VXTLogger::loggerWithWriter(
      VXTFileHandleLogWriter::fileHandleForLoggingAtPath(path, 0644),
      VXTLogStandardFormatter::create(), std::make_shared<VXTLogNoFilter>());
  timeLines(state, key, [&](int request) {
    logger->logFuncError(kFunction, "request %d to %@ failed: %@", request, kUrl, "timed out");
  });
}

void spdlogLines(benchmark::State& state, const std::string& path, const std::string& key) {
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
  spdlog::logger logger("logger_bench", std::move(sink));
  // The same layout: date with milliseconds, process[pid/thread] [level] function message.
  logger.set_pattern("%Y-%m-%d %H:%M:%S.%e %n[%P/%t] [lvl=%L] %v");
  logger.flush_on(spdlog::level::trace);
  timeLines(state, key, [&](int request) {
    logger.error("{} request {} to {} failed: {}", kFunction, request, kUrl, "timed out");
  });
}

void BM_VXTLoggerDevNull(benchmark::State& state) {
  vxtLines(state, "/dev/null", "vxt-null");
}
BENCHMARK(BM_VXTLoggerDevNull)->Iterations(kLines);

void BM_SpdlogDevNull(benchmark::State& state) {
  spdlogLines(state, "/dev/null", "spdlog-null");
}
BENCHMARK(BM_SpdlogDevNull)->Iterations(kLines);

void BM_VXTLoggerFile(benchmark::State& state) {
  const auto path = scratchFile("vxt-logger-bench");
  vxtLines(state, path, "vxt-file");
  std::filesystem::remove(path);
}
BENCHMARK(BM_VXTLoggerFile)->Iterations(kLines);

void BM_SpdlogFile(benchmark::State& state) {
  const auto path = scratchFile("spdlog-bench");
  spdlogLines(state, path, "spdlog-file");
  std::filesystem::remove(path);
}
BENCHMARK(BM_SpdlogFile)->Iterations(kLines);

void printRatio(const char* what, const std::string& ours, const std::string& peer) {
  if (meanNs.contains(ours) && meanNs.contains(peer))
    std::printf("%s: VXTLogger %.0f ns, spdlog %.0f ns, ratio %.2f (target <= 1.5)\n", what,
                meanNs[ours], meanNs[peer], meanNs[ours] / meanNs[peer]);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio("/dev/null", "vxt-null", "spdlog-null");
  printRatio("file", "vxt-file", "spdlog-file");
  return 0;
}
