// Requests per second for a 1 KiB static file over keep-alive connections on loopback, measured
// by wrk against this server and against nginx serving the same file in the same run. Both
// servers run on the same cores (nginx with one worker process per core); wrk runs on others.
// The ratio (this server / nginx) is reported as a counter. Without wrk or nginx the benchmark
// skips with a message.
//
// Environment: KB_BENCH_SERVER_CPUS (default 2) cores for the servers, KB_BENCH_SECONDS
// (default 5) per wrk run, KB_BENCH_CONNECTIONS (default 32).

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "ThirdParty/HTTPServer/Core/HTTPServer.h"
#include "tests/fixtures/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// The fallback serves only an unset variable; a set one goes through atoi, which gives 0 for text
// that does not start with a number.
int envInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : fallback;
}

// The shell's exit status is the answer; what it prints is discarded.
bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A range as taskset -c takes it: first 2 and count 2 give "2-3", a count of 1 gives "2-2".
std::string cpuList(int first, int count) {
  return std::to_string(first) + "-" + std::to_string(first + count - 1);
}

// Binds to port 0, for which the kernel picks an unused port, reads the choice back with
// getsockname and closes the socket so that nginx can bind the port itself.
uint16_t freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A single connection attempt, closed at once; measureNginx repeats it until nginx listens.
bool accepting(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Filled in once by the benchmark and then passed unchanged to both measurements, so that each
// server gets the same load.
struct Setup {
  fs::path directory;
  int serverCpus = 2;
  int seconds = 5;
  int connections = 32;
  std::optional<std::string> wrkCpus;  // none when the machine is too small to keep them apart
};

// Requests per second from one wrk run, or none when it failed.
std::optional<double> runWrk(const Setup& setup, uint16_t port, std::string* report) {
  std::vector<std::string> argv;
  // wrk would otherwise inherit this process's affinity, which is the servers' cores when pinning
  // is on.
  if (setup.wrkCpus) argv = {"taskset", "-c", *setup.wrkCpus};
  const int threads = 2;
  for (const std::string& arg :
       {std::string("wrk"), "-t" + std::to_string(threads),
        "-c" + std::to_string(setup.connections), "-d" + std::to_string(setup.seconds) + "s",
        "http://127.0.0.1:" + std::to_string(port) + "/kib.txt"})
    argv.push_back(arg);
  kbtest::ChildProcess wrk(argv);
  wrk.closeInput();
  // The 60 on top of the run's length leaves wrk time to connect and to print its report.
  if (wrk.waitForExit(setup.seconds + 60) != 0) return std::nullopt;
  // wrk's text report holds no NUL byte, so this serves as a short wait, bounded by 2, before the
  // output is read.
  wrk.waitForOutput(std::string(1, '\0'), 2);
  *report = wrk.output();
  std::smatch match;
  // A line such as "Requests/sec:  51234.56" yields 51234.56. The report is already stored, so the
  // caller can show it when this fails.
  if (!std::regex_search(*report, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
    return std::nullopt;
  // wrk prints this line only when some responses had an error status. Its rate counts those too,
  // so the figure would not be one for serving the file.
  if (report->find("Non-2xx") != std::string::npos) return std::nullopt;
  return std::stod(match[1]);
}

// Runs the server inside this process, so its threads get their cores from the affinity set in the
// benchmark, not from taskset.
std::optional<double> measureThisServer(const Setup& setup, std::string* report) {
  auto server = HTTPServer::create([](auto) { return nullptr; });
  server->setDocumentRoot((setup.directory / "www").string());
  server->setInterface("127.0.0.1");
  if (!server->start()) return std::nullopt;
  // The port is not chosen here, so it can be asked for only after start.
  auto result = runWrk(setup, server->listeningPort(), report);
  server->stop();
  return result;
}

// Writes a configuration that keeps nginx's files under the temporary directory, starts nginx in
// the foreground, waits until it accepts connections, measures it and stops it.
std::optional<double> measureNginx(const Setup& setup, std::string* report) {
  const uint16_t port = freePort();
  const fs::path prefix = setup.directory / "nginx";
  // nginx does not create the directory of its error log, so it has to exist before the start.
  fs::create_directories(prefix / "logs");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // nginx reads it. With daemon off the child process is the master itself and can be waited for.
  // The high keepalive_requests keeps nginx from closing connections during the run.
  std::ofstream(prefix / "nginx.conf")
      << "worker_processes " << setup.serverCpus << ";\n"
      << "daemon off;\nmaster_process on;\npid " << (prefix / "nginx.pid").string() << ";\n"
      << "error_log " << (prefix / "logs/error.log").string() << ";\n"
      << "events { worker_connections 1024; }\n"
      << "http {\n  access_log off;\n  keepalive_requests 100000000;\n"
      << "  client_body_temp_path " << (prefix / "body").string() << ";\n"
      << "  proxy_temp_path " << (prefix / "proxy").string() << ";\n"
      << "  fastcgi_temp_path " << (prefix / "fastcgi").string() << ";\n"
      << "  uwsgi_temp_path " << (prefix / "uwsgi").string() << ";\n"
      << "  scgi_temp_path " << (prefix / "scgi").string() << ";\n"
      << "  server {\n    listen 127.0.0.1:" << port << ";\n    root "
      << (setup.directory / "www").string() << ";\n  }\n}\n";
  std::vector<std::string> argv;
  // The same cores, 0 to serverCpus - 1, that this process is bound to for its own server.
  if (setup.wrkCpus) argv = {"taskset", "-c", cpuList(0, setup.serverCpus)};
  for (const std::string& arg : {std::string("nginx"), std::string("-p"), prefix.string(),
                                 std::string("-c"), (prefix / "nginx.conf").string()})
    argv.push_back(arg);
  kbtest::ChildProcess nginx(argv);
  const auto start = std::chrono::steady_clock::now();
  // Tries every 20 ms for up to 10 s; after that nginx's own output goes into the report, which
  // the benchmark shows in its error.
  while (!accepting(port)) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
      nginx.waitForOutput(std::string(1, '\0'), 1);
      *report = "nginx did not start: " + nginx.output();
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto result = runWrk(setup, port, report);
  // Through its master, so that no worker outlives the run (a killed master leaves them).
  kbtest::ChildProcess stop(
      {"nginx", "-p", prefix.string(), "-c", (prefix / "nginx.conf").string(), "-s", "stop"});
  // First the command that sends the signal, then the master, which exits once its workers are
  // gone.
  stop.waitForExit(10);
  nginx.waitForExit(10);
  return result;
}

void BM_StaticFileKeepAlive(benchmark::State& state) {
  // Checked before anything is created, so returning here leaves nothing to clean up. taskset is
  // required even if the machine turns out too small for pinning.
  for (const char* program : {"wrk", "nginx", "taskset"}) {
    if (!onPath(program)) {
      state.SkipWithError((std::string(program) + " is not installed; skipped").c_str());
      return;
    }
  }
  Setup setup;
  setup.serverCpus = envInt("KB_BENCH_SERVER_CPUS", 2);
  setup.seconds = envInt("KB_BENCH_SECONDS", 5);
  setup.connections = envInt("KB_BENCH_CONNECTIONS", 32);
  const int cpus = static_cast<int>(std::thread::hardware_concurrency());
  // wrk needs two cores of its own. With 8 cores and 2 for the servers, the servers get 0-1 and
  // wrk 2-3; with 3 cores nothing is pinned. An unknown core count is reported as 0 and also ends
  // up unpinned.
  if (cpus >= setup.serverCpus + 2) {
    setup.wrkCpus = cpuList(setup.serverCpus, std::min(2, cpus - setup.serverCpus));
    // This process's threads (the server's) stay on the servers' cores.
    cpu_set_t set;
    CPU_ZERO(&set);
    // Affinity is set for the calling thread and inherited by threads it starts later, so this has
    // to come before the server is created.
    for (int cpu = 0; cpu < setup.serverCpus; ++cpu) CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  // A writable array, because mkdtemp puts the final name in place of the X's.
  char pattern[] = "/tmp/http-bench-XXXXXX";
  if (!mkdtemp(pattern)) return state.SkipWithError("no temporary directory");
  setup.directory = pattern;
  fs::create_directories(setup.directory / "www");
  std::ofstream(setup.directory / "www/kib.txt") << std::string(1024, 'k');
  // mkdtemp makes the directory accessible to its owner only. nginx started as root runs its
  // workers as another user, who must be able to enter it to read the file.
  fs::permissions(setup.directory, fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);

  for (auto _ : state) {
    std::string ours, theirs;
    const auto own = measureThisServer(setup, &ours);
    const auto nginx = measureNginx(setup, &theirs);
    // The nominal length of the two wrk runs, 2 x 5 = 10 s by default. The rates below come from
    // wrk's reports, not from this time.
    state.SetIterationTime(setup.seconds * 2.0);
    if (!own || !nginx) {
      state.SkipWithError(("a wrk run failed:\n" + ours + "\n" + theirs).c_str());
      // Leaves the loop rather than the function, so that the temporary directory is still
      // removed.
      break;
    }
    state.counters["rps"] = *own;
    state.counters["nginx_rps"] = *nginx;
    // Above 1 this server answered more requests per second than nginx.
    state.counters["ratio"] = *own / *nginx;
    state.counters["server_cpus"] = setup.serverCpus;
    state.counters["pinned"] = setup.wrkCpus ? 1 : 0;
  }
  fs::remove_all(setup.directory);
}

}  // namespace

// One iteration already holds two full wrk runs, and its time is the one set by hand.
BENCHMARK(BM_StaticFileKeepAlive)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
