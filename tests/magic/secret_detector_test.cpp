#include "magic/secret_detector.hpp"

#include <gtest/gtest.h>

#include <string>

using pemo::magic::detect_secret_in_text;

namespace {

// A word of `length` characters that starts with `prefix` and goes on with token characters.
std::string token(const std::string& prefix, std::size_t length) {
  std::string word = prefix;
  const std::string filler = "aZ9_-";
  while (word.size() < length) word += filler[word.size() % filler.size()];
  return word;
}

}  // namespace

TEST(SecretDetector, each_token_form_from_its_minimum_length) {
  const std::pair<std::string, std::size_t> rows[] = {{"sk-", 20},    {"ghp_", 24},  {"github_pat_", 28}, {"AKIA", 16},
                                                      {"AIzaSy", 24}, {"xoxb-", 20}, {"xoxp-", 20}};
  for (const auto& [prefix, min] : rows) {
    EXPECT_TRUE(detect_secret_in_text("use " + token(prefix, min) + " here")) << prefix;
    EXPECT_TRUE(detect_secret_in_text(token(prefix, min + 30))) << prefix;
    EXPECT_FALSE(detect_secret_in_text("use " + token(prefix, min - 1) + " here")) << prefix;
  }
}

TEST(SecretDetector, words_are_cut_at_separators) {
  const std::string key = token("sk-", 24);
  struct Case {
    std::string text;
    bool secret;
  };
  const Case cases[] = {
      {"OPENAI_API_KEY=" + key, true},
      {"api_key: \"" + key + "\"", true},
      {"(" + key + ")", true},
      {"key='" + key + "';", true},
      {"`" + key + "`", true},
      {"first,\u3000" + key + "\u00a0last", true},
      // A key ending a sentence or a bracket is still a key.
      {"My key is " + key + ".", true},
      {"Is it " + key + "?", true},
      {"Use " + key + "!", true},
      {"keys: " + key + "]", true},
      {"keys = [" + key + "]", false},  // an opening bracket is no separator
      {"<" + key + ">", false},         // an opening bracket is no separator
      {"<a " + key + ">", true},
      {"密钥是 " + key + "。", true},
      {"密钥 " + key + "，谢谢", true},
      {"是 " + key + "！", true},
      {"是 " + key + "？", true},
      {"密钥是" + key, false},  // no separator before the prefix
      // A character that is neither a separator nor a token character spoils the word.
      {key + "/x", false},
      {key + "é", false},
      {"x" + key, false},
      // The prefix matches in its own letter case only.
      {"SK-" + token("", 24), false},
      {"akia" + token("", 20), false},
      {"", false},
      {" \n\t ", false},
      {"An ordinary prompt about skills and tasks, nothing secret.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_secret_in_text(c.text), c.secret) << c.text;
}

TEST(SecretDetector, pem_private_key_blocks_but_not_certificates) {
  const std::pair<const char*, bool> cases[] = {
      {"-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----", true},
      {"  -----BEGIN RSA PRIVATE KEY-----\nabc", true},
      {"-----BEGIN OPENSSH PRIVATE KEY-----", true},
      {"-----BEGIN ENCRYPTED PRIVATE KEY-----", true},
      {"PRIVATE KEY----- then later -----BEGIN x", true},
      {"PRIVATE KEY----- then later -----BEGIN ", false},  // the trimmed end loses the space
      {"-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----", false},
      {"-----BEGIN private key-----", false},
      {"-----BEGINRSA PRIVATE KEY-----", false},
  };
  for (const auto& [text, secret] : cases) EXPECT_EQ(detect_secret_in_text(text), secret) << text;
}
