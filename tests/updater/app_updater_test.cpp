// The install against a release host on this machine, with a signing key made for the test run:
// the events and the answer of each road, what is staged where, and what is started.
#include "updater/app_updater.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "doubles/sim_process_launcher.hpp"
#include "platform/process_launcher.hpp"
#include "support/minisign_key.hpp"
#include "support/mock_http_server.hpp"
#include "support/unique_temp_dir.hpp"
#include "updater/built_in_public_key.hpp"
#include "updater/minisign_verify.hpp"
#include "updater/updater_public_key.hpp"

namespace pemo::updater {
namespace {

using test::MockHttpServer;
using test::ScriptedReply;
using Phase = InstallPhase;

constexpr std::uint64_t kWallMs = 1'767'225'600'000U;

using Package = std::vector<std::uint8_t>;

const test::MinisignKey& signing_key() {
  static const test::MinisignKey key;
  return key;
}

Package package_of(std::size_t size) {
  Package bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7U + 3U) & 0xFFU);
  return bytes;
}

ScriptedReply serving(const Package& bytes) {
  return ScriptedReply::text(200, "application/octet-stream", std::string(bytes.begin(), bytes.end()));
}
ScriptedReply status(std::uint16_t code) { return ScriptedReply::text(code, "text/plain", "no"); }

unsigned mode_of(const std::filesystem::path& p) {
  struct stat info {};
  ::lstat(p.c_str(), &info);
  return info.st_mode & 07777U;
}

class Install : public ::testing::Test {
 protected:
  MockHttpServer server{MockHttpServer::Tls::on};
  test::UniqueTempDir data{"pemo-install"};
  core::ManualClock clock{1'000'000'000U, kWallMs};
  OfferLedger offers;
  pemo::doubles::SimProcessLauncher launcher;
  platform::ProcessLauncher* launcher_in_use = &launcher;
  std::vector<UpdateProgress> events;
  int exits = 0;
  std::string key_variable = signing_key().public_key_text();
  ReleaseAccess access{hosting_under_origin(server.base_url()), MockHttpServer::ca_bundle_file(),
                       [this](std::string_view name) -> std::optional<std::string> {
                         if (name == kPublicKeyVariable) return key_variable;
                         return std::nullopt;
                       }};
  std::optional<std::filesystem::path> local_data_dir = data.path() / "local";
  std::optional<std::filesystem::path> bundle;
  InstallLimits limits;

  Install() { limits.total = std::chrono::milliseconds(20'000); }

  std::string url(std::string_view path) const { return server.base_url() + std::string(path); }

  // An offer that a check of this run produced.
  AppUpdateInfo offer(std::string download_url, std::vector<std::string> fallbacks, std::string signature) {
    AppUpdateInfo o;
    o.version = "2.2.0";
    o.current_version = "2.1.7";
    o.download_url = std::move(download_url);
    o.fallback_urls = std::move(fallbacks);
    o.signature = std::move(signature);
    o.endpoint_used = url("/project/updates/latest-stable.json");
    o.fallback_browser_url = url("/project/#download");
    offers.remember(o);
    return o;
  }

  std::stop_source stopping;
  std::atomic<std::size_t> progress_seen{0};  // read by other threads; `events` is not

  UpdateInstallResult install(const AppUpdateInfo& o) {
    const InstallEnvironment env{
        .access = access,
        .clock = clock,
        .stop = stopping.get_token(),
        .offers = offers,
        .launcher = *launcher_in_use,
        .local_data_dir = local_data_dir,
        .bundle = bundle,
        .progress =
            [this](const UpdateProgress& p) {
              events.push_back(p);
              ++progress_seen;
            },
        .exit_after_launch = [this] { ++exits; },
        .limits = limits,
    };
    return download_and_install_update(o, env);
  }

  std::vector<Phase> phases() const {
    std::vector<Phase> out;
    for (const auto& e : events) {
      if (out.empty() || out.back() != e.phase || e.phase != Phase::downloading) out.push_back(e.phase);
    }
    return out;
  }
  std::size_t requests_to(std::string_view path) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.target == path ? 1U : 0U;
    return n;
  }
};

TEST_F(Install, a_verified_package_is_staged_privately_started_with_S_and_the_program_ends) {
  const auto bytes = package_of(300'000);
  server.push(serving(bytes));
  const auto o = offer(url("/p.run"), {}, signing_key().sign(bytes));
  const auto result = install(o);

  const auto staged = data.path() / "local" / "pemo_updater_staging" / "verified_release_1767225600000.setup.run";
  EXPECT_EQ(core::json::to_json(result),
            R"({"ok":true,"installedVersion":"2.2.0","stagedPath":")" + staged.string() +
                R"(","requiresManualDownload":false,"fallbackBrowserUrl":null,"errorCode":null,)"
                R"("message":"v2.2.0 数字签名校验通过并已就绪，正在完成升级替换。"})");
  ASSERT_GE(events.size(), 3U);
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::downloading, Phase::verifying, Phase::done}));
  const auto& last_chunk = events[events.size() - 3];
  EXPECT_EQ(last_chunk, (UpdateProgress{Phase::downloading, 300'000, 300'000, 100}));
  EXPECT_EQ(core::json::to_json(events[events.size() - 2]),
            R"({"phase":"verifying","downloadedBytes":300000,"totalBytes":300000,"percent":100})");
  EXPECT_EQ(core::json::to_json(events.back()),
            R"({"phase":"done","downloadedBytes":0,"totalBytes":null,"percent":100})");
  for (std::size_t i = 1; i + 2 < events.size(); ++i) {
    EXPECT_GT(events[i].downloaded_bytes, events[i - 1].downloaded_bytes);
    EXPECT_EQ(events[i].percent, events[i].downloaded_bytes * 100U / 300'000U);
  }

  std::ifstream in(staged, std::ios::binary);
  const Package on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(on_disk, bytes);
  EXPECT_EQ(mode_of(staged.parent_path()), 0700U);
  EXPECT_EQ(mode_of(staged), 0700U);
  EXPECT_EQ(launcher.launches(), (std::vector<pemo::doubles::Launch>{{staged, {"/S"}}}));
  EXPECT_EQ(exits, 1);
}

// The staged file is started for real: it must no longer be open for writing in this process,
// or the system refuses to run it ("Text file busy").
TEST_F(Install, the_staged_installer_is_closed_before_it_is_started) {
  const std::string script = "#!/bin/sh\nexit 0\n";
  const Package bytes(script.begin(), script.end());
  server.push(serving(bytes));
  platform::SpawnProcessLauncher spawn;
  launcher_in_use = &spawn;
  const auto result = install(offer(url("/p.run"), {}, signing_key().sign(bytes)));
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(exits, 1);
}

TEST_F(Install, a_legacy_signature_verifies_too) {
  const auto bytes = package_of(4'096);
  server.push(serving(bytes));
  EXPECT_TRUE(install(offer(url("/p.run"), {}, signing_key().sign(bytes, true))).ok);
}

TEST_F(Install, an_empty_download_url_without_fallbacks_is_an_insecure_source) {
  const auto result = install(offer("", {}, "sig"));
  EXPECT_EQ(core::json::to_json(result),
            R"({"ok":false,"installedVersion":null,"stagedPath":null,"requiresManualDownload":true,)"
            R"("fallbackBrowserUrl":")" +
                url("/project/#download") +
                R"(","errorCode":"INSECURE_DOWNLOAD_URL","message":"拒绝非 HTTPS 更新下载地址: "})");
  EXPECT_EQ(core::json::to_json(events), R"([{"phase":"error","downloadedBytes":0,"totalBytes":null,"percent":null}])");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Install, sources_are_the_trimmed_download_url_then_new_fallbacks) {
  AppUpdateInfo o;
  o.download_url = " https://a/p ";
  o.fallback_urls = {"https://a/p", " ", "\thttps://b/p", "https://b/p", "HTTPS://C/p"};
  EXPECT_EQ(download_sources(o), (std::vector<std::string>{"https://a/p", "https://b/p", "HTTPS://C/p"}));
  o.download_url = "";
  o.fallback_urls = {};
  EXPECT_EQ(download_sources(o), (std::vector<std::string>{""}));
}

TEST_F(Install, a_404_then_a_good_source_succeeds_and_a_repeated_fallback_is_tried_once) {
  const auto bytes = package_of(10'000);
  server.push(status(404));  // client A
  server.push(status(404));  // client B
  server.push(serving(bytes));
  const auto result =
      install(offer(url("/gone.run"), {" " + url("/gone.run"), url("/p.run")}, signing_key().sign(bytes)));
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.error_code, std::nullopt);
  EXPECT_EQ(requests_to("/gone.run"), 2U);
  EXPECT_EQ(requests_to("/p.run"), 1U);
}

TEST_F(Install, a_capitalised_scheme_passes_the_https_test) {
  const auto bytes = package_of(1'000);
  server.push(serving(bytes));
  auto capital = url("/p.run");
  capital.replace(0, 5, "HTTPS");
  EXPECT_TRUE(install(offer(capital, {}, signing_key().sign(bytes))).ok);
}

TEST_F(Install, a_declared_length_over_the_cap_is_refused_before_the_body_and_the_cap_itself_is_read) {
  limits.package_cap = 1'000;
  ScriptedReply too_long;
  too_long.headers = {{"Content-Length", "1001"}};
  too_long.generator = [] { return std::optional<std::string>{}; };
  server.push(too_long);
  server.push(too_long);
  const auto exact = package_of(1'000);
  server.push(serving(exact));
  const auto result = install(offer(url("/big.run"), {url("/exact.run")}, signing_key().sign(exact)));
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(events.front(),
            (UpdateProgress{Phase::downloading, events.front().downloaded_bytes, 1'000, events.front().percent}));

  events.clear();
  server.push(too_long);
  server.push(too_long);
  const auto refused = install(offer(url("/big.run"), {}, "sig"));
  EXPECT_EQ(refused.error_code, "ARCHIVE_TOO_LARGE");
  EXPECT_EQ(refused.message, "更新包体积超出安全上限 (180 MB)");
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::error}));  // no body byte was taken
}

TEST_F(Install, at_full_size_180_mib_are_read_and_one_byte_more_is_refused_unread) {
  const auto reply = [](std::uint64_t declared, std::size_t pieces) {
    ScriptedReply r;
    r.headers = {{"Content-Length", std::to_string(declared)}};
    r.generator = [pieces]() mutable -> std::optional<std::string> {
      if (pieces == 0) return std::nullopt;
      --pieces;
      return std::string(std::size_t{1} << 20U, 'p');
    };
    return r;
  };
  server.push(reply(kMaxPackageBytes + 1, 0));
  server.push(reply(kMaxPackageBytes + 1, 0));
  server.push(reply(kMaxPackageBytes, 180));
  // A signature of other bytes: the whole body is read and verified, then refused.
  const auto result = install(offer(url("/over.run"), {url("/full.run")}, signing_key().sign(package_of(16))));
  EXPECT_EQ(result.error_code, "SIGNATURE_INVALID");
  ASSERT_GE(events.size(), 2U);
  EXPECT_EQ(events[events.size() - 2], (UpdateProgress{Phase::verifying, kMaxPackageBytes, kMaxPackageBytes, 100}));
  EXPECT_EQ(events.front().total_bytes, kMaxPackageBytes);  // the refused source sent no event
}

TEST_F(Install, a_body_without_a_length_reports_null_totals_and_fails_at_the_chunk_that_crosses_the_cap) {
  limits.package_cap = 1'000;
  const auto chunked = [] {
    ScriptedReply r;
    r.generator = [n = 0]() mutable -> std::optional<std::string> {
      if (n++ == 5) return std::nullopt;
      return std::string(300, 'x');
    };
    return r;
  };
  server.push(chunked());
  server.push(chunked());
  const auto result = install(offer(url("/p.run"), {}, "sig"));
  EXPECT_EQ(result.error_code, "ARCHIVE_TOO_LARGE");
  ASSERT_FALSE(events.empty());
  for (const auto& e : events) {
    if (e.phase != Phase::downloading) continue;
    EXPECT_LE(e.downloaded_bytes, 1'000U);
    EXPECT_EQ(e.total_bytes, std::nullopt);
    EXPECT_EQ(e.percent, std::nullopt);
  }
  EXPECT_EQ(events.back().phase, Phase::error);
  EXPECT_TRUE(std::filesystem::is_empty(*local_data_dir / "pemo_updater_staging"));  // nothing of it kept
}

TEST_F(Install, a_bad_signature_everywhere_reports_the_last_sources_failure) {
  const auto bytes = package_of(2'000);
  auto tampered = bytes;
  tampered[10] ^= 1U;
  server.push(serving(tampered));
  server.push(serving(tampered));
  const auto result = install(offer(url("/a.run"), {url("/b.run")}, signing_key().sign(bytes)));
  EXPECT_EQ(result.error_code, "SIGNATURE_INVALID");
  EXPECT_EQ(result.message, "更新包 Ed25519 数字签名校验失败（文件可能被篡改）");
  EXPECT_EQ(result.staged_path, std::nullopt);
  EXPECT_TRUE(std::filesystem::is_empty(*local_data_dir / "pemo_updater_staging"));  // both downloads removed
  EXPECT_TRUE(launcher.launches().empty());
}

// Packages stream into the staging folder, so one that cannot be made ends the install before
// anything is fetched.
TEST_F(Install, staging_under_a_regular_file_fails_before_any_download) {
  std::ofstream(*local_data_dir = data.path() / "a-file") << "not a folder";
  const auto bytes = package_of(2'000);
  server.push(serving(bytes));
  const auto result = install(offer(url("/a.run"), {url("/b.run")}, signing_key().sign(bytes)));
  EXPECT_EQ(result.error_code, "STAGING_IO_ERROR");
  EXPECT_EQ(result.message, "Not a directory");
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::error}));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Install, an_installer_that_cannot_start_keeps_the_program_running_without_an_error_event) {
  launcher.fail_with("Exec format error");
  const auto bytes = package_of(2'000);
  server.push(serving(bytes));
  const auto result = install(offer(url("/p.run"), {}, signing_key().sign(bytes)));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error_code, "INSTALLER_LAUNCH_FAILED");
  EXPECT_EQ(result.message, "启动 Linux 升级安装器失败: Exec format error");
  ASSERT_TRUE(result.staged_path);
  EXPECT_TRUE(std::filesystem::exists(*result.staged_path));
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::downloading, Phase::verifying, Phase::done}));
  EXPECT_EQ(exits, 0);
}

TEST_F(Install, client_b_retries_a_broken_download_and_counts_from_zero) {
  const auto bytes = package_of(200'000);
  ScriptedReply broken;
  broken.body = {{std::string(bytes.begin(), bytes.begin() + 100'000), {}}};
  broken.headers = {{"Content-Length", "200000"}};
  broken.generator = [] { return std::optional<std::string>{}; };
  broken.end = test::ReplyEnd::close;
  server.push(broken);
  server.push(serving(bytes));
  const auto result = install(offer(url("/p.run"), {}, signing_key().sign(bytes)));
  EXPECT_TRUE(result.ok) << result.message;
  std::size_t restarts = 0;
  for (std::size_t i = 1; i < events.size(); ++i) {
    if (events[i].phase == Phase::downloading && events[i].downloaded_bytes < events[i - 1].downloaded_bytes)
      ++restarts;
  }
  EXPECT_EQ(restarts, 1U);
  EXPECT_EQ(requests_to("/p.run"), 2U);
}

TEST_F(Install, quitting_cancels_a_download_in_flight) {
  ScriptedReply stalled;
  stalled.headers = {{"Content-Length", "100000"}};
  stalled.body = {{std::string(1'000, 'x'), {}}};
  stalled.generator = [] { return std::optional<std::string>{}; };
  stalled.end = test::ReplyEnd::stall;
  server.push(stalled);
  std::jthread quit([this] {
    while (progress_seen == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stopping.request_stop();
  });
  const auto result = install(offer(url("/p.run"), {}, "sig"));
  // Client A was cut mid-body; client B never got an answer. Without the stop the 20 s bound
  // would have ended it with a time-out instead.
  EXPECT_EQ(result.error_code, "DOWNLOAD_FAILED");
  EXPECT_EQ(result.message, "下载更新包失败: request cancelled");
  EXPECT_EQ(events.back().phase, Phase::error);
}

TEST_F(Install, an_offer_no_check_of_this_run_produced_is_refused_without_a_request_or_event) {
  const auto bytes = package_of(1'000);
  auto forged = offer(url("/p.run"), {}, signing_key().sign(bytes));
  forged.download_url = url("/other.run");
  forged.fallback_browser_url = "https://elsewhere.example/";
  const auto result = install(forged);
  EXPECT_EQ(
      core::json::to_json(result),
      R"({"ok":false,"installedVersion":null,"stagedPath":null,"requiresManualDownload":true,)"
      R"("fallbackBrowserUrl":")" +
          url("/project/#download") +
          R"(","errorCode":"UPDATE_OFFER_UNKNOWN","message":"更新信息未经本次运行的检查确认，已拒绝安装，请重新检查更新。"})");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Install, links_planted_at_the_staging_folder_or_file_name_are_not_followed) {
  const auto elsewhere = data.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(*local_data_dir);
  std::filesystem::create_directory_symlink(elsewhere, *local_data_dir / "pemo_updater_staging");
  const auto bytes = package_of(2'000);
  server.push(serving(bytes));
  const auto o = offer(url("/p.run"), {}, signing_key().sign(bytes));
  auto result = install(o);
  EXPECT_EQ(result.error_code, "STAGING_IO_ERROR");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));

  // A link at the file's name: the file gets the next free name; the link's target stays as it was.
  std::filesystem::remove(*local_data_dir / "pemo_updater_staging");
  std::filesystem::create_directory(*local_data_dir / "pemo_updater_staging", elsewhere);
  const auto target = elsewhere / "target";
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(
      target, *local_data_dir / "pemo_updater_staging" / "verified_release_1767225600000.setup.run");
  server.push(serving(bytes));
  result = install(o);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(std::filesystem::path(*result.staged_path).filename(), "verified_release_1767225600000-1.setup.run");
  std::ifstream kept(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  EXPECT_EQ(mode_of(*local_data_dir / "pemo_updater_staging"), 0700U);  // an existing folder is made private
}

TEST_F(Install, without_a_local_data_folder_a_fresh_private_temporary_folder_is_used) {
  local_data_dir.reset();
  const auto bytes = package_of(2'000);
  server.push(serving(bytes));
  const auto result = install(offer(url("/p.run"), {}, signing_key().sign(bytes)));
  ASSERT_TRUE(result.ok) << result.message;
  const std::filesystem::path staged(*result.staged_path);
  EXPECT_TRUE(staged.parent_path().filename().string().starts_with("pemo_updater_staging-"));
  EXPECT_EQ(mode_of(staged.parent_path()), 0700U);
  std::filesystem::remove_all(staged.parent_path());
}

TEST_F(Install, a_translocated_bundle_is_refused_before_anything_is_fetched) {
  bundle = "/private/var/folders/AppTranslocation/x/Pemo.app";
  const auto result = install(offer(url("/p.run"), {}, "sig"));
  EXPECT_EQ(result.error_code, "UPDATE_PERMISSION_DENIED");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST(UpdaterPublicKey, the_variable_counts_only_when_it_holds_text_and_the_built_in_key_parses) {
  const auto with = [](std::optional<std::string> value) {
    return updater_public_key_text([value](std::string_view) { return value; });
  };
  EXPECT_EQ(with(std::nullopt), kBuiltInPublicKey);
  EXPECT_EQ(with("   "), kBuiltInPublicKey);
  EXPECT_EQ(with("\xFF\xFE"), kBuiltInPublicKey);
  EXPECT_EQ(with(" RWQ key \n"), " RWQ key \n");
  EXPECT_EQ(kBuiltInPublicKey.size(), 112U);
  const auto key = parse_minisign_public_key(kBuiltInPublicKey);
  ASSERT_TRUE(key);
  // The comment names the key id the record holds (little-endian in the record, as minisign prints).
  char id[17] = {};
  for (int i = 0; i < 8; ++i) std::snprintf(id + 2 * i, 3, "%02X", key->key_id[7 - i]);
  EXPECT_NE(kBuiltInPublicKey.find(id), std::string_view::npos);
}

TEST_F(Install, a_key_variable_of_spaces_falls_back_to_the_built_in_key) {
  key_variable = "   ";
  const auto bytes = package_of(1'000);
  server.push(serving(bytes));
  server.push(serving(bytes));
  const auto result = install(offer(url("/p.run"), {}, signing_key().sign(bytes)));
  EXPECT_EQ(result.error_code, "SIGNATURE_INVALID");
  EXPECT_EQ(result.message, "更新包签名 Key ID 与内置公钥不匹配");
}

}  // namespace
}  // namespace pemo::updater
