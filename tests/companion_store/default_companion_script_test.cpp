// The built-in script as the back end carries it: the pages' file byte for byte, its layout, and
// the content every seeded companion.json starts from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <set>

#include "companion/companion_personas.hpp"
#include "companion_store/default_companion_script.hpp"
#include "companion_test_files.hpp"
#include "core/unicode.hpp"

using pemo::companion_store::default_companion_script;
using Ordered = nlohmann::ordered_json;

namespace {

const std::filesystem::path kSourceDir = PEMO_SOURCE_DIR;

Ordered script() { return Ordered::parse(default_companion_script()); }

struct SceneRow {
  const char* scene;
  std::int64_t base_cooldown;
  std::array<std::int64_t, 3> min_quiet;  // short, medium, long
  std::array<const char*, 9> words;
  std::array<const char*, 9> emotions;
};

// Names, emotions, base cool-downs and quiet times of the nine lines of every scene.
const SceneRow kScenes[] = {
    {"arrive",
     120000,
     {0, 0, 0},
     {"perch", "ears", "peek", "paws", "corner", "ribbon", "light", "appear", "seat"},
     {"calm", "curious", "curious", "calm", "calm", "curious", "calm", "curious", "calm"}},
    {"tap",
     90000,
     {0, 0, 0},
     {"heard", "click", "here", "ear", "nod", "tiny", "answer", "twitch", "company"},
     {"curious", "curious", "calm", "curious", "calm", "curious", "calm", "curious", "calm"}},
    {"run",
     105000,
     {0, 0, 0},
     {"beat", "tail", "count", "ears", "boots", "steady", "rhythm", "spill", "fur"},
     {"focused", "playful", "playful", "focused", "playful", "focused", "focused", "playful", "playful"}},
    {"burst",
     120000,
     {0, 0, 0},
     {"rain", "caught", "zip", "race", "focus", "lights", "patter", "chase", "ground"},
     {"playful", "focused", "playful", "playful", "focused", "playful", "focused", "playful", "focused"}},
    {"sustain",
     180000,
     {0, 0, 0},
     {"steady", "near", "listening", "close", "pace", "breath", "glow", "paws", "ribbon"},
     {"focused", "calm", "focused", "calm", "focused", "calm", "focused", "calm", "focused"}},
    {"pause",
     120000,
     {1200, 1500, 1800},
     {"gap", "waiting", "ears", "space", "tilt", "next", "listen", "breath", "hold"},
     {"curious", "calm", "curious", "calm", "curious", "calm", "curious", "calm", "calm"}},
    {"rest",
     150000,
     {2000, 3500, 5500},
     {"blink", "soft", "chin", "ledge", "droop", "stay", "chinrest", "quiet", "blinkslow"},
     {"sleepy", "calm", "sleepy", "calm", "sleepy", "calm", "sleepy", "calm", "sleepy"}},
    {"idle",
     300000,
     {3000, 5000, 8000},
     {"corner", "ear", "hush", "spark", "curl", "ribbon", "warm", "dust", "sit"},
     {"calm", "curious", "calm", "curious", "calm", "curious", "calm", "curious", "calm"}},
    {"longIdle",
     600000,
     {10000, 30000, 60000},
     {"doze", "nest", "yawn", "tail", "home", "dream", "light", "curl", "quiet"},
     {"sleepy", "calm", "sleepy", "sleepy", "calm", "sleepy", "calm", "sleepy", "calm"}},
    {"break",
     3600000,
     {1000, 1500, 2000},
     {"water", "stretch", "look", "glass", "wrists", "eyes", "time", "window", "tea"},
     {"caring", "caring", "caring", "caring", "caring", "caring", "caring", "caring", "caring"}},
    {"night",
     21600000,
     {1000, 1500, 2000},
     {"moon", "low", "yawn", "ears", "glow", "close", "nightwatch", "sleep", "quiet"},
     {"sleepy", "calm", "sleepy", "calm", "sleepy", "calm", "calm", "sleepy", "sleepy"}},
    {"leave",
     120000,
     {0, 0, 0},
     {"home", "corner", "wave", "tail", "rest", "call", "ledge", "glow", "ears"},
     {"calm", "calm", "caring", "calm", "caring", "caring", "calm", "caring", "calm"}},
};

constexpr std::array<double, 9> kWeights{4, 3.8, 3.6, 2.8, 2.5, 2.3, 1.4, 1.25, 1.1};
constexpr std::array<const char*, 3> kLengths{"short", "medium", "long"};

struct LengthClass {
  std::size_t zh_min, zh_max, en_min, en_max;
};
constexpr std::array<LengthClass, 3> kLengthClasses{{{4, 6, 10, 23}, {9, 12, 31, 45}, {18, 24, 61, 83}}};

}  // namespace

TEST(DefaultCompanionScript, is_the_pages_file_byte_for_byte) {
  const auto file = pemo::test::file_bytes(kSourceDir / "web/src/companionData/defaultCompanionProfile.json");
  EXPECT_EQ(default_companion_script(), file);
}

TEST(DefaultCompanionScript, layout_40546_bytes_748_crlf_lines_two_space_indent) {
  const auto text = default_companion_script();
  EXPECT_EQ(text.size(), 40'546U);
  EXPECT_TRUE(pemo::core::unicode::is_valid_utf8(text));
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
    const auto line = text.substr(start, i - 1 - start);
    const auto indent = line.find_first_not_of(' ');
    EXPECT_EQ(indent % 2, 0U) << line;
    start = i + 1;
    ++lines;
  }
  EXPECT_EQ(start, text.size()) << "the last line ends with CR LF too";
  EXPECT_EQ(lines, 748U);
  // One line per state, four lines of keys per rule, three per dialogue line.
  EXPECT_NE(
      text.find("\r\n    \"offWall\": {\"clip\": \"peeking_loop\", \"speed\": 1, \"fallback\": \"peeking_loop\"},\r\n"),
      std::string_view::npos);
}

TEST(DefaultCompanionScript, keys_counts_and_unique_ids) {
  const auto s = script();
  std::vector<std::string> keys;
  for (const auto& [k, v] : s.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "persona", "thresholds", "states", "rules", "dialogue"}));
  EXPECT_EQ(s["version"], 1);
  EXPECT_EQ(s["states"].size(), 7U);
  EXPECT_EQ(s["rules"].size(), 24U);
  EXPECT_EQ(s["dialogue"].size(), 108U);
  std::set<std::string> ids;
  for (const auto& rule : s["rules"]) EXPECT_TRUE(ids.insert(rule["id"].get<std::string>()).second) << rule["id"];
  for (const auto& line : s["dialogue"]) EXPECT_TRUE(ids.insert(line["id"].get<std::string>()).second) << line["id"];
  std::vector<std::string> states;
  for (const auto& [k, v] : s["states"].items()) states.push_back(k);
  EXPECT_EQ(states, (std::vector<std::string>{"offWall", "ready", "ack", "rhythm", "focus", "listening", "resting"}));
}

TEST(DefaultCompanionScript, persona_and_threshold_order) {
  const auto s = script();
  EXPECT_EQ(s["persona"]["name"]["zh-CN"], "汀禾");
  EXPECT_EQ(s["persona"]["voice"]["catchphrase"]["zh-CN"], "耳朵在呢。");
  EXPECT_EQ(s["persona"]["voice"]["catchphrase"]["en"], "I'm all ears.");
  EXPECT_EQ(s["persona"]["voice"]["emoticons"], false);
  const auto& t = s["thresholds"];
  EXPECT_EQ(t.size(), 16U);
  EXPECT_LT(t["comboGapMs"], t["listenMs"]);
  EXPECT_LT(t["listenMs"], t["restMs"]);
  EXPECT_LT(t["restMs"], t["idleMs"]);
  EXPECT_LT(t["idleMs"], t["longIdleMs"]);
  EXPECT_GT(t["sustainMs"], t["comboGapMs"]);
  EXPECT_LT(t["breakResetMs"], t["breakMs"]);
  EXPECT_NE(t["nightStart"], t["nightEnd"]);
  std::vector<std::string> order;
  for (const auto& [k, v] : t.items()) order.push_back(k);
  EXPECT_EQ(order,
            (std::vector<std::string>{"comboGapMs", "comboCount", "burstHz", "sustainMs", "listenMs", "restMs",
                                      "idleMs", "longIdleMs", "breakMs", "breakResetMs", "nightStart", "nightEnd",
                                      "gestureGapMs", "speechGapMs", "maxSpeechPerMinute", "historySize"}));
}

// Nine lines a scene in scene order, each position with its length, weight, cool-down, quiet time,
// name and emotion, and every text within its length class in code points.
TEST(DefaultCompanionScript, every_line_follows_its_position_pattern) {
  const auto s = script();
  const auto& dialogue = s["dialogue"];
  std::size_t i = 0;
  for (const auto& row : kScenes) {
    std::set<std::string> zh_seen;
    std::set<std::string> en_seen;
    for (std::size_t pos = 0; pos < 9; ++pos, ++i) {
      const auto& line = dialogue[i];
      const auto id = std::string("line.") + row.scene + "." + row.words[pos];
      SCOPED_TRACE(id);
      std::vector<std::string> keys;
      for (const auto& [k, v] : line.items()) keys.push_back(k);
      EXPECT_EQ(keys, (std::vector<std::string>{"id", "scenes", "emotions", "length", "text", "weight", "cooldownMs",
                                                "minQuietMs"}));
      EXPECT_EQ(line["id"], id);
      EXPECT_EQ(line["scenes"], Ordered::array({row.scene}));
      EXPECT_EQ(line["emotions"], Ordered::array({row.emotions[pos]}));
      EXPECT_EQ(line["length"], kLengths[pos / 3]);
      EXPECT_DOUBLE_EQ(line["weight"].get<double>(), kWeights[pos]);
      EXPECT_EQ(line["cooldownMs"].get<std::int64_t>(), row.base_cooldown + 12'000 * static_cast<std::int64_t>(pos));
      EXPECT_EQ(line["minQuietMs"].get<std::int64_t>(), row.min_quiet[pos / 3]);
      const auto zh = line["text"]["zh-CN"].get<std::string>();
      const auto en = line["text"]["en"].get<std::string>();
      const auto& limits = kLengthClasses[pos / 3];
      EXPECT_GE(pemo::core::unicode::count_scalars(zh), limits.zh_min) << zh;
      EXPECT_LE(pemo::core::unicode::count_scalars(zh), limits.zh_max) << zh;
      EXPECT_GE(pemo::core::unicode::count_scalars(en), limits.en_min) << en;
      EXPECT_LE(pemo::core::unicode::count_scalars(en), limits.en_max) << en;
      EXPECT_TRUE(zh_seen.insert(zh).second) << "said twice in the scene: " << zh;
      EXPECT_TRUE(en_seen.insert(en).second) << "said twice in the scene: " << en;
    }
  }
  EXPECT_EQ(i, dialogue.size());
}

TEST(DefaultCompanionScript, the_quoted_lines_and_the_catchphrase) {
  const std::map<std::string, std::pair<std::string, std::string>> quoted{
      {"line.arrive.perch", {"趴稳啦。", "Got my perch."}},
      {"line.arrive.ears", {"耳朵在呢。", "I'm all ears."}},
      {"line.arrive.corner", {"窗边给小禾留了一角呢。", "There's a Pemo-sized spot on this ledge."}},
      {"line.tap.heard", {"听见啦。", "Heard that."}},
      {"line.tap.answer",
       {"你敲一下，我点一下头。这个暗号倒挺好记。",
        "One tap from you, one nod from me. That's a code I can remember."}},
      {"line.run.beat", {"跟上了。", "Got the beat."}},
      {"line.burst.rain", {"好密的雨点！", "A flurry of taps!"}},
      {"line.sustain.steady", {"拍子很稳。", "A steady beat."}},
      {"line.pause.gap", {"咦，空一拍。", "Oh, a little pause."}},
      {"line.rest.blink", {"眨会儿眼。", "Time for a slow blink."}},
      {"line.idle.corner", {"小禾在呢。", "Pemo's here."}},
      {"line.longIdle.doze", {"打个小盹。", "A little fox nap."}},
      {"line.break.water", {"喝口水吗？", "A sip of water?"}},
      {"line.break.time",
       {"你忙了挺久，小禾也守了挺久。咱们一起歇一小会儿？",
        "You've been busy a while. I've been here a while too. Take a little break together?"}},
      {"line.night.moon", {"夜深啦。", "It's late."}},
      {"line.leave.home", {"回窝啦。", "Back to my nook."}},
      {"line.leave.ears",
       {"小禾先回窝，蝴蝶结和耳朵也一起撤啦。回头见。",
        "Back to the nook for me, both ears and the bow included. See you around."}},
  };
  std::size_t found = 0;
  const auto s = script();
  for (const auto& line : s["dialogue"]) {
    const auto it = quoted.find(line["id"].get<std::string>());
    if (it == quoted.end()) continue;
    ++found;
    EXPECT_EQ(line["text"]["zh-CN"], it->second.first) << it->first;
    EXPECT_EQ(line["text"]["en"], it->second.second) << it->first;
  }
  EXPECT_EQ(found, quoted.size());
}

// The menus' persona table and the pages' presets name the same six personas in the same order,
// each greeting being that persona's catchphrase (the default script's for fox_gentle).
TEST(DefaultCompanionScript, the_persona_table_matches_the_pages_presets) {
  const auto presets = Ordered::parse(pemo::test::file_bytes(kSourceDir / "web/src/companionData/personaPresets.json"));
  ASSERT_EQ(presets.size(), pemo::companion::kPersonaPresets.size());
  const auto s = script();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const auto& row = pemo::companion::kPersonaPresets[i];
    const auto& preset = presets[i];
    EXPECT_EQ(preset["id"], row.id);
    const auto& persona = preset["persona"].is_null() ? s["persona"] : preset["persona"];
    EXPECT_EQ(persona["voice"]["catchphrase"]["zh-CN"], row.greeting_zh) << row.id;
    EXPECT_EQ(persona["voice"]["catchphrase"]["en"], row.greeting_en) << row.id;
    EXPECT_TRUE(std::string(row.label_en).starts_with(preset["badgeEmoji"].get<std::string>())) << row.id;
  }
}
