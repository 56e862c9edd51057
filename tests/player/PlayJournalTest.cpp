// The notes a player's saved record keeps of the steps that moved money
// with it: dated notes keep each entry for its time, at most a bound of
// them, oldest first; a text that is no JSON object takes none. The notes of
// moves across two stores: one note per move id with its kind and body, the
// record's other keys kept as they were, a damaged text left alone.
#include <gtest/gtest.h>

#include <string>

#include "player/PlayJournal.h"

namespace quarn {
namespace {

TEST(PlayJournalTest, DatedNotesKeepTheirTimeAndABound) {
  constexpr std::int64_t kKeep = 100;
  std::string rec = R"({"other":1})";
  std::size_t early = 9;
  ASSERT_TRUE(RecordDatedNoteAdd(rec, "_k", "a", 1000, kKeep, 3, &early));
  EXPECT_EQ(early, 0u);
  ASSERT_TRUE(RecordDatedNoteAdd(rec, "_k", "b", 1050, kKeep, 3));
  ASSERT_TRUE(RecordDatedNoteAdd(rec, "_k", "c", 1100, kKeep, 3));
  struct TCase {
    const char* entry;
    bool has;
  };
  for (const TCase& c : {TCase{"a", true}, TCase{"b", true}, TCase{"c", true}, TCase{"d", false}})
    EXPECT_EQ(RecordDatedNoteHas(rec, "_k", c.entry), c.has) << c.entry;
  // "a" is past its time at 1101: gone without counting against the bound.
  ASSERT_TRUE(RecordDatedNoteAdd(rec, "_k", "d", 1101, kKeep, 3, &early));
  EXPECT_EQ(early, 0u);
  EXPECT_FALSE(RecordDatedNoteHas(rec, "_k", "a"));
  // Over the bound within their time: the oldest goes, counted.
  ASSERT_TRUE(RecordDatedNoteAdd(rec, "_k", "e", 1102, kKeep, 3, &early));
  EXPECT_EQ(early, 1u);
  for (const TCase& c : {TCase{"b", false}, TCase{"c", true}, TCase{"d", true}, TCase{"e", true}})
    EXPECT_EQ(RecordDatedNoteHas(rec, "_k", c.entry), c.has) << c.entry;
  // The record's other keys stay; the plain notes are another key.
  EXPECT_NE(rec.find(R"("other":1)"), std::string::npos) << rec;
  EXPECT_FALSE(RecordNoteHas(rec, "_k", "e"));
  std::string bad = "[1]";
  EXPECT_FALSE(RecordDatedNoteAdd(bad, "_k", "a", 1, kKeep, 3));
  EXPECT_EQ(bad, "[1]");
  EXPECT_FALSE(RecordDatedNoteHas(bad, "_k", "a"));
  std::string empty;
  ASSERT_TRUE(RecordDatedNoteAdd(empty, "_k", "a", 1, kKeep, 3));
  EXPECT_TRUE(RecordDatedNoteHas(empty, "_k", "a"));
}

TEST(PlayJournal, MoveNotesKeepTheirBodyAndLeaveTheRestOfTheRecord) {
  std::string attr = R"({"_consoleMoved":["r1"],"x":1})";
  ASSERT_TRUE(RecordMoveAdd(attr, {"m1.1", "mail", R"({"to":"u2","item":"[]"})"}));
  ASSERT_TRUE(RecordMoveAdd(attr, {"m1.2", "mailtake", ""}));
  EXPECT_TRUE(RecordMoveHas(attr, "m1.1"));
  EXPECT_FALSE(RecordMoveHas(attr, "m1.3"));
  EXPECT_TRUE(RecordNoteHas(attr, "_consoleMoved", "r1"));
  // The same id noted again replaces its note.
  ASSERT_TRUE(RecordMoveAdd(attr, {"m1.1", "mail", R"({"to":"u3"})"}));
  std::vector<TRecordMove> moves = RecordMoves(attr);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].sId, "m1.1");
  EXPECT_EQ(moves[0].sKind, "mail");
  EXPECT_EQ(moves[0].sBody, R"({"to":"u3"})");
  EXPECT_EQ(moves[1].sBody, "");
  EXPECT_TRUE(RecordMoveDrop(attr, "m1.1"));
  EXPECT_FALSE(RecordMoveDrop(attr, "m1.1"));
  EXPECT_TRUE(RecordMoveDrop(attr, "m1.2"));
  EXPECT_EQ(attr, R"({"_consoleMoved":["r1"],"x":1})");  // the empty object goes too
}

TEST(PlayJournal, AMoveIsNotNotedInADamagedRecordNorWithADamagedBody) {
  struct Case {
    const char* attr;
    const char* body;
    bool noted;
  };
  for (const Case c : {Case{"", "{}", true}, Case{"[1]", "{}", false}, Case{"{broken", "{}", false},
                       Case{"{}", "{broken", false}}) {
    SCOPED_TRACE(std::string(c.attr) + " / " + c.body);
    std::string attr = c.attr;
    EXPECT_EQ(RecordMoveAdd(attr, {"m1.1", "mail", c.body}), c.noted);
    if (!c.noted) EXPECT_EQ(attr, c.attr);
    EXPECT_EQ(RecordMoveHas(attr, "m1.1"), c.noted);
  }
}

}  // namespace
}  // namespace quarn
