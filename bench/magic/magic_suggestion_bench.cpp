// The idle suggestion's evaluation on a 16,384-character input box, as the companion loop runs it
// on every slow pass while it holds the optimizer's runtime lock (target: 100 µs a pass). Three
// states of the box: typed text resting below the pause threshold (fingerprint and secret scan
// every pass, the dearest), an offer on screen (fingerprint only), and text that changed since the
// last pass. Each in plain English and in Chinese (three bytes a character).
#include <string>

#include <benchmark/benchmark.h>

#include "core/unicode.hpp"
#include "magic/magic_suggestion.hpp"

namespace pemo::magic {
namespace {

constexpr std::size_t kBoxChars = 16'384;
constexpr Instant kSecond = 1'000'000'000ULL;

// A box of `kBoxChars` characters: `sentence` repeated as often as it fits, then the ASCII
// `last_word` (which tells two boxes apart), then full stops.
std::string box_text(std::string_view sentence, std::string_view last_word) {
  std::string text;
  const std::size_t per_sentence = core::unicode::count_scalars(sentence);
  std::size_t chars = 0;
  for (; chars + per_sentence + last_word.size() <= kBoxChars; chars += per_sentence) text += sentence;
  text += last_word;
  text.append(kBoxChars - chars - last_word.size(), '.');
  return text;
}

std::string sample_text(bool chinese, std::string_view variant) {
  return chinese
             ? box_text("请把解析器重构一下，让每个错误都带上行号；保留 src/main.rs 与 --fast 的接口不变。", variant)
             : box_text(
                   "Refactor the parser so every error carries its line number; keep src/main.rs and "
                   "--fast exactly as they are. ",
                   variant);
}

struct Box {
  ForegroundTarget target;
  prefs::MagicOptimizeSettings settings;
  MagicRuntime runtime = new_magic_runtime();
  Instant now = 100 * kSecond;
  Instant step = kSecond / 4;  // between two slow passes of the loop

  explicit Box(std::string text) : target{"notes", std::move(text), 4242U, 0x1200001U, true, false, false} {}

  SuggestionOutcome pass(std::uint64_t idle_ms) {
    now += step;
    return evaluate_magic_suggestion(runtime, {target, idle_ms, true, false, settings, true, now});
  }
};

// The box was taken up, then typed into: armed and watched, not yet rested long enough.
Box resting_box(bool chinese) {
  Box box(sample_text(chinese, "first"));
  (void)box.pass(0);
  box.target.text = sample_text(chinese, "second");
  (void)box.pass(0);
  return box;
}

void BM_RestingBelowThreshold(benchmark::State& state) {
  auto box = resting_box(state.range(0) == 1);
  for (auto _ : state) {
    auto outcome = box.pass(0);
    if (outcome.change != SuggestionChange::unchanged) state.SkipWithError("the box should stay unchanged");
    benchmark::DoNotOptimize(outcome);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(box.target.text->size()));
}
BENCHMARK(BM_RestingBelowThreshold)->Arg(0)->Arg(1)->ArgNames({"chinese"})->Unit(benchmark::kMicrosecond);

void BM_OfferShown(benchmark::State& state) {
  auto box = resting_box(state.range(0) == 1);
  box.now += 60 * kSecond;
  if (box.pass(60'000).change != SuggestionChange::suggested) state.SkipWithError("no offer was made");
  box.step = 0;  // the offer stays fresh: never ignored long enough to end
  for (auto _ : state) {
    auto outcome = box.pass(60'000);
    if (outcome.change != SuggestionChange::unchanged) state.SkipWithError("the offer should stay");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_OfferShown)->Arg(0)->Arg(1)->ArgNames({"chinese"})->Unit(benchmark::kMicrosecond);

void BM_TextChanged(benchmark::State& state) {
  const bool chinese = state.range(0) == 1;
  auto box = resting_box(chinese);
  std::string other = sample_text(chinese, "third");
  for (auto _ : state) {
    std::swap(*box.target.text, other);  // no copy inside the timing
    auto outcome = box.pass(0);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_TextChanged)->Arg(0)->Arg(1)->ArgNames({"chinese"})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pemo::magic

BENCHMARK_MAIN();
