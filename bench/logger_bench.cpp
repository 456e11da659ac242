// Standard-format log lines per second, written to /dev/null, beside the cost of printing the
// same line with snprintf and writing it (the floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>

#include "toolbox/VXTFileHandleLogWriter.h"
#include "toolbox/VXTLogNoFilter.h"
#include "toolbox/VXTLogStandardFormatter.h"
#include "toolbox/VXTLogger.h"

namespace {

void BM_VXTLoggerStandardLine(benchmark::State& state) {
  const auto logger = VXTLogger::loggerWithWriter(
      VXTFileHandleLogWriter::fileHandleForLoggingAtPath("/dev/null", 0644),
      VXTLogStandardFormatter::create(), std::make_shared<VXTLogNoFilter>());
  int request = 0;
  for (auto _ : state) {
    logger->logFuncError("-[NetworkRequest start]", "request %d to %@ failed: %@", ++request,
                         "http://192.168.255.249:8008/setup/sorvik_info", "timed out");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VXTLoggerStandardLine);

void BM_SnprintfLine(benchmark::State& state) {
  const int fd = ::open("/dev/null", O_WRONLY);
  char date[32];
  char line[512];
  int request = 0;
  for (auto _ : state) {
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    ::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S.000", &local);
    const int length =
        std::snprintf(line, sizeof line, "%s %s[%d/%p] [lvl=%d] %s request %d to %s failed: %s\n",
                      date, "logger_bench", static_cast<int>(::getpid()),
                      reinterpret_cast<void*>(::pthread_self()), 3, "-[NetworkRequest start]",
                      ++request, "http://192.168.255.249:8008/setup/sorvik_info", "timed out");
    benchmark::DoNotOptimize(::write(fd, line, static_cast<size_t>(length)));
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfLine);

}  // namespace

BENCHMARK_MAIN();
