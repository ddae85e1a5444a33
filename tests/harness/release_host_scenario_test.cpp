// Golden scenarios that need a release host: pemo-harness run with --release-host pointing at a
// TLS mock on this machine and --ca-file trusting its certificate, a signing key made for the run
// (PEMO_UPDATER_PUBKEY), and a signed package. What varies per run (the mock's origin, the
// signature, the data folder) stands as @ORIGIN@, @SIGNATURE@ and @DATA_DIR@ in the input and the
// expected output.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/json_write.hpp"
#include "harness/harness_process.hpp"
#include "support/minisign_key.hpp"
#include "support/mock_http_server.hpp"
#include "support/unique_temp_dir.hpp"

namespace pemo::test {
namespace {

const std::filesystem::path kScenarios =
    std::filesystem::path(PEMO_SOURCE_DIR) / "tests/harness/scenarios/release_host";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [from, to] : values) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

TEST(ReleaseHostScenario, check_and_install) {
  const MinisignKey key;
  std::vector<std::uint8_t> package(1'000);
  for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<std::uint8_t>(i % 13U);
  const auto signature = key.sign(package);
  MockHttpServer host(MockHttpServer::Tls::on);
  const auto origin = host.base_url();
  const auto package_url = origin + "/host/pemo-desk/releases/download/v2.2.0/pemo.setup.run";
  host.push(ScriptedReply::text(200, "application/json",
                                R"({"version":"2.2.0","url":")" + package_url + R"(","signature":)" +
                                    core::json::Writer().string(signature).take() + "}"));
  host.push(ScriptedReply::text(200, "application/octet-stream", std::string(package.begin(), package.end())));
  UniqueTempDir data("pemo-harness-release");
  // A fixed install id, so the id and its rollout bucket are part of the golden output.
  std::ofstream(data.path() / "user_preferences.json") << R"({"schemaVersion":2,"installClientId":"harness-client"})";

  const std::vector<std::pair<std::string, std::string>> values{
      {"@ORIGIN@", origin},
      {"@SIGNATURE@", core::json::Writer().string(signature.substr(0, signature.find_last_not_of('\n') + 1)).take()},
      {"@DATA_DIR@", data.path().string()}};
  const auto input = replaced(read_file(kScenarios / "check_and_install.jsonl"), values);
  const auto expected = replaced(read_file(kScenarios / "check_and_install.expected.jsonl"), values);
  const auto output = run_harness({"--data-dir", data.path().string(), "--bridge-port", "0", "--release-host", origin,
                                   "--ca-file", MockHttpServer::ca_bundle_file(), "--autostart"},
                                  "PEMO_UPDATER_PUBKEY=" + key.public_key_text(), input);
  EXPECT_EQ(output, expected);
  if (output != expected) {
    // The run with its varying parts named again, beside the build, to compare or adopt.
    std::vector<std::pair<std::string, std::string>> back;
    for (const auto& [name, value] : values) back.emplace_back(value, name);
    std::ofstream(std::filesystem::path(PEMO_BINARY_DIR) / "check_and_install.actual.jsonl") << replaced(output, back);
  }
}

}  // namespace
}  // namespace pemo::test
