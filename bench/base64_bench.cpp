// Base64 of 1 MiB with the generic alphabet encoder, beside the OpenSSL block coder.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "toolbox/VXTStringEncoding.h"

namespace {

constexpr std::size_t kSize = 1 << 20;

// Built on the first call and then shared. The fixed seed gives the same bytes in each run, so
// results can be compared.
const std::vector<std::uint8_t>& input() {
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> bytes(kSize);
    std::mt19937 random(1);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
  }();
  return data;
}

void BM_VXTEncode(benchmark::State& state) {
  const auto encoding = VXTStringEncoding::rfc4648Base64StringEncoding();
  for (auto _ : state) benchmark::DoNotOptimize(encoding->encode(input()));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_OpenSSLEncode(benchmark::State& state) {
  for (auto _ : state) {
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // appends. The buffer is made inside the loop, so its allocation counts in the time.
    std::string out(4 * ((kSize + 2) / 3) + 1, '\0');
    benchmark::DoNotOptimize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                             input().data(), static_cast<int>(kSize)));
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_VXTDecode(benchmark::State& state) {
  const auto encoding = VXTStringEncoding::rfc4648Base64StringEncoding();
  const std::string text = encoding->encode(input());
  for (auto _ : state) benchmark::DoNotOptimize(encoding->decode(text));
  // Counts the decoded bytes, not the longer text, so the rate compares directly with the
  // encoders'.
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_OpenSSLDecode(benchmark::State& state) {
  const std::string text = VXTStringEncoding::rfc4648Base64StringEncoding()->encode(input());
  for (auto _ : state) {
    // 1,048,576 bytes leave one over after groups of three, so the text has 1,398,104 characters
    // and two of padding. This gives 1,048,578 bytes, two more than the input, and the room is
    // needed: EVP_DecodeBlock writes padding out as zero bytes.
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(),
                                             reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<int>(text.size())));
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

BENCHMARK(BM_VXTEncode);
BENCHMARK(BM_OpenSSLEncode);
BENCHMARK(BM_VXTDecode);
BENCHMARK(BM_OpenSSLDecode);

}  // namespace

BENCHMARK_MAIN();
