// The running server's note of the back office's money requests in a
// player's record: kept for the time the platform may send a request
// again, not only the latest few, and read in its earlier form too.
#include <gtest/gtest.h>

#include <string>

#include "app/AppConsoleCmd.h"
#include "player/PlayJournal.h"

namespace quarn {
namespace {

TEST(AppConsoleNotes, ARequestIsStillNotedAfterHundredsOfLaterOnes) {
  std::string rec;
  ASSERT_TRUE(AppConsoleNoteAdd(rec, "first|money_add|u1|1|60"));
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(AppConsoleNoteAdd(rec, "later-" + std::to_string(i) + "|money_add|u1|1|1"));
  EXPECT_TRUE(AppConsoleNoteHas(rec, "first|money_add|u1|1|60"));
  EXPECT_TRUE(AppConsoleNoteHas(rec, "later-199|money_add|u1|1|1"));
  EXPECT_FALSE(AppConsoleNoteHas(rec, "never|money_add|u1|1|1"));
  // A record noted by the earlier form (the latest ids, no times).
  std::string old;
  ASSERT_TRUE(RecordNoteAdd(old, "_consoleMoved", "old|money_dec|u1|1|5", 64));
  EXPECT_TRUE(AppConsoleNoteHas(old, "old|money_dec|u1|1|5"));
  ASSERT_TRUE(AppConsoleNoteAdd(old, "new|money_add|u1|1|5"));
  EXPECT_TRUE(AppConsoleNoteHas(old, "old|money_dec|u1|1|5"));
  EXPECT_TRUE(AppConsoleNoteHas(old, "new|money_add|u1|1|5"));
  std::string bad = "not json";
  EXPECT_FALSE(AppConsoleNoteAdd(bad, "x"));
  EXPECT_FALSE(AppConsoleNoteHas(bad, "x"));
}

}  // namespace
}  // namespace quarn
