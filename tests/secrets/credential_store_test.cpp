#include "secrets/credential_store.hpp"

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doubles/sim_secret_store.hpp"

namespace pemo::secrets {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class VaultFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pemo-vault-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  [[nodiscard]] fs::path vault() const { return dir_ / kVaultFileName; }
  fs::path dir_;
};

TEST(VaultMask, keys_mask_to_lower_case_hex_of_the_trimmed_key_and_back) {
  const std::string key40 = "sk-0123456789abcdefghijklmnopqrstuvwxyzA";
  ASSERT_EQ(key40.size(), 40U);
  const std::string masked = mask_api_key(key40);
  EXPECT_EQ(masked.size(), 80U);
  EXPECT_EQ(masked.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(mask_api_key("  " + key40 + "\n"), masked);
  std::string upper = masked;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(unmask_api_key(upper), key40);
  EXPECT_EQ(unmask_api_key(mask_api_key("密钥-κλειδί")), "密钥-κλειδί");
  for (const char* blank : {"", "   ", "\t\n"}) EXPECT_EQ(mask_api_key(blank), "") << blank;
}

TEST(VaultMask, keystream_repeats_only_when_both_the_mask_key_and_the_rotation_wrap) {
  // Positions 48 apart share a mask-key character, 256 apart a rotation term; only 768 apart
  // (their least common multiple) do both, so an all-equal key repeats exactly there.
  const std::string masked = mask_api_key(std::string(1600, 'a'));
  bool differs_at_48 = false;
  bool differs_at_256 = false;
  for (std::size_t i = 0; i + 768 < 800; ++i) {
    EXPECT_EQ(masked.substr(2 * i, 2), masked.substr(2 * (i + 768), 2)) << i;
    differs_at_48 |= masked.substr(2 * i, 2) != masked.substr(2 * (i + 48), 2);
    differs_at_256 |= masked.substr(2 * i, 2) != masked.substr(2 * (i + 256), 2);
  }
  EXPECT_TRUE(differs_at_48);
  EXPECT_TRUE(differs_at_256);
}

TEST(VaultMask, text_that_is_not_a_masked_key_unmasks_to_empty) {
  // Masks of two texts differ by the texts' own XOR, so flipping a masked byte by ('a' ^ 0xFF)
  // yields the lone byte 0xFF: not UTF-8.
  const std::string a = mask_api_key("a");
  const auto byte = static_cast<unsigned>(std::stoul(a, nullptr, 16)) ^ (static_cast<unsigned>('a') ^ 0xFFU);
  char bad_utf8[3];
  std::snprintf(bad_utf8, sizeof bad_utf8, "%02x", byte);
  for (const std::string& text :
       {std::string("abc"), std::string("zz"), std::string("0g"), std::string(""), std::string(bad_utf8)}) {
    EXPECT_EQ(unmask_api_key(text), "") << text;
  }
}

TEST(VaultMask, a_pair_has_a_key_when_either_is_non_blank) {
  EXPECT_FALSE(has_any_api_key({" ", "\t"}));
  EXPECT_TRUE(has_any_api_key({"", "sk-custom"}));
  EXPECT_TRUE(has_any_api_key({"sk-deep", ""}));
}

TEST_F(VaultFolder, unreadable_vaults_have_no_keys) {
  const CredentialStore store(nullptr);
  EXPECT_EQ(store.load_api_keys(dir_), ApiKeyPair{});
  const std::string deep = mask_api_key("sk-deep");
  struct Case {
    const char* what;
    std::string text;
    ApiKeyPair expected;
  };
  const std::vector<Case> cases = {
      {"not json", "{\"version\":", {}},
      {"no version", R"({"deepseekHex":")" + deep + "\"}", {}},
      {"version 7 is read", R"({"version":7,"deepseekHex":")" + deep + "\"}", {"sk-deep", ""}},
      {"array form", R"([2,")" + deep + R"(","zz"])", {"sk-deep", ""}},
      {"over 64 KiB", R"({"version":2,"deepseekHex":")" + deep + "\"}" + std::string(kMaxVaultFileBytes, ' '), {}},
  };
  for (const auto& c : cases) {
    put(vault(), c.text);
    EXPECT_EQ(store.load_api_keys(dir_), c.expected) << c.what;
  }
}

TEST_F(VaultFolder, a_fifo_in_place_of_the_vault_has_no_keys_and_does_not_block) {
  ASSERT_EQ(::mkfifo(vault().c_str(), 0600), 0);
  EXPECT_EQ(CredentialStore(nullptr).load_api_keys(dir_), ApiKeyPair{});
}

// A number beyond a double makes the vault unreadable like any other damage; the program runs on.
TEST_F(VaultFolder, numbers_beyond_a_double_make_the_vault_unreadable) {
  const CredentialStore store(nullptr);
  const std::string deep = mask_api_key("sk-deep");
  struct Case {
    const char* number;
    ApiKeyPair expected;
  };
  const Case cases[] = {{"1e400", {}}, {"-1e400", {}}, {"1e-400", {"sk-deep", ""}}};
  for (const auto& c : cases) {
    put(vault(), R"({"version":2,"extra":)" + std::string(c.number) + R"(,"deepseekHex":")" + deep + "\"}");
    EXPECT_EQ(store.load_api_keys(dir_), c.expected) << c.number;
  }
}

TEST_F(VaultFolder, save_writes_the_pretty_envelope_privately_and_leaves_no_temporary_file) {
  const CredentialStore store(nullptr);
  put(dir_ / kVaultTempFileName, "left by an interrupted save");
  ASSERT_TRUE(store.save_api_keys(dir_, {"  sk-deep \n", ""}));
  EXPECT_EQ(slurp(vault()),
            "{\n  \"version\": 2,\n  \"deepseekHex\": \"" + mask_api_key("sk-deep") + "\",\n  \"customHex\": \"\"\n}");
  EXPECT_FALSE(fs::exists(dir_ / kVaultTempFileName));
  struct stat st {};
  ASSERT_EQ(::stat(vault().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777U, 0600U);
  EXPECT_EQ(store.load_api_keys(dir_), (ApiKeyPair{"sk-deep", ""}));

  ASSERT_TRUE(store.save_api_keys(dir_, {"", ""}));
  EXPECT_EQ(slurp(vault()), "{\n  \"version\": 2,\n  \"deepseekHex\": \"\",\n  \"customHex\": \"\"\n}");
}

TEST_F(VaultFolder, save_into_a_folder_that_cannot_be_made_fails_and_writes_nothing) {
  put(dir_ / "file", "x");
  const CredentialStore store(nullptr);
  const auto r = store.save_api_keys(dir_ / "file" / "data", {"sk-deep", ""});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Failed to create credential vault directory: Not a directory");
}

TEST_F(VaultFolder, concurrent_saves_leave_one_whole_vault) {
  const CredentialStore store(nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(store.save_api_keys(dir_, {"sk-" + std::to_string(t), "custom-" + std::to_string(t)}));
      }
    });
  }
  for (auto& th : threads) th.join();
  const ApiKeyPair keys = store.load_api_keys(dir_);
  ASSERT_EQ(keys.deepseek_api_key.substr(0, 3), "sk-");
  EXPECT_EQ(keys.custom_api_key, "custom-" + keys.deepseek_api_key.substr(3));
}

TEST_F(VaultFolder, the_secret_service_holds_the_keys_when_it_answers) {
  pemo::doubles::SimSecretStore secrets;
  const CredentialStore store(&secrets);
  ASSERT_TRUE(store.save_api_keys(dir_, {"sk-deep", " sk-custom "}));
  EXPECT_FALSE(fs::exists(vault()));
  EXPECT_EQ(secrets.size(), 2U);
  EXPECT_EQ(store.load_api_keys(dir_), (ApiKeyPair{"sk-deep", "sk-custom"}));

  // Clearing a slot removes its secret.
  ASSERT_TRUE(store.save_api_keys(dir_, {"sk-deep", ""}));
  EXPECT_EQ(secrets.size(), 1U);
  EXPECT_EQ(store.load_api_keys(dir_), (ApiKeyPair{"sk-deep", ""}));
}

TEST_F(VaultFolder, without_a_service_the_masked_file_is_the_store_and_moves_in_once_it_answers) {
  pemo::doubles::SimSecretStore secrets;
  const CredentialStore store(&secrets);
  ASSERT_TRUE(store.save_api_keys(dir_, {"old", "old-custom"}));

  secrets.set_reachable(false);
  ASSERT_TRUE(store.save_api_keys(dir_, {"sk-new", ""}));
  EXPECT_TRUE(fs::exists(vault()));
  EXPECT_EQ(store.load_api_keys(dir_), (ApiKeyPair{"sk-new", ""}));

  secrets.set_reachable(true);
  EXPECT_EQ(store.load_api_keys(dir_), (ApiKeyPair{"sk-new", ""}));
  EXPECT_FALSE(fs::exists(vault()));
  EXPECT_EQ(secrets.size(), 1U);
  EXPECT_EQ(store.load_api_keys(dir_), (ApiKeyPair{"sk-new", ""}));
}

TEST_F(VaultFolder, a_service_that_refuses_writes_falls_back_to_the_file) {
  pemo::doubles::SimSecretStore secrets;
  secrets.set_refuse_store(true);
  const CredentialStore store(&secrets);
  ASSERT_TRUE(store.save_api_keys(dir_, {"sk-deep", ""}));
  EXPECT_TRUE(fs::exists(vault()));
  EXPECT_EQ(store.load_api_keys(dir_), (ApiKeyPair{"sk-deep", ""}));
  EXPECT_TRUE(fs::exists(vault()));  // the move in failed too: the file stays the store
}

}  // namespace
}  // namespace pemo::secrets
