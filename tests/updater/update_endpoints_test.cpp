#include "updater/update_endpoints.hpp"

#include <gtest/gtest.h>

#include <map>

#include "updater/update_hosting.hpp"

namespace pemo::updater {
namespace {

using Env = std::map<std::string, std::string>;

EnvLookup lookup(const Env& env) {
  return [env](std::string_view name) -> std::optional<std::string> {
    const auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

std::string s(std::string_view a, std::string_view b = {}) { return std::string(a) + std::string(b); }

const UpdateHosting kHosting{};

const std::string kRepo = s(RELEASE_REPOSITORY_URL, "/releases");
const std::string kStable1 = kRepo + "/latest/download/latest-stable.json";
const std::string kStable2 = kRepo + "/latest/download/latest.json";
const std::string kBeta1 = kRepo + "/download/channel-beta/latest-beta.json";
const std::string kPageStable = s(PROJECT_PAGE_URL, "/updates/latest-stable.json");
const std::string kPageBeta = s(PROJECT_PAGE_URL, "/updates/latest-beta.json");
const std::string kM1 = s(DOWNLOAD_MIRROR_PREFIXES[0]);
const std::string kM2 = s(DOWNLOAD_MIRROR_PREFIXES[1]);

TEST(UpdateEndpoints, built_in_lists_per_channel) {
  const std::vector<std::string> stable = {kPageStable, kM1 + kStable1, kM2 + kStable1, kStable1, kStable2};
  const std::vector<std::string> beta = {kPageBeta, kM1 + kBeta1, kM2 + kBeta1, kBeta1, kPageStable, kStable1};
  EXPECT_EQ(update_endpoint_candidates(kHosting, ReleaseChannel::stable, "", lookup({})), stable);
  EXPECT_EQ(update_endpoint_candidates(kHosting, ReleaseChannel::beta, "  ", lookup({})), beta);
  EXPECT_EQ(release_manifest_urls(kHosting, ReleaseChannel::beta), std::make_pair(kBeta1, kStable1));
  EXPECT_EQ(primary_and_fallback_endpoint(kHosting, ReleaseChannel::stable, "", lookup({})),
            std::make_pair(kPageStable, kM1 + kStable1));
}

TEST(UpdateEndpoints, custom_endpoint_is_normalised_or_dropped) {
  struct Case {
    std::string_view custom;
    std::optional<std::string> normalised;
  };
  const Case cases[] = {
      {"https://updates.example.com//", "https://updates.example.com/updates/latest-{{channel}}.json"},
      {"  https://u.example.com/base/  ", "https://u.example.com/base/updates/latest-{{channel}}.json"},
      {"https://u.example.com/feed.JSON?token=a/b", "https://u.example.com/feed.JSON?token=a/b"},
      {"https://u.example.com/feed.json/", "https://u.example.com/feed.json"},
      {"https://u.example.com/{{channel}}/m", "https://u.example.com/{{channel}}/m"},
      {"https://u.example.com/{{other}}", "https://u.example.com/{{other}}"},
      {"https://u.example.com/x?q=.json", "https://u.example.com/x?q=.json/updates/latest-{{channel}}.json"},
      {"HTTPS://U.example.com", "HTTPS://U.example.com/updates/latest-{{channel}}.json"},
      {"http://u.example.com/feed.json", std::nullopt},
      {"u.example.com", std::nullopt},
      {"///", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalise_endpoint(c.custom), c.normalised) << c.custom;

  const auto dropped =
      update_endpoint_candidates(kHosting, ReleaseChannel::stable, "http://plain.example.com", lookup({}));
  EXPECT_EQ(dropped.front(), kPageStable);
  const auto moved = update_endpoint_candidates(kHosting, ReleaseChannel::stable, kStable1, lookup({}));
  EXPECT_EQ(moved, (std::vector<std::string>{kStable1, kPageStable, kM1 + kStable1, kM2 + kStable1, kStable2}));
}

TEST(UpdateEndpoints, environment_overrides_follow_the_custom_endpoint_and_are_read_on_every_call) {
  Env env = {{"PEMO_UPDATE_PRIMARY_ENDPOINT", " https://env-a.example.com/ "},
             {"PEMO_UPDATE_FALLBACK_ENDPOINT", "https://env-b.example.com/m.json"}};
  auto list = update_endpoint_candidates(kHosting, ReleaseChannel::stable, "https://custom.example.com", lookup(env));
  ASSERT_EQ(list.size(), 8U);
  EXPECT_EQ(list[0], "https://custom.example.com/updates/latest-{{channel}}.json");
  EXPECT_EQ(list[1], "https://env-a.example.com/updates/latest-{{channel}}.json");
  EXPECT_EQ(list[2], "https://env-b.example.com/m.json");
  EXPECT_EQ(list[3], kPageStable);

  // An override equal to the custom endpoint is listed once, in the custom endpoint's place.
  env["PEMO_UPDATE_PRIMARY_ENDPOINT"] = "https://custom.example.com/";
  list = update_endpoint_candidates(kHosting, ReleaseChannel::stable, "https://custom.example.com", lookup(env));
  ASSERT_EQ(list.size(), 7U);
  EXPECT_EQ(list[1], "https://env-b.example.com/m.json");

  // Blank, non-https and invalid UTF-8 values are skipped.
  env = {{"PEMO_UPDATE_PRIMARY_ENDPOINT", " \t"}, {"PEMO_UPDATE_FALLBACK_ENDPOINT", "http://x.example.com"}};
  EXPECT_EQ(update_endpoint_candidates(kHosting, ReleaseChannel::beta, "", lookup(env)).front(), kPageBeta);
  env = {{"PEMO_UPDATE_PRIMARY_ENDPOINT", "https://bad\xff.example.com"}};
  EXPECT_EQ(update_endpoint_candidates(kHosting, ReleaseChannel::beta, "", lookup(env)).size(), 6U);

  // The process accessor sees a variable set after start.
  ::setenv("PEMO_UPDATE_FALLBACK_ENDPOINT", "https://late.example.com/f.json", 1);
  EXPECT_EQ(update_endpoint_candidates(kHosting, ReleaseChannel::stable, "", process_environment).front(),
            "https://late.example.com/f.json");
  ::unsetenv("PEMO_UPDATE_FALLBACK_ENDPOINT");
  EXPECT_EQ(update_endpoint_candidates(kHosting, ReleaseChannel::stable, "", process_environment).front(), kPageStable);
}

TEST(UpdateEndpoints, template_expansion_replaces_every_known_placeholder_only) {
  EXPECT_EQ(expand_endpoint_template("https://h/{{target}}/{{arch}}/{{current_version}}/{{channel}}/{{arch}}/{{x}}",
                                     kTarget, kArch, kCurrentVersion, ReleaseChannel::beta),
            "https://h/linux/x86_64/2.1.7/beta/x86_64/{{x}}");
  EXPECT_EQ(expand_endpoint_template("https://h/{{channel}}{{channel}}", "t", "a", "v", ReleaseChannel::stable),
            "https://h/stablestable");
  EXPECT_EQ(kPlatformKey, "linux-x86_64");
  EXPECT_EQ(updater_user_agent(), "PemoDeskBuddy/2.1.7 (linux-x86_64)");
}

TEST(UpdateEndpoints, https_test_and_origin) {
  EXPECT_TRUE(is_https_url("  HTTPS://x"));
  EXPECT_TRUE(is_https_url("https://"));
  EXPECT_FALSE(is_https_url("http://x"));
  EXPECT_FALSE(is_https_url("https:/x"));
  struct Case {
    std::string_view url;
    std::optional<std::string> origin;
  };
  const Case cases[] = {
      {" HTTPS://Host.Example.com:8443/path?q#f ", "https://host.example.com:8443/"},
      {"https://host.example.com", "https://host.example.com/"},
      {"https://host.example.com?x", "https://host.example.com/"},
      {"https://host.example.com#x", "https://host.example.com/"},
      {"https://user@host.example.com/", std::nullopt},
      {"https:///path", std::nullopt},
      {"http://host.example.com/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(https_origin(c.url), c.origin) << c.url;
}

TEST(UpdateEndpoints, trusted_urls_by_page_and_endpoint_origin) {
  const std::string page = s(PROJECT_PAGE_URL, "/#download");
  const std::string release = s(RELEASE_REPOSITORY_URL, "/releases/tag/v2.2.0");
  const std::string own = "https://updates.example.com/manifest.json";
  struct Case {
    std::string url;
    std::string endpoint;
    bool trusted;
  };
  const std::vector<Case> cases = {
      {page, "https://anything.example.net/m.json", true},
      {release, kM1 + kStable1, true},
      {"  HTTPS://GITHUB.com/pemo-desk/pemo-desk-buddy/releases  ", kM1 + kStable1, true},
      {"https://updates.example.com/download", own, true},
      {"https://updates.example.com:443/download", own, false},  // a port is part of the origin
      {"https://other.example.com/download", own, false},
      {"http://updates.example.com/download", own, false},
      {"https://mirror-a.pemo-desk.dev/page", kM1 + kStable1, false},  // a mirror vouches for nothing
      {"https://github.com/someone/else", kStable1, false},            // nor does the code-hosting site
      {s(PROJECT_PAGE_URL), "https://x.example.com/", false},          // the prefix needs its "/"
      {"https://user@updates.example.com/", own, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_trusted_download_url(kHosting, c.url, c.endpoint), c.trusted) << c.url << " from " << c.endpoint;
}

TEST(UpdateEndpoints, only_project_pages_and_release_repository_are_first_party) {
  EXPECT_TRUE(is_first_party_url(kHosting, kPageStable));
  EXPECT_TRUE(is_first_party_url(kHosting, kStable1));
  EXPECT_TRUE(is_first_party_url(kHosting, " " + kBeta1));
  EXPECT_FALSE(is_first_party_url(kHosting, kM1 + kStable1));
  EXPECT_FALSE(is_first_party_url(kHosting, kM2 + kBeta1));
  EXPECT_FALSE(is_first_party_url(kHosting, "https://custom.example.com/updates/latest-stable.json"));
  EXPECT_FALSE(is_first_party_url(kHosting, "https://github.com/pemo-desk/pemo-desk-buddy-fork/releases/x.json"));
}

TEST(UpdateEndpoints, a_hosting_record_moves_every_default_and_every_trust_rule) {
  const auto moved = hosting_under_origin("https://127.0.0.1:8443");
  const std::string o = "https://127.0.0.1:8443";
  const std::string s1 = o + "/repo/releases/latest/download/latest-stable.json";
  EXPECT_EQ(update_endpoint_candidates(moved, ReleaseChannel::stable, "", lookup({})),
            (std::vector<std::string>{o + "/project/updates/latest-stable.json", o + "/mirror-a/" + s1,
                                      o + "/mirror-b/" + s1, s1, o + "/repo/releases/latest/download/latest.json"}));
  EXPECT_TRUE(is_first_party_url(moved, o + "/project/updates/latest-stable.json"));
  EXPECT_FALSE(is_first_party_url(moved, kPageStable));
  EXPECT_FALSE(is_trusted_download_url(moved, o + "/elsewhere", o + "/mirror-a/" + s1));
  EXPECT_TRUE(is_trusted_download_url(moved, o + "/elsewhere", o + "/custom/m.json"));
}

}  // namespace
}  // namespace pemo::updater
