// Damaged manifests and signature texts, made from good ones by a fixed pseudo-random sequence
// of byte edits: every one must end in an answer (under the sanitizers: without a memory fault).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "updater/manifest_evaluation.hpp"
#include "updater/minisign_verify.hpp"
#include "updater/update_hosting.hpp"

namespace pemo::updater {
namespace {

std::string mutate(std::string text, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> byte(0, 255);
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const std::size_t at = rng() % text.size();
    switch (kind(rng)) {
      case 0:
        text[at] = static_cast<char>(byte(rng));
        break;
      case 1:
        text.erase(at, 1 + rng() % 8);
        break;
      case 2:
        text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 16));
        break;
      default:
        text.insert(at, 1, "{}[],:\"\\\n=\r"[rng() % 11]);
        break;
    }
  }
  return text;
}

TEST(Mutations, damaged_manifests_and_signatures_always_get_an_answer) {
  const std::string manifest =
      R"({"version":"v2.2.0-rc.1+b","notes":"[min_supported: 2.0.0] x\r\nFixes","pub_date":"2026",)"
      R"("fallback_urls":["https://github.com/a/b/releases/download/v2.2.0/p"],"rollout_percentage":40,)"
      R"("platforms":{"linux-x86_64":{"url":"https://x/p","signature":"s","fallbackUrls":["https://y"]}},)"
      R"("mandatory":false,"rollback":true,"fallback_browser_url":"https://x/d"})";
  const std::string signature =
      "untrusted comment: signature from minisign secret key\n"
      "RUSH0juI7RYMVxDY8kLPcF2ku4EzywrpPggOaGBooh1Nap5hG/qZvVZOYP3kQu5yDEFcFe8BCaqRCzj++Wo773luD5NFJ3zvrwo=\n"
      "trusted comment: pemo interop fixture (prehashed)\n"
      "ioeSW27spoWdIAryp+MlIznpa3XQluA1iD0V61TGZULxzk8L5Jz8I/ZjI8J9ABrOttHVb2bKkLkOQvPwu8huDw==\n";
  const std::string key =
      "untrusted comment: minisign public key "
      "570C16ED883BD287\nRWSH0juI7RYMV/4n/DGfqS/cAATfgBJdueDPUFGLQVEpY5ctrm+jVBg7\n";
  const std::vector<std::uint8_t> package = {1, 2, 3};
  std::mt19937 rng(20260105);
  int offers = 0;
  for (int i = 0; i < 3000; ++i) {
    const ManifestContext ctx{
        kCurrentVersion, kPlatformKey, prefs::ReleaseChannel::beta, 10, true, "https://x/m.json", {}};
    const auto outcome = evaluate_update_manifest(mutate(manifest, rng), ctx);
    if (outcome && *outcome) ++offers;
    const auto checked = verify_update_signature(mutate(key, rng), mutate(signature, rng), package);
    EXPECT_FALSE(checked);  // the package is not the signed one, whatever survives of the texts
  }
  EXPECT_GT(offers, 0);  // some edits leave the manifest readable
}

}  // namespace
}  // namespace pemo::updater
