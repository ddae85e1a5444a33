#include "updater/manifest_evaluation.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "updater/update_hosting.hpp"

namespace pemo::updater {
namespace {

using Json = nlohmann::ordered_json;
using prefs::ReleaseChannel;

const std::string kEndpoint = std::string(PROJECT_PAGE_URL) + "/updates/latest-stable.json";
const std::string kMirrorEndpoint = std::string(DOWNLOAD_MIRROR_PREFIXES[0]) + std::string(RELEASE_REPOSITORY_URL) +
                                    "/releases/latest/download/latest-stable.json";
const std::string kDefaultPage = std::string(PROJECT_PAGE_URL) + "/#download";
const std::string kReleaseAsset =
    std::string(RELEASE_HOST_ROOT) + "pemo-desk/pemo-desk-buddy/releases/download/v2.2.0/p.tar";

Json base() { return Json{{"version", "2.2.0"}, {"url", "https://cdn.example.com/p.tar"}, {"signature", "sig"}}; }

struct Scenario {
  std::function<void(Json&)> manifest = [](Json&) {};
  std::function<void(ManifestContext&)> context = [](ManifestContext&) {};
};

ManifestOutcome evaluate(const Scenario& s, std::string* body_out = nullptr) {
  Json m = base();
  s.manifest(m);
  const auto body = m.dump();
  if (body_out != nullptr) *body_out = body;
  ManifestContext ctx{kCurrentVersion, kPlatformKey, ReleaseChannel::stable, 50, true, kEndpoint, {}};
  s.context(ctx);
  return evaluate_update_manifest(body, ctx);
}

AppUpdateInfo offered(const Scenario& s) {
  std::string body;
  const auto got = evaluate(s, &body);
  EXPECT_TRUE(got && *got) << body << " gave " << (got ? "no offer" : got.error());
  return got && *got ? **got : AppUpdateInfo{};
}
void no_offer(const Scenario& s, std::string_view why) {
  std::string body;
  const auto got = evaluate(s, &body);
  EXPECT_TRUE(got && !*got) << why << ": " << body << " gave " << (got ? "an offer" : got.error());
}
std::string failure(const Scenario& s) {
  const auto got = evaluate(s);
  EXPECT_FALSE(got);
  return got ? std::string() : got.error();
}

auto with(std::string key, Json value) {
  return [key, value](Json& m) { m[key] = value; };
}
auto bucket(std::uint8_t b) {
  return [b](ManifestContext& c) { c.rollout_bucket = b; };
}

TEST(ManifestEvaluation, staged_rollout_admits_buckets_below_the_percentage) {
  struct Case {
    Json percentage;
    std::uint8_t bucket;
    bool offered;
  };
  const Case cases[] = {{0, 0, false},   {1, 0, true},    {1, 1, false},       {99, 98, true}, {99, 99, false},
                        {100, 99, true}, {255, 99, true}, {nullptr, 99, true}, {50, 49, true}, {50, 50, false}};
  for (const auto& c : cases) {
    const Scenario s{with("rollout_percentage", c.percentage), bucket(c.bucket)};
    if (c.offered) {
      EXPECT_EQ(offered(s).version, "2.2.0") << c.percentage << " / " << int(c.bucket);
    } else {
      no_offer(s, "outside the rollout");
    }
  }
  for (const Json& bad : {Json(256), Json(-1), Json(50.5)}) {
    EXPECT_TRUE(failure({with("rollout_percentage", bad)}).starts_with("更新清单 JSON 解析失败: invalid ")) << bad;
  }
  // Outside the rollout nothing else is looked at, not even the current version.
  no_offer({with("rollout_percentage", 10), [](ManifestContext& c) { c.current_version = "bad"; }}, "outside");
}

TEST(ManifestEvaluation, version_channel_and_rollback_rules) {
  EXPECT_EQ(offered({with("version", " v2.2.0 ")}).version, "2.2.0");
  const auto beta =
      offered({with("version", "2.2.0-Beta+7"), [](ManifestContext& c) { c.channel = ReleaseChannel::beta; }});
  EXPECT_EQ(beta.version, "2.2.0-Beta+7");
  EXPECT_EQ(beta.channel, ReleaseChannel::beta);
  no_offer({with("version", "2.2.0-beta.1")}, "pre-release on stable");
  no_offer({with("version", "2.1.7")}, "equal");
  no_offer({[](Json& m) {
             m["version"] = "v2.1.7+build";
             m["rollback"] = true;
           }},
           "equal with rollback");
  no_offer({with("version", "2.1.6")}, "lower without rollback");
  no_offer({[](Json& m) {
             m["version"] = "2.0.0-beta";
             m["rollback"] = true;
           }},
           "pre-release rollback on stable");
  no_offer({[](Json& m) {
              m["version"] = "2.1.6";
              m["rollback"] = true;
            },
            [](ManifestContext& c) { c.rollback_permitted = false; }},
           "rollback from an endpoint that may not ask for one");

  const auto rollback = offered({[](Json& m) {
    m["version"] = "2.1.6";
    m["rollback"] = true;
  }});
  EXPECT_TRUE(rollback.is_rollback);
  EXPECT_TRUE(rollback.mandatory);
  const auto upgrade = offered({with("rollback", true)});
  EXPECT_FALSE(upgrade.is_rollback);
  EXPECT_FALSE(upgrade.mandatory);
  EXPECT_TRUE(offered({with("mandatory", true)}).mandatory);

  EXPECT_EQ(failure({[](Json&) {}, [](ManifestContext& c) { c.current_version = "2.1"; }}), "无效的当前版本号: 2.1");
  EXPECT_EQ(failure({with("version", " v2.x ")}), "远程更新清单版本号格式无效:  v2.x ");
  EXPECT_EQ(failure({with("version", nullptr)}),
            "更新清单 JSON 解析失败: invalid type: null, expected a string at line 1 column 15");
}

TEST(ManifestEvaluation, package_and_signature_come_from_the_top_level_or_the_platform_entry) {
  const Json linux_entry = {{"url", "https://linux.example.com/p.tar"},
                            {"signature", "lsig"},
                            {"fallback_urls", {"https://linux-mirror.example.com/p.tar"}}};
  const auto platform = offered({[&](Json& m) {
    m.erase("signature");
    m["fallback_urls"] = {"https://top-fallback.example.com/p.tar"};
    m["platforms"] = {{"linux-x86_64", linux_entry}};
  }});
  EXPECT_EQ(platform.download_url, "https://linux.example.com/p.tar");
  EXPECT_EQ(platform.signature, "lsig");
  EXPECT_EQ(platform.fallback_urls, std::vector<std::string>{"https://linux-mirror.example.com/p.tar"});

  const auto top = offered({with("platforms", Json{{"linux-x86_64", linux_entry}})});
  EXPECT_EQ(top.download_url, "https://cdn.example.com/p.tar");

  const auto universal = offered({[&](Json& m) {
                                    m.erase("url");
                                    m["platforms"] = {{"darwin-universal", linux_entry}};
                                  },
                                  [](ManifestContext& c) { c.platform_key = "darwin-aarch64"; }});
  EXPECT_EQ(universal.signature, "lsig");

  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no download at all", [](Json& m) { m.erase("url"); }, "更新清单缺少下载地址或签名字段"},
      {"empty platforms",
       [](Json& m) {
         m.erase("signature");
         m["platforms"] = Json::object();
       },
       "更新清单未提供当前架构 (linux-x86_64) 的安装包"},
      {"universal stands in for darwin only",
       [&](Json& m) {
         m.erase("url");
         m["platforms"] = {{"darwin-universal", linux_entry}};
       },
       "更新清单未提供当前架构 (linux-x86_64) 的安装包"},
      {"empty url at the top level",
       [&](Json& m) {
         m["url"] = "";
         m["platforms"] = {{"linux-x86_64", linux_entry}};
       },
       "拒绝非 HTTPS 更新包下载地址: "},
      {"plain http with a blank signature",
       [](Json& m) {
         m["url"] = " http://cdn.example.com/p.tar ";
         m["signature"] = "   ";
       },
       "拒绝非 HTTPS 更新包下载地址: http://cdn.example.com/p.tar"},
      {"blank signature", [](Json& m) { m["signature"] = " \n "; }, "更新包缺少数字签名 (.sig)"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure({c.change}), c.text) << c.name;

  EXPECT_TRUE(failure({with("platforms", Json{{"other", {{"url", "https://o"}}}})})
                  .starts_with("更新清单 JSON 解析失败: missing field `signature`"));
  const auto capitals = offered({[](Json& m) {
    m["url"] = "  HTTPS://CDN.example.com/P.tar ";
    m["signature"] = "\tsig\n";
  }});
  EXPECT_EQ(capitals.download_url, "HTTPS://CDN.example.com/P.tar");
  EXPECT_EQ(capitals.signature, "sig");
}

TEST(ManifestEvaluation, fallback_list_drops_unusable_entries_and_ends_with_mirror_copies) {
  const auto cleaned = offered({with("fallback_urls", Json{"https://cdn.example.com/p.tar", " https://b.example.com/p ",
                                                           "https://b.example.com/p", "", "http://c.example.com/p"})});
  EXPECT_EQ(cleaned.fallback_urls, std::vector<std::string>{"https://b.example.com/p"});

  const auto hosted = offered({with("url", kReleaseAsset)});
  EXPECT_EQ(hosted.fallback_urls, (std::vector<std::string>{std::string(DOWNLOAD_MIRROR_PREFIXES[0]) + kReleaseAsset,
                                                            std::string(DOWNLOAD_MIRROR_PREFIXES[1]) + kReleaseAsset}));
  const auto elsewhere = offered({with("fallback_urls", Json{kReleaseAsset})});
  EXPECT_EQ(elsewhere.fallback_urls,
            (std::vector<std::string>{kReleaseAsset, std::string(DOWNLOAD_MIRROR_PREFIXES[0]) + kReleaseAsset,
                                      std::string(DOWNLOAD_MIRROR_PREFIXES[1]) + kReleaseAsset}));
  // A mirror copy already listed is not repeated.
  std::vector<std::string> list = {std::string(DOWNLOAD_MIRROR_PREFIXES[1]) + kReleaseAsset};
  mirror_download_urls({}, kReleaseAsset, list);
  EXPECT_EQ(list.size(), 2U);
}

TEST(ManifestEvaluation, minimum_supported_directive_is_taken_out_of_the_notes) {
  struct Case {
    std::string_view notes;
    std::string_view cleaned;
    std::optional<std::string> minimum;
  };
  const Case cases[] = {
      {"[min_supported: v2.0.0]\nFixes", "Fixes", "2.0.0"},
      {"  [min_supported:2.0.0] also this \r\nFixes\r\n", "also this\nFixes", "2.0.0"},
      {"[min_supported: 1.0.0]\n[min_supported: 1.5.0]\nA\n[min_supported: bad]", "A", "1.5.0"},
      {"[min_supported: nope]\nKeep", "Keep", std::nullopt},
      {"[min_supported: 2.0.0\nKeep", "[min_supported: 2.0.0\nKeep", std::nullopt},
      {"[MIN_SUPPORTED: 2.0.0]\nKeep", "[MIN_SUPPORTED: 2.0.0]\nKeep", std::nullopt},
      {"  indented\n[min_supported: 2.0.0]\n  tail  ", "indented\n  tail", "2.0.0"},
      {"[min_supported: 2.0.0]", "", "2.0.0"},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = extract_min_supported_note(c.notes);
    EXPECT_EQ(got.notes, c.cleaned) << c.notes;
    EXPECT_EQ(got.min_supported_version, c.minimum) << c.notes;
  }
  const Scenario directive{with("notes", "[min_supported: v2.0.0]\nFixes")};
  const auto old_install = offered({directive.manifest, [](ManifestContext& c) { c.current_version = "1.9.0"; }});
  EXPECT_TRUE(old_install.mandatory);
  EXPECT_EQ(old_install.notes, "Fixes");
  EXPECT_EQ(old_install.min_supported_version, "2.0.0");
  EXPECT_FALSE(offered(directive).mandatory);
}

TEST(ManifestEvaluation, manual_download_page_and_pass_through_fields) {
  const auto plain = offered({});
  EXPECT_EQ(plain.fallback_browser_url, kDefaultPage);
  EXPECT_EQ(plain.notes, "");
  EXPECT_FALSE(plain.pub_date);
  EXPECT_EQ(plain.current_version, "2.1.7");
  EXPECT_EQ(plain.endpoint_used, kEndpoint);

  const std::string own_endpoint = "https://updates.example.com/m.json";
  const auto own = offered({[](Json& m) {
                              m["fallback_browser_url"] = "https://updates.example.com/download ";
                              m["pub_date"] = " 2026-01-05 ";
                            },
                            [&](ManifestContext& c) { c.endpoint = own_endpoint; }});
  EXPECT_EQ(own.fallback_browser_url, "https://updates.example.com/download ");
  EXPECT_EQ(own.pub_date, " 2026-01-05 ");

  EXPECT_EQ(offered({with("fallback_browser_url", "https://evil.example.com/")}).fallback_browser_url, kDefaultPage);
  EXPECT_EQ(offered({with("fallbackBrowserUrl", std::string(RELEASE_REPOSITORY_URL) + "/releases"),
                     [&](ManifestContext& c) { c.endpoint = kMirrorEndpoint; }})
                .fallback_browser_url,
            std::string(RELEASE_REPOSITORY_URL) + "/releases");
  EXPECT_EQ(offered({with("fallback_browser_url", std::string(DOWNLOAD_MIRROR_PREFIXES[0]) + "x"),
                     [&](ManifestContext& c) { c.endpoint = kMirrorEndpoint; }})
                .fallback_browser_url,
            kDefaultPage);
}

}  // namespace
}  // namespace pemo::updater
