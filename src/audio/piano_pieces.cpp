#include "audio/piano_pieces.hpp"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>

#include "audio/audio_names.hpp"
#include "audio/score_player.hpp"
#include "core/diagnostics.hpp"

namespace pemo::audio {

namespace {

constexpr std::string_view kPieceText =
#include "audio/data/piano_pieces.inc"
    ;

constexpr std::size_t kMaxNotesPerStep = 4;
constexpr std::size_t kMaxRowNotes = 2;

[[nodiscard]] std::string quoted(std::string_view what, std::string_view text) {
  return std::string(what) + " `" + std::string(text) + "`";
}

[[nodiscard]] std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

template <typename T>
[[nodiscard]] std::optional<T> parse_number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Defaults {
  std::int16_t length_ms = 200;
  float velocity = 1.0F;
};

struct Step {
  std::vector<std::uint8_t> notes;
  float velocity = 1.0F;
  std::int16_t length_ms = 0;
  bool chord_flag = false;
};

// One note token: MELODY[/ACC...][:LENGTH][@VELOCITY][!], `!` setting the chord flag.
[[nodiscard]] std::optional<Step> parse_step(std::string_view token, const Defaults& defaults) {
  Step step{{}, defaults.velocity, defaults.length_ms, false};
  if (token.ends_with('!')) {
    step.chord_flag = true;
    token.remove_suffix(1);
  }
  if (const std::size_t at = token.find('@'); at != std::string_view::npos) {
    const auto velocity = parse_number<float>(token.substr(at + 1));
    if (!velocity) return std::nullopt;
    step.velocity = *velocity;
    token = token.substr(0, at);
  }
  if (const std::size_t colon = token.find(':'); colon != std::string_view::npos) {
    const auto length = parse_number<std::int16_t>(token.substr(colon + 1));
    if (!length) return std::nullopt;
    step.length_ms = *length;
    token = token.substr(0, colon);
  }
  while (!token.empty()) {
    const std::size_t slash = std::min(token.find('/'), token.size());
    const auto note = parse_number<std::uint8_t>(token.substr(0, slash));
    if (!note || step.notes.size() == kMaxNotesPerStep) return std::nullopt;
    step.notes.push_back(*note);
    token.remove_prefix(std::min(slash + 1, token.size()));
  }
  if (step.notes.empty()) return std::nullopt;
  return step;
}

class PieceReader {
 public:
  [[nodiscard]] std::expected<PianoPieceLibrary, std::string> read(std::string_view text) {
    std::size_t line_number = 0;
    while (!text.empty()) {
      const std::size_t end = std::min(text.find('\n'), text.size());
      ++line_number;
      const std::string_view line = text.substr(0, std::min(text.find('#'), end));
      text.remove_prefix(std::min(end + 1, text.size()));
      if (auto fault = read_line(split_words(line)); !fault.empty()) {
        return std::unexpected("line " + std::to_string(line_number) + ": " + fault);
      }
    }
    if (open_) return std::unexpected("section " + open_->name + " is not closed");
    return std::move(library_);
  }

 private:
  [[nodiscard]] std::string read_line(const std::vector<std::string_view>& words) {
    if (words.empty()) return {};
    const std::string_view keyword = words[0];
    if (keyword == "piece") return start_piece(words);
    if (!piece_) return "notes outside a piece";
    if (keyword == "set") return set_defaults(words);
    if (keyword == "rows" || keyword == "phrase") return open_section(words);
    if (keyword == "end") return close_section();
    if (keyword == "again") return repeat_section(words);
    for (const std::string_view token : words) {
      const auto step = parse_step(token, defaults_);
      if (!step) return quoted("bad note", token);
      if (open_ && open_->rows && step->notes.size() > kMaxRowNotes) {
        return quoted("a row holds at most two notes:", token);
      }
      push_score_note(piece_->notes, step->notes, step->velocity, step->length_ms, step->chord_flag);
    }
    return {};
  }

  [[nodiscard]] std::string start_piece(const std::vector<std::string_view>& words) {
    if (open_) return "piece inside a section";
    const auto id = words.size() == 2 ? parse_piano_piece_id(words[1]) : std::nullopt;
    if (!id || *id == PianoPieceId::auto_cycle) return "unknown piece";
    piece_ = &library_[static_cast<std::size_t>(*id)];
    defaults_ = {};
    return {};
  }

  [[nodiscard]] std::string set_defaults(const std::vector<std::string_view>& words) {
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string_view word = words[i];
      if (word.starts_with("len=")) {
        const auto length = parse_number<std::int16_t>(word.substr(4));
        if (!length) return quoted("bad length", word);
        defaults_.length_ms = *length;
      } else if (word.starts_with("vel=")) {
        const auto velocity = parse_number<float>(word.substr(4));
        if (!velocity) return quoted("bad velocity", word);
        defaults_.velocity = *velocity;
      } else {
        return quoted("unknown setting", word);
      }
    }
    return {};
  }

  [[nodiscard]] std::string open_section(const std::vector<std::string_view>& words) {
    if (open_) return "sections do not nest";
    if (words.size() != 2) return "a section needs one name";
    if (find_section(words[1])) return "section " + std::string(words[1]) + " defined twice";
    open_ = PieceSection{std::string(words[1]), piece_->notes.size(), 0, words[0] == "rows"};
    return {};
  }

  [[nodiscard]] std::string close_section() {
    if (!open_) return "end without a section";
    open_->count = piece_->notes.size() - open_->first;
    piece_->sections.push_back(std::move(*open_));
    open_.reset();
    return {};
  }

  [[nodiscard]] std::string repeat_section(const std::vector<std::string_view>& words) {
    if (open_) return "again inside a section";
    const PieceSection* section = words.size() == 2 ? find_section(words[1]) : nullptr;
    if (section == nullptr) return "again names no earlier section";
    PieceSection copy = *section;
    copy.first = piece_->notes.size();
    for (std::size_t i = 0; i < copy.count; ++i) piece_->notes.push_back(piece_->notes[section->first + i]);
    piece_->sections.push_back(std::move(copy));
    return {};
  }

  [[nodiscard]] const PieceSection* find_section(std::string_view name) const {
    const auto found = std::ranges::find(piece_->sections, name, &PieceSection::name);
    return found == piece_->sections.end() ? nullptr : &*found;
  }

  PianoPieceLibrary library_;
  PianoPiece* piece_ = nullptr;
  std::optional<PieceSection> open_;
  Defaults defaults_;
};

[[nodiscard]] const PianoPieceLibrary& library() {
  static const PianoPieceLibrary built = [] {
    auto parsed = parse_piano_pieces(kPieceText);
    if (parsed) return std::move(*parsed);
    core::diagnostic("PianoPieces", parsed.error());
    return PianoPieceLibrary{};
  }();
  return built;
}

}  // namespace

void push_score_note(std::vector<ScoreNote>& list, std::span<const std::uint8_t> notes, float velocity,
                     std::int16_t length_ms, bool chord_flag) {
  ScoreNote note{{notes.begin(), notes.end()}, {}, chord_flag, length_ms};
  for (std::size_t i = 0; i < note.notes.size(); ++i) {
    note.gains.push_back(i == 0   ? velocity
                         : i == 1 ? std::clamp(0.54F * velocity, 0.26F, 0.70F)
                                  : std::clamp(0.42F * velocity, 0.20F, 0.56F));
  }
  list.push_back(std::move(note));
}

std::expected<PianoPieceLibrary, std::string> parse_piano_pieces(std::string_view text) {
  return PieceReader{}.read(text);
}

const PianoPiece& piano_piece(PianoPieceId piece) {
  const auto index = static_cast<std::size_t>(piece);
  return library()[index < kPieceCount ? index : 0];
}

std::span<const ScoreNote> library_piece(PianoPieceId piece) { return piano_piece(piece).notes; }

}  // namespace pemo::audio
