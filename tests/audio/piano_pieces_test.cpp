#include "audio/piano_pieces.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_names.hpp"

namespace pemo::audio {
namespace {

using Notes = std::vector<std::uint8_t>;
using Shape = std::vector<std::pair<std::string, std::size_t>>;  // section name and note count

struct PieceCase {
  PianoPieceId id;
  bool arranged;  // false: not yet written, the piece is left empty until it is
  std::size_t count;
  std::vector<Notes> opening;
  Shape shape;
};

const std::vector<PieceCase>& piece_cases() {
  static const std::vector<PieceCase> cases = {
      {PianoPieceId::fur_elise,
       true,
       252,
       {{76}, {75}, {76}, {75}, {76}, {71}},
       {{"T", 18}, {"T0", 6},   {"T", 18}, {"T1", 3}, {"B", 20}, {"T", 18}, {"T1", 3},
        {"C", 23}, {"R16", 16}, {"T", 18}, {"T0", 6}, {"T", 18}, {"T1", 3}, {"D", 10},
        {"R9", 9}, {"R17", 17}, {"T", 18}, {"T0", 6}, {"T", 18}, {"T1", 3}, {"Close", 1}}},
      {PianoPieceId::turkish_march,
       true,
       98,
       {{71}, {69}, {68}, {69}, {72, 45}, {74}},
       {{"A", 25}, {"B", 9}, {"A", 25}, {"C", 7}, {"D", 32}}},
      {PianoPieceId::minuet_in_g,
       true,
       93,
       {{74, 55}, {67}, {69}, {71}, {72}, {74, 55}},
       {{"A", 26}, {"B", 6}, {"A", 26}, {"C", 35}}},
      {PianoPieceId::spring_vivaldi,
       true,
       85,
       {{76}, {80, 52}, {80}, {80}, {78}, {76}},
       {{"A", 25}, {"B", 23}, {"A", 25}, {"C", 12}}},
      {PianoPieceId::la_campanella,
       true,
       77,
       {{71}, {83}, {71, 52}, {83}, {81}, {83}},
       {{"A", 16}, {"B", 27}, {"A", 16}, {"C", 18}}},
      {PianoPieceId::moonlight,
       true,
       77,
       {{56, 49}, {61}, {64}, {56, 47}, {61}, {64}},
       {{"Opening", 6}, {"Records", 71}}},
      {PianoPieceId::clair_de_lune,
       true,
       72,
       {{80, 49}, {77, 56}, {75, 54}, {77}, {75}, {73, 49}},
       {{"A", 61}, {"B", 11}}},
      {PianoPieceId::chopin_nocturne,
       true,
       79,
       {{70}, {79, 51}, {77}, {79}, {77, 50}, {75, 51}},
       {{"A", 17}, {"B", 30}, {"A", 17}, {"C", 15}}},
      {PianoPieceId::gymnopedie_no1,
       true,
       73,
       {{66, 43}, {71, 59}, {66, 38}, {69, 57}, {78, 43}, {81}},
       {{"A", 61}, {"Records", 12}}},
      {PianoPieceId::traumerei,
       true,
       72,
       {{60}, {65, 41}, {64}, {65}, {69}, {72}},
       {{"A18", 18}, {"A3", 3}, {"B", 30}, {"A18", 18}, {"C", 3}}},
      {PianoPieceId::canon_in_d, true, 94, {{78, 50}, {76, 45}, {74, 47}, {73, 42}, {71, 43}, {69, 38}}, {{"A", 94}}},
      {PianoPieceId::swan_lake,
       true,
       76,
       {{78, 47}, {71}, {73}, {74}, {76}, {78, 47}},
       {{"A", 16}, {"A", 16}, {"B", 27}, {"A", 16}, {"Close", 1}}},
      {PianoPieceId::liebestraum, true, 74, {{72, 44}, {63}, {68}, {72}, {71}, {72}}, {{"A", 74}}},
      {PianoPieceId::greensleeves,
       true,
       79,
       {{69}, {72, 45}, {74}, {76, 48}, {77}, {76}},
       {{"A", 37}, {"B", 33}, {"C", 8}, {"Close", 1}}},
      {PianoPieceId::ode_to_joy,
       true,
       101,
       {{64, 60}, {64}, {65}, {67}, {67, 59}, {65}},
       {{"O_D2", 15}, {"O_C2", 15}, {"H_low", 17}, {"O_C3", 15}, {"H_high", 17}, {"F", 15}, {"Close", 7}}},
      {PianoPieceId::hungarian_dance_5,
       true,
       87,
       {{62}, {67, 43}, {70}, {74, 43}, {70}, {79, 43}},
       {{"A", 20}, {"A", 20}, {"B", 25}, {"A", 20}, {"Close", 2}}},
      {PianoPieceId::twinkle_variations,
       true,
       85,
       {{72, 48}, {72}, {79, 52}, {79}, {81, 53}, {81}},
       {{"A", 28}, {"B", 57}}},
  };
  return cases;
}

TEST(PianoPieces, EachPieceHasItsCountOpeningAndSections) {
  ASSERT_EQ(piece_cases().size(), kPieceCount);
  for (const PieceCase& c : piece_cases()) {
    SCOPED_TRACE(std::string(piano_piece_name(c.id)));
    const PianoPiece& piece = piano_piece(c.id);
    if (!c.arranged) {
      EXPECT_TRUE(piece.notes.empty());
      continue;
    }
    ASSERT_EQ(piece.notes.size(), c.count);
    for (std::size_t i = 0; i < c.opening.size(); ++i) EXPECT_EQ(piece.notes[i].notes, c.opening[i]) << i;
    Shape shape;
    std::size_t next = 0;
    for (const PieceSection& section : piece.sections) {
      EXPECT_EQ(section.first, next) << section.name;  // sections cover the piece without gaps
      next = section.first + section.count;
      shape.emplace_back(section.name, section.count);
    }
    EXPECT_EQ(next, c.count);
    EXPECT_EQ(shape, c.shape);
  }
}

TEST(PianoPieces, RepeatedSectionsAreTheSameNotes) {
  for (const PieceCase& c : piece_cases()) {
    const PianoPiece& piece = piano_piece(c.id);
    for (const PieceSection& later : piece.sections) {
      const PieceSection& first = *std::ranges::find(piece.sections, later.name, &PieceSection::name);
      for (std::size_t i = 0; i < later.count; ++i) {
        ASSERT_EQ(piece.notes[later.first + i], piece.notes[first.first + i]) << later.name << " note " << i;
      }
    }
  }
}

TEST(PianoPieces, EveryStepStaysWithinTheInstrumentsRange) {
  for (std::uint8_t id = 0; id < kPieceCount; ++id) {
    const PianoPiece& piece = piano_piece(static_cast<PianoPieceId>(id));
    for (const PieceSection& section : piece.sections) {
      for (std::size_t i = section.first; i < section.first + section.count; ++i) {
        const ScoreNote& note = piece.notes[i];
        SCOPED_TRACE(std::string(piano_piece_name(static_cast<PianoPieceId>(id))) + " " + section.name + " " +
                     std::to_string(i));
        ASSERT_FALSE(note.notes.empty());
        ASSERT_LE(note.notes.size(), 4U);
        EXPECT_EQ(note.gains.size(), note.notes.size());
        EXPECT_GE(note.length_ms, 115);
        EXPECT_LE(note.length_ms, 460);
        EXPECT_GE(note.gains[0], 0.80F);
        EXPECT_LE(note.gains[0], 1.14F);
        for (const std::uint8_t midi : note.notes) {
          EXPECT_GE(midi, 37);
          EXPECT_LE(midi, 84);
        }
        if (!section.rows) continue;
        // Plain rows keep to the narrower ranges of stored score rows.
        ASSERT_LE(note.notes.size(), 2U);
        EXPECT_LE(note.gains[0], 1.12F);
        EXPECT_GE(note.notes[0], 59);
        if (note.notes.size() == 2) {
          EXPECT_GE(note.notes[1], 37);
          EXPECT_LE(note.notes[1], 59);
        }
      }
    }
  }
}

TEST(PianoPieces, ClosingChordsAndTellingNotes) {
  const auto& elise = piano_piece(PianoPieceId::fur_elise).notes;
  EXPECT_EQ(elise.back(),
            (ScoreNote{{69, 45, 52, 60}, {1.12F, 0.54F * 1.12F, 0.42F * 1.12F, 0.42F * 1.12F}, true, 420}));
  const std::vector<std::uint8_t> run9 = {57, 60, 64, 69, 72, 76, 74, 72, 71};
  for (std::size_t i = 0; i < run9.size(); ++i) EXPECT_EQ(elise[180 + i].notes, Notes{run9[i]});
  for (std::size_t i = 0; i < 17; ++i) {
    EXPECT_EQ(elise[189 + i].notes, Notes{static_cast<std::uint8_t>(81 - i)});
    EXPECT_EQ(elise[189 + i].length_ms, 130);
  }

  const ScoreNote& canon = piano_piece(PianoPieceId::canon_in_d).notes.front();
  EXPECT_EQ(canon.notes, (Notes{78, 50}));
  EXPECT_FLOAT_EQ(canon.gains[0], 1.04F);
  EXPECT_FLOAT_EQ(canon.gains[1], 0.5616F);
  EXPECT_TRUE(canon.chord_flag);
  EXPECT_EQ(canon.length_ms, 280);

  const ScoreNote& ode = piano_piece(PianoPieceId::ode_to_joy).notes.back();
  EXPECT_EQ(ode.notes, (Notes{72, 48, 55, 64}));
  EXPECT_FLOAT_EQ(ode.gains[0], 1.14F);
  EXPECT_EQ(ode.length_ms, 420);
  EXPECT_TRUE(ode.chord_flag);
}

TEST(PianoPieces, AutoCycleReadsAsTheFirstPiece) {
  EXPECT_EQ(&piano_piece(PianoPieceId::auto_cycle), &piano_piece(PianoPieceId::fur_elise));
}

TEST(PushScoreNote, GainsFollowTheNotesPosition) {
  struct Case {
    Notes notes;
    float velocity;
    std::vector<float> gains;
  };
  for (const Case& c : {Case{{72, 48, 55, 64}, 1.12F, {1.12F, 0.6048F, 0.4704F, 0.4704F}},
                        Case{{72, 48}, 0.40F, {0.40F, 0.26F}}, Case{{72, 48, 55}, 0.30F, {0.30F, 0.26F, 0.20F}},
                        Case{{72, 48, 55}, 1.50F, {1.50F, 0.70F, 0.56F}}, Case{{72}, 0.94F, {0.94F}}}) {
    std::vector<ScoreNote> list;
    push_score_note(list, c.notes, c.velocity, 210, false);
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].notes, c.notes);
    ASSERT_EQ(list[0].gains.size(), c.gains.size());
    for (std::size_t i = 0; i < c.gains.size(); ++i) EXPECT_FLOAT_EQ(list[0].gains[i], c.gains[i]) << i;
    EXPECT_EQ(list[0].length_ms, 210);
  }
}

TEST(PianoPieceText, FaultsNameTheirLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"piece nowhere\n", "line 1: unknown piece"},
           {"piece auto_cycle\n", "line 1: unknown piece"},
           {"72 74\n", "line 1: notes outside a piece"},
           {"piece moonlight\n72/300\n", "line 2: bad note `72/300`"},
           {"piece moonlight\n72:x\n", "line 2: bad note `72:x`"},
           {"piece moonlight\n1/2/3/4/5\n", "line 2: bad note `1/2/3/4/5`"},
           {"piece moonlight\nrows A\n72/48/55\nend\n", "line 3: a row holds at most two notes: `72/48/55`"},
           {"piece moonlight\nagain A\n", "line 2: again names no earlier section"},
           {"piece moonlight\nrows A\n72\n", "section A is not closed"},
           {"piece moonlight\nrows A\nend\nrows A\n", "line 4: section A defined twice"},
           {"piece moonlight\nset tempo=3\n", "line 2: unknown setting `tempo=3`"},
           {"piece moonlight\nend\n", "line 2: end without a section"},
       }) {
    const auto parsed = parse_piano_pieces(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error(), c.message);
  }
}

TEST(PianoPieceText, ReadsDefaultsOverridesAndRepeats) {
  const auto parsed = parse_piano_pieces(
      "# a comment\n"
      "piece moonlight\n"
      "set len=210 vel=0.9\n"
      "rows A\n"
      "56/49! 61:230 64@1.1 # trailing comment\n"
      "end\n"
      "again A\n"
      "61/37/49/56:460@1.1!\n");
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  const PianoPiece& piece = (*parsed)[static_cast<std::size_t>(PianoPieceId::moonlight)];
  ASSERT_EQ(piece.notes.size(), 7U);
  EXPECT_EQ(piece.notes[0], (ScoreNote{{56, 49}, {0.9F, 0.54F * 0.9F}, true, 210}));
  EXPECT_EQ(piece.notes[1], (ScoreNote{{61}, {0.9F}, false, 230}));
  EXPECT_EQ(piece.notes[2], (ScoreNote{{64}, {1.1F}, false, 210}));
  EXPECT_EQ(piece.notes[3], piece.notes[0]);
  EXPECT_EQ(piece.notes[6].notes, (Notes{61, 37, 49, 56}));
  EXPECT_EQ(piece.sections, (std::vector<PieceSection>{{"A", 0, 3, true}, {"A", 3, 3, true}}));
  EXPECT_TRUE((*parsed)[0].notes.empty());
}

}  // namespace
}  // namespace pemo::audio
