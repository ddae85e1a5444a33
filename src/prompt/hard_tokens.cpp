#include "prompt/hard_tokens.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

#include "core/unicode.hpp"
#include "prompt/preserved_constraint_texts.hpp"
#include "prompt/text_scan.hpp"

namespace pemo::prompt {

namespace {

#include "prompt/data/token_vocabulary.inc"

namespace uni = core::unicode;

constexpr std::size_t kMinTokenChars = 2;
constexpr std::size_t kMaxTokenChars = 48;
constexpr std::size_t kMaxSpanWords = 3;
constexpr std::size_t kMaxFlagValueChars = 32;

bool all_of(std::string_view s, auto pred) { return std::all_of(s.begin(), s.end(), pred); }

bool is_digit_or_dot(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool has_digit(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool is_number_text(std::string_view s) { return all_of(s, is_digit_or_dot) && has_digit(s); }
bool is_alnum(char c) { return scan::is_ascii_alnum(static_cast<unsigned char>(c)); }
bool is_ident_char(char c) { return is_alnum(c) || c == '-' || c == '_'; }
bool is_path_char(char c) { return is_ident_char(c) || c == '.' || c == '/'; }
bool is_word_char(char32_t c) {
  return scan::is_ascii_alnum(c) || c == '%' || c == '-' || c == '.' || c == '/' || c == '_';
}
bool is_value_char(char32_t c) {
  return scan::is_ascii_alnum(c) || c == '-' || c == '.' || c == '/' || c == ':' || c == '_';
}
bool is_flag_name_char(char32_t c) { return scan::is_ascii_alnum(c) || c == '-' || c == '_'; }

std::string_view cut_trailing(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

std::string ascii(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char32_t c : s) out.push_back(static_cast<char>(c));
  return out;
}

// The token list with its seen set; every rule offers its candidates here.
class TokenCollector {
 public:
  [[nodiscard]] bool full() const { return tokens_.size() >= kMaxHardTokens; }

  void push(std::string_view candidate) {
    if (full()) return;
    std::u32string chars = scan::to_scalars(candidate);
    const auto edge = [](char32_t c) { return kTokenEdgePunctuation.find(c) != std::u32string_view::npos; };
    const auto first = std::find_if_not(chars.begin(), chars.end(), edge);
    const auto last = std::find_if_not(chars.rbegin(), std::make_reverse_iterator(first), edge).base();
    const auto length = static_cast<std::size_t>(last - first);
    if (length < kMinTokenChars || length > kMaxTokenChars) return;
    std::string token = scan::to_utf8(std::u32string_view(&*first, length));
    if (all_of(token, [](char c) { return c >= '0' && c <= '9'; }) && !scan::is_one_of(token, kStatusCodes)) return;
    std::string lowered = uni::to_lower(token);
    if (scan::is_one_of(lowered, kSkipWords) || !seen_.insert(std::move(lowered)).second) return;
    tokens_.push_back(std::move(token));
  }

  [[nodiscard]] std::vector<std::string> take() { return std::move(tokens_); }

 private:
  std::vector<std::string> tokens_;
  std::unordered_set<std::string> seen_;
};

struct Span {
  std::size_t start;
  std::size_t end;
};

// Rule set A: text between single backticks; runs of three backticks are fence markers.
void collect_backtick_spans(std::string_view text, TokenCollector& out) {
  std::size_t pos = 0;
  while (!out.full()) {
    const std::size_t open = text.find('`', pos);
    if (open == std::string_view::npos) return;
    if (text.substr(open, 3) == "```") {
      pos = open + 3;
      continue;
    }
    const std::size_t close = text.find('`', open + 1);
    if (close == std::string_view::npos) return;
    const std::string_view inner = text.substr(open + 1, close - open - 1);
    if (inner.find('\n') == std::string_view::npos && scan::count_pieces(inner) <= kMaxSpanWords) out.push(inner);
    pos = close + 1;
  }
}

// The value of a value-taking flag whose name ends at `e`: the token and the end of the uncut value.
std::optional<std::pair<std::string, std::size_t>> flag_value(std::u32string_view c, std::size_t e) {
  std::size_t v = e;
  if (v < c.size() && c[v] == '=') {
    ++v;
  } else {
    while (v < c.size() && (c[v] == ' ' || c[v] == '\t')) ++v;
    if (v == e) return std::nullopt;
  }
  if (v >= c.size() || c[v] == '-') return std::nullopt;
  std::size_t end = v;
  while (end < c.size() && is_value_char(c[end])) ++end;
  const std::string raw = ascii(c.substr(v, end - v));
  const std::string_view value = cut_trailing(raw, "!),.:;?");
  if (value.empty() || value.size() > kMaxFlagValueChars) return std::nullopt;
  return std::pair{std::string(value), end};
}

bool ends_switch(std::u32string_view c, std::size_t e) {
  return e == c.size() || uni::is_white_space(c[e]) || kSwitchTerminators.find(c[e]) != std::u32string_view::npos;
}

// Rule set B: generator flags at the start of the text or after white space.
std::vector<Span> collect_generator_flags(std::u32string_view c, TokenCollector& out) {
  std::vector<Span> spans;
  for (std::size_t k = 0; k + 3 <= c.size() && !out.full(); ++k) {
    if (k > 0 && !uni::is_white_space(c[k - 1])) continue;
    if (c[k] != '-' || c[k + 1] != '-' || !scan::is_ascii_letter(c[k + 2])) continue;
    std::size_t e = k + 2;
    while (e < c.size() && is_flag_name_char(c[e])) ++e;
    const std::string flag = ascii(c.substr(k, e - k));
    const std::string name = uni::to_ascii_lower(std::string_view(flag).substr(2));
    if (scan::is_one_of(name, kValueFlags)) {
      if (const auto value = flag_value(c, e)) {
        out.push(flag + " " + value->first);
        spans.push_back({k, value->second});
      }
    } else if (scan::is_one_of(name, kSwitchFlags) && ends_switch(c, e)) {
      out.push(flag);
      spans.push_back({k, e});
    }
  }
  return spans;
}

bool ends_with_extension(std::string_view c, std::size_t& ext_size) {
  for (const std::string_view ext : kFileExtensions) {
    if (c.ends_with(ext)) {
      ext_size = ext.size();
      return true;
    }
  }
  return false;
}

bool is_file_name(std::string_view c) {
  if (c.find('/') != std::string_view::npos) return false;
  for (const std::string_view ext : kFileExtensions) {
    if (c.size() > ext.size() && c.ends_with(ext) &&
        all_of(c.substr(0, c.size() - ext.size()), [](char ch) { return is_ident_char(ch) || ch == '.'; })) {
      return true;
    }
  }
  return false;
}

bool is_number_with_unit(std::string_view c) {
  return std::any_of(kUnits.begin(), kUnits.end(), [c](std::string_view unit) {
    return c.size() > unit.size() && c.ends_with(unit) && is_number_text(c.substr(0, c.size() - unit.size()));
  });
}

bool is_identifier(std::string_view c) {
  if (c.empty() || !scan::is_ascii_letter(static_cast<unsigned char>(c[0])) || !all_of(c, is_ident_char)) return false;
  const bool joined = c.find_first_of("-_") != std::string_view::npos;
  if (joined && c.back() != '-' && c.back() != '_') return true;
  const std::string_view tail = c.substr(1);
  return std::any_of(tail.begin(), tail.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }) &&
         std::any_of(tail.begin(), tail.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

bool accepts_word(std::string_view c) {
  const std::string l = uni::to_ascii_lower(c);
  std::size_t ext = 0;
  const auto slashes = std::count(c.begin(), c.end(), '/');
  return (l.starts_with("f/") && l.size() > 2 && is_number_text(std::string_view(l).substr(2))) ||
         scan::is_one_of(l, kRatiosAndResolutions) ||
         (c.size() > 3 && c.starts_with("--") && all_of(c.substr(2), is_ident_char)) ||
         (c.starts_with('/') && slashes >= 2 && all_of(c, is_path_char)) ||
         (slashes >= 1 && all_of(c, is_path_char) && ends_with_extension(c, ext)) || is_file_name(c) ||
         (c.starts_with('v') && c.find('.') != std::string_view::npos && all_of(c.substr(1), is_digit_or_dot)) ||
         (c.size() == 5 && c[0] == 'E' && all_of(c.substr(1), [](char ch) { return ch >= '0' && ch <= '9'; })) ||
         scan::is_one_of(c, kStatusCodes) || is_number_with_unit(c) || is_identifier(c);
}

// Classifies one word of rule set C and offers it when a rule accepts it.
void keep_hard_token(std::string& word, std::size_t start, std::u32string_view suffix, const std::vector<Span>& spans,
                     TokenCollector& out) {
  const bool in_flag =
      std::any_of(spans.begin(), spans.end(), [start](Span s) { return start >= s.start && start < s.end; });
  if (!word.empty() && !in_flag) {
    std::string candidate = word;
    if (!suffix.empty() && all_of(word, is_digit_or_dot)) candidate += scan::to_utf8(suffix);
    const std::string_view c = cut_trailing(candidate, "),.:;");
    if (accepts_word(c)) out.push(c);
  }
  word.clear();
}

std::u32string_view unit_suffix_at(std::u32string_view c, std::size_t i, std::string_view word) {
  if (word.empty() || !all_of(word, is_digit_or_dot)) return {};
  for (const std::u32string_view unit : kChineseUnitSuffixes) {
    if (c.substr(i).starts_with(unit)) return unit;
  }
  return {};
}

// Rule set C: every other word, in text order.
void collect_words(std::u32string_view c, const std::vector<Span>& spans, TokenCollector& out) {
  std::string word;
  std::size_t start = 0;
  for (std::size_t i = 0; i < c.size() && !out.full(); ++i) {
    const bool number_so_far = !word.empty() && all_of(word, is_digit_or_dot);
    if (is_word_char(c[i]) || (c[i] == ':' && number_so_far && i + 1 < c.size() && scan::is_ascii_digit(c[i + 1]))) {
      if (word.empty()) start = i;
      word.push_back(static_cast<char>(c[i]));
      continue;
    }
    keep_hard_token(word, start, unit_suffix_at(c, i, word), spans, out);
  }
  if (!out.full()) keep_hard_token(word, start, {}, spans, out);
}

std::string remove_white_space(std::string_view text) {
  std::string out;
  scan::for_each_piece(text, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

std::string join_quoted(const std::vector<std::string>& tokens, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out.append(sep);
    out += "`" + tokens[i] + "`";
  }
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

bool ends_with_clause_mark(std::string_view t) {
  static constexpr std::array<std::string_view, 10> kMarks{";", ",", ".", "!", "?", "，", "。", "；", "！", "？"};
  return std::any_of(kMarks.begin(), kMarks.end(), [t](std::string_view m) { return t.ends_with(m); });
}

std::string append_to_plain(std::string_view t, const std::vector<std::string>& tokens) {
  std::vector<std::string> flags;
  std::vector<std::string> others;
  for (const auto& token : tokens) (token.starts_with("--") ? flags : others).push_back(token);
  std::string out(t);
  if (!others.empty()) out += (ends_with_clause_mark(t) ? " " : ", ") + join(others, ", ");
  if (!flags.empty()) out += " " + join(flags, " ");
  return out;
}

std::string append_to_headed(std::string_view t, const std::vector<std::string>& tokens, bool english) {
  const PreservedConstraintTexts& texts = preserved_constraint_texts(english);
  const std::string list = join_quoted(tokens, texts.separator);
  if (t.find(texts.heading) != std::string_view::npos) return std::string(t) + "\n- " + list;
  return std::string(t) + "\n\n" + std::string(texts.heading) + "\n- " + std::string(texts.sentence) + list +
         std::string(texts.closing);
}

}  // namespace

std::vector<std::string> extract_hard_tokens(std::string_view text) {
  TokenCollector out;
  collect_backtick_spans(text, out);
  const std::u32string chars = scan::to_scalars(text);
  const std::vector<Span> spans = collect_generator_flags(chars, out);
  collect_words(chars, spans, out);
  return out.take();
}

std::vector<std::string> find_missing_hard_tokens(const std::vector<std::string>& tokens, std::string_view output) {
  std::vector<std::string> missing;
  if (tokens.empty() || uni::is_blank(output)) return missing;
  const std::string lowered = uni::to_lower(output);
  const std::string squeezed = remove_white_space(lowered);
  for (const auto& token : tokens) {
    const std::string t = uni::to_lower(token);
    if (lowered.find(t) != std::string::npos || squeezed.find(remove_white_space(t)) != std::string::npos) continue;
    missing.push_back(token);
  }
  return missing;
}

std::string append_preserved_constraints(std::string_view output, const std::vector<std::string>& tokens,
                                         bool english) {
  if (tokens.empty()) return std::string(output);
  const std::string_view t = uni::trim_end(output);
  const bool headed = t.starts_with("# ") || t.find("\n# ") != std::string_view::npos;
  return headed ? append_to_headed(t, tokens, english) : append_to_plain(t, tokens);
}

}  // namespace pemo::prompt
