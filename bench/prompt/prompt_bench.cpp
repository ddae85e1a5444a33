// Preprocessing and must-keep token extraction of mixed Chinese/English requests with fenced code,
// at 10 KB, 100 KB and 1 MB; the per-byte cost must stay flat as the input grows.
#include <benchmark/benchmark.h>

#include <string>

#include "prompt/hard_tokens.hpp"
#include "prompt/prompt_preprocess.hpp"

namespace {

using pemo::prompt::extract_hard_tokens;
using pemo::prompt::preprocess_prompt_input;
using pemo::prompt::TriageMode;

// One block of a realistic request: Chinese prose, English prose, a fenced code block.
// With `tokens` false it holds only a couple of distinct tokens, so extraction never reaches the
// cap of 16 and has to scan the whole text.
std::string block(int i, bool tokens) {
  std::string b = "我们的订单服务在高峰期偶尔超时，需要排查原因并给出可落地的优化方案，同时保证接口兼容旧版客户端。\n";
  b += "Please review the retry logic and explain why requests pile up under load, step by step.\n";
  if (tokens) {
    b += "相关文件是 src/order_service_" + std::to_string(i) + ".rs，错误码 503，超时阈值 1500ms，版本 v2." +
         std::to_string(i % 10) + "。\n";
  }
  b += "```rust\nfn retry(count: u32) -> Result<(), Error> {\n    for attempt in 0..count {\n"
       "        if send().is_ok() { return Ok(()); }\n    }\n    Err(Error::Timeout)\n}\n```\n\n";
  return b;
}

std::string make_input(std::size_t bytes, bool tokens) {
  std::string out;
  for (int i = 0; out.size() < bytes; ++i) out += block(i, tokens);
  out.resize(bytes);
  // Keep the cut on a character boundary.
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0U) == 0x80U) out.pop_back();
  if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0U) out.pop_back();
  return out;
}

void BM_Preprocess(benchmark::State& state, bool tokens) {
  const std::string input = make_input(static_cast<std::size_t>(state.range(0)), tokens);
  for (auto _ : state) benchmark::DoNotOptimize(preprocess_prompt_input(input, TriageMode::automatic));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
  state.SetComplexityN(state.range(0));
}

void BM_ExtractTokens(benchmark::State& state, bool tokens) {
  const std::string input = make_input(static_cast<std::size_t>(state.range(0)), tokens);
  for (auto _ : state) benchmark::DoNotOptimize(extract_hard_tokens(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
  state.SetComplexityN(state.range(0));
}

constexpr std::int64_t k10KB = 10 * 1024;
constexpr std::int64_t k100KB = 100 * 1024;
constexpr std::int64_t k1MB = 1024 * 1024;

BENCHMARK_CAPTURE(BM_Preprocess, with_tokens, true)
    ->Arg(k10KB)
    ->Arg(k100KB)
    ->Arg(k1MB)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Preprocess, few_tokens, false)
    ->Arg(k10KB)
    ->Arg(k100KB)
    ->Arg(k1MB)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExtractTokens, with_tokens, true)
    ->Arg(k10KB)
    ->Arg(k100KB)
    ->Arg(k1MB)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExtractTokens, few_tokens, false)
    ->Arg(k10KB)
    ->Arg(k100KB)
    ->Arg(k1MB)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
