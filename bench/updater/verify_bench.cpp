// Verifying a 100 MB update package: the signature check is bounded by hashing, so the figure to
// compare is the BLAKE2b throughput of coreutils' b2sum on the same bytes (run here too).
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "updater/digests.hpp"
#include "updater/minisign_verify.hpp"

namespace {

using pemo::updater::blake2b_512;
using pemo::updater::verify_update_signature;

constexpr std::size_t kPackageBytes = 100U * 1000U * 1000U;

std::string base64(const std::vector<std::uint8_t>& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

struct Fixture {
  std::vector<std::uint8_t> package;
  std::string key;
  std::string prehashed;
  std::string legacy;
  std::filesystem::path file;

  Fixture() {
    pemo::updater::ensure_sodium_ready();
    package.resize(kPackageBytes);
    randombytes_buf_deterministic(package.data(), package.size(), std::array<unsigned char, 32>{7}.data());
    std::array<std::uint8_t, 32> pk{};
    std::array<std::uint8_t, 64> sk{};
    std::array<std::uint8_t, 32> seed{};
    seed.fill(9);
    crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
    const std::vector<std::uint8_t> id = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::uint8_t> key_record = {'E', 'd'};
    key_record.insert(key_record.end(), id.begin(), id.end());
    key_record.insert(key_record.end(), pk.begin(), pk.end());
    key = "untrusted comment: bench key\n" + base64(key_record) + "\n";
    prehashed = signature("ED", blake2b_512(package), id, sk);
    legacy = signature("Ed", package, id, sk);
    file = std::filesystem::temp_directory_path() / ("pemo-verify-bench-" + std::to_string(::getpid()) + ".bin");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
  }
  ~Fixture() { std::filesystem::remove(file); }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  template <class Message>
  static std::string signature(std::string_view algorithm, const Message& message, const std::vector<std::uint8_t>& id,
                               const std::array<std::uint8_t, 64>& sk) {
    std::vector<std::uint8_t> record(algorithm.begin(), algorithm.end());
    record.insert(record.end(), id.begin(), id.end());
    std::array<std::uint8_t, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), sk.data());
    record.insert(record.end(), sig.begin(), sig.end());
    return base64(record);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void verify(benchmark::State& state, const std::string& signature) {
  auto& f = fixture();
  for (auto _ : state) {
    const auto ok = verify_update_signature(f.key, signature, f.package);
    if (!ok) state.SkipWithError("signature did not verify");
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPackageBytes));
}

void BM_verify_prehashed_100MB(benchmark::State& state) { verify(state, fixture().prehashed); }
void BM_verify_legacy_100MB(benchmark::State& state) { verify(state, fixture().legacy); }

// The hash alone, to show what share of a verification it is.
void BM_blake2b_512_100MB(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(blake2b_512(f.package));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPackageBytes));
}

// The same bytes through coreutils' b2sum, read from the page cache (the file is fresh).
void BM_b2sum_tool_100MB(benchmark::State& state) {
  const auto command = "b2sum '" + fixture().file.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("b2sum failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPackageBytes));
}

BENCHMARK(BM_verify_prehashed_100MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_verify_legacy_100MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_blake2b_512_100MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_b2sum_tool_100MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
