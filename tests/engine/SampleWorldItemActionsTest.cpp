// The sample's grocer hands out and takes back items through its script:
// "@gift" gives two potions (GIVE), "@back" takes two (TAKEBAGITEM); the
// client sees each change and the quitting save holds the bag as left.
// "@mark" sets the run's origin record (SETTHROWITEMLY) before its GIVE:
// with item origins on, the saved potion carries that record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

// Both tests drive a real server process from a client's side: StartWorld launches it, Enter logs
// "Hero" in, AwaitNpcAt finds the grocer's number, and that number goes into the JSON of each
// click and dialog choice. Answers pile up in the fixture's `got`, which these tests never clear,
// so a wait can also be met by an older message. LeaveAndReadSave then closes the connection and
// decodes the quitting save, which is where the bag is checked.
std::int64_t PotionsSaved(THumanDBExtObj& ext) {
  std::int64_t n = 0;
  // A stack count below 1 still stands for one piece: entries with counts 0 and 2 add up to 3.
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->GetwIndex() == kPotionIndex)
      n += it->GetnOverLap() < 1 ? 1 : it->GetnOverLap();
  return n;
}

TEST_F(SampleWorldE2E, TheGrocerGivesAndTakesBackPotions) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  // Zero means "not found": AwaitNpcAt sets this only when position and name both match, and
  // returns false while it is still 0.
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  auto count = [this](std::int32_t ident) {
    return std::count_if(got.begin(), got.end(), [ident](const WorldMsg& m) { return m.head.Ident == ident; });
  };
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@gift"), std::string::npos) << Last(SM_MERCHANTSAY)->text;

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@gift\"}");
  ASSERT_TRUE(AwaitIdent(SM_ADDITEM)) << Dump() << world.Logs();
  // The text has to be matched, because the click's own SM_MERCHANTSAY is already in `got` and
  // would satisfy a wait on the ident alone.
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("送你两瓶金创药") != std::string::npos;
    });
  })) << Dump();

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@back\"}");
  ASSERT_TRUE(AwaitIdent(SM_DELITEM_NEW)) << Dump() << world.Logs();
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("两瓶金创药已收回") != std::string::npos;
    });
  })) << Dump();

  // A second gift stays in the bag for the save.
  const auto added = count(SM_ADDITEM);
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@gift\"}");
  // The first gift's SM_ADDITEM is still in `got`, so only a count above the one taken before this
  // request proves a new message.
  ASSERT_TRUE(Await([added](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [](const WorldMsg& m) { return m.head.Ident == SM_ADDITEM; }) > added;
  })) << Dump();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  // Two given, two taken, two given leaves 2; a take that did nothing would leave 4.
  EXPECT_EQ(PotionsSaved(ext), 2) << "bag entries: " << ext.BagItems.Count();
  // Read after the quitting save, so the log covers the whole dialogue.
  const std::string logs = world.Logs();
  for (const char* missing : {"GIVE not present", "TAKEBAGITEM not present", "脚本错误", "ClientTakeOnItems",
                              "item extended attributes"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

TEST_F(SampleWorldE2E, TheGrocersMarkedPotionKeepsItsOrigin) {
  // Has to be written before StartWorld, which launches the process on this directory.
  world.dir.Write("!Setup.txt", "[Setup]\r\nItemDropSource=1\r\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@mark\"}");
  ASSERT_TRUE(AwaitIdent(SM_ADDITEM)) << Dump() << world.Logs();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  // Points into ext's bag, so `ext` must outlive it; with several potion entries the last one
  // wins.
  const TUserItem* potion = nullptr;
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->GetwIndex() == kPotionIndex) potion = it;
  // An assertion rather than an expectation, since the next line dereferences the pointer.
  ASSERT_NE(potion, nullptr) << "bag entries: " << ext.BagItems.Count();
  const TItemSrcRec src = potion->extdt.Src();
  EXPECT_EQ(src.sMapDesc, "");
  EXPECT_EQ(src.sDropChrName, "GM制造");
  EXPECT_EQ(src.sChrName, "巫师");
  EXPECT_EQ(src.Time, SafeStrToDate("2026-01-02 03:04:05"));  // the server shares this zone
  EXPECT_EQ(src.DropType, 1);
  const std::string logs = world.Logs();
  for (const char* missing : {"SETTHROWITEMLY not present", "GIVE not present", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
