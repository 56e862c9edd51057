// The record notes of moves across two stores: one note per move id with
// its kind and body, the record's other keys kept as they were, a damaged
// text left alone.
#include <gtest/gtest.h>

#include "player/PlayJournal.h"

namespace quarn {
namespace {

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
