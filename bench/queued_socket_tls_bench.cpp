// Throughput of 64 MiB over loopback TLS 1.3: through two PLX_QueuedSockets, and through two
// blocking OpenSSL sockets (the floor) in the same run.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/security/TlsIdentity.h"
#include "tests/fixtures/TestCertificates.h"

namespace {

// Each transfer is 64 writes of 1 MiB. kTotal has to stay a multiple of kChunk, since both senders
// step by whole chunks and both results are compared with kTotal exactly.
constexpr size_t kTotal = 64u << 20;
constexpr size_t kChunk = 1u << 20;

using Clock = std::chrono::steady_clock;
using SocketPtr = std::shared_ptr<PLX_QueuedSocket>;

const kbtest::TestCertificates& pki() {
  // The static initializer runs once, however many benchmarks call pki(). OpenSSL takes its
  // default trust file from SSL_CERT_FILE, so this has to run before a client loads the default
  // verify paths.
  static const auto& certificates = []() -> const kbtest::TestCertificates& {
    const auto& shared = kbtest::TestCertificates::shared();
    setenv("SSL_CERT_FILE", shared.rootPem().c_str(), 1);
    return shared;
  }();
  return certificates;
}

// Counts what the two sides report; runs on the main queue.
class Counter : public PLX_QueuedSocketDelegate {
 public:
  SocketPtr accepted;
  // Has to be filled in before the client connects, because the accept callback hands it straight
  // to startTLS.
  platform::TlsSettings serverSettings;
  size_t received = 0;
  size_t writesDone = 0;
  // One Counter is the delegate of both the listener and the client, so this flag tells that a
  // side finished its handshake, not which one.
  bool secure = false;

  void socketDidAcceptNewSocket(const SocketPtr&, const SocketPtr& socket) override {
    accepted = socket;
    socket->startTLS(serverSettings);
    socket->readDataWithTimeout(-1, 0);
  }
  // Keeps one read outstanding by asking for the next from within the callback. Once received
  // reaches kTotal the chain ends.
  void socketDidReadData(const SocketPtr& socket, std::span<const uint8_t> data, long) override {
    received += data.size();
    if (received < kTotal) socket->readDataWithTimeout(-1, 0);
  }
  void socketDidWriteDataWithTag(const SocketPtr&, long) override { ++writesDone; }
  void socketDidSecure(const SocketPtr&) override { secure = true; }
};

void BM_QueuedSocketTls13(benchmark::State& state) {
  const auto& certificates = pki();
  const auto chunk = std::make_shared<const std::vector<uint8_t>>(kChunk, 0x5a);
  // Every pass makes new sockets and a new handshake. Only the span given to SetIterationTime
  // counts, so that set-up stays out of the result.
  for (auto _ : state) {
    auto delegate = std::make_shared<Counter>();
    delegate->serverSettings.isServer = true;
    delegate->serverSettings.certificates =
        platform::TlsIdentity::fromPemFiles(certificates.serverKey(), certificates.serverChain());
    auto main = platform::DispatchQueue::main();
    auto server = PLX_QueuedSocket::create(delegate, main);
    auto client = PLX_QueuedSocket::create(delegate, main);
    // Port 0 lets the system pick a free port, which the client then reads back from the listener.
    server->acceptOnInterface(std::string("127.0.0.1"), 0);
    client->connectToHost("127.0.0.1", server->localPort());
    platform::TlsSettings clientSettings;
    clientSettings.peerName = "localhost";
    client->startTLS(clientSettings);
    // Delegate callbacks arrive on the main queue, so they run only while this thread turns the
    // run loop.
    platform::RunLoop::main().runUntil([&] { return delegate->secure && delegate->accepted; }, 10);
    client->performBlock([] {});
    // In TLS 1.3 the client completes its handshake before the server does, so the flag may have
    // come from the client alone. Asking the accepted socket itself keeps the rest of the
    // handshake out of the timing.
    platform::RunLoop::main().runUntil([&] { return delegate->accepted->isSecure(); }, 10);

    const auto start = Clock::now();
    // All 64 writes are handed over before the run loop turns again; the reads are counted during
    // the wait below.
    for (size_t sent = 0; sent < kTotal; sent += kChunk) client->writeData(chunk, -1, 1);
    platform::RunLoop::main().runUntil([&] { return delegate->received >= kTotal; }, 60);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    // The wait can also end at its limit, with received still short. SkipWithError only marks the
    // run, so the disconnects below are still carried out.
    if (delegate->received != kTotal) state.SkipWithError("transfer incomplete");

    client->disconnect();
    delegate->accepted->disconnect();
    server->disconnect();
    // Runs what the disconnects left on the main queue now, so that it does not fall into the next
    // pass.
    while (platform::RunLoop::main().runReady()) {
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}

// The floor: the same transfer between two blocking OpenSSL sockets on two threads.
void BM_BlockingOpenSslTls13(benchmark::State& state) {
  const auto& certificates = pki();
  SSL_CTX* serverContext = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate_chain_file(serverContext, certificates.serverChain().c_str());
  SSL_CTX_use_PrivateKey_file(serverContext, certificates.serverKey().c_str(), SSL_FILETYPE_PEM);
  SSL_CTX* clientContext = SSL_CTX_new(TLS_client_method());
  // With SSL_VERIFY_PEER the client's handshake fails unless the server's chain leads to a root
  // from the default paths, which pki() has pointed at the test root.
  SSL_CTX_set_verify(clientContext, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_default_verify_paths(clientContext);
  const std::vector<uint8_t> chunk(kChunk, 0x5a);

  for (auto _ : state) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    listen(listener, 1);
    // Writes the port chosen by bind back into address, which the client connects to. As listen
    // has already been called, the connection can queue up before the reader gets to accept.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    // Not atomic: the reader alone changes it, and this thread looks at it only after join.
    size_t received = 0;
    std::thread reader([&] {
      const int fd = accept(listener, nullptr, nullptr);
      SSL* ssl = SSL_new(serverContext);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        std::vector<uint8_t> buffer(1 << 16);
        size_t count = 0;
        while (received < kTotal && SSL_read_ex(ssl, buffer.data(), buffer.size(), &count) == 1)
          received += count;
      }
      SSL_free(ssl);
      close(fd);
    });
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&address), length);
    SSL* ssl = SSL_new(clientContext);
    SSL_set_fd(ssl, fd);
    SSL_set_tlsext_host_name(ssl, "localhost");
    // The server name extension above only tells the server which name is wanted; this call is
    // what has the certificate checked against it.
    SSL_set1_host(ssl, "localhost");
    if (SSL_connect(ssl) != 1) state.SkipWithError("handshake failed");

    const auto start = Clock::now();
    size_t written = 0;
    for (size_t sent = 0; sent < kTotal; sent += kChunk)
      SSL_write_ex(ssl, chunk.data(), chunk.size(), &written);
    // The join lies inside the timed span, so the time runs until the reader has decrypted the
    // last byte and not just until the last write returned.
    reader.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (received != kTotal) state.SkipWithError("transfer incomplete");
    SSL_free(ssl);
    close(fd);
    close(listener);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
  SSL_CTX_free(serverContext);
  SSL_CTX_free(clientContext);
}

BENCHMARK(BM_BlockingOpenSslTls13)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_QueuedSocketTls13)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
