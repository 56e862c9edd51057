// THROWITEM: items made by name and handed to the map's world thread, which
// places them and, for a throw that names its thrower, announces them with
// a link (this world announces every item).
#include <gtest/gtest.h>

#include "LoaderWorldKit.h"
#include "foundation/records/UserItem.h"
#include "foundation/Clock.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/UserItemExtData.h"
#include "items/defs/ItemManager.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcTestKit.h"
#include "world/maps/CellObject.h"

namespace quarn::test {
namespace {

// 16 Chinese characters: 32 bytes in the game's code page, 48 in UTF-8.
const std::string kLongName = "龙龙龙龙龙龙龙龙龙龙龙龙龙龙龙龙";

// Records what the world thread did with each placed item.
class ThrowSubsystems final : public LoaderSubsystems {
 public:
  using LoaderSubsystems::LoaderSubsystems;
  bool DropAnnounced(TCellItem* item) override {
    if (item->ItemObj) {
      std::lock_guard<std::mutex> g(srcMu);
      srcs.push_back(item->ItemObj->extdt.Src());
    }
    Add("drop:" + item->Name + ":" + std::to_string(item->iDropType) + ":" + item->sOwner + ":" +
        std::to_string(item->ItemObj ? item->ItemObj->GetwIndex() : -1));
    return true;
  }
  std::string ThrowItemHint() override { return "%MonsterName|%Item|%x,%y"; }
  // The announcement without its cell (a scattered drop lands near by).
  void SendBroadCastMsg(const std::string& text) override { Add("say:" + text.substr(0, text.rfind('|') + 1)); }
  void AddChatItem(TCellItem* item) override { Add(std::string("link:") + (item->nID != 0 ? "numbered" : "none")); }
  // The origin record of each placed item, in order; waits (bounded)
  // until n were placed.
  std::vector<TItemSrcRec> WaitSrcs(std::size_t n) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard<std::mutex> g(srcMu);
        if (srcs.size() >= n) return srcs;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> g(srcMu);
    return srcs;
  }

 private:
  std::mutex srcMu;
  std::vector<TItemSrcRec> srcs;
};

class ThrowItem : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    SetWorldSubsystems(&thrown);
    SetItemManager(&items);
    WriteItemSheets(env, {Cells({{0, N(25)}, {1, S("Sword")}, {2, N(5)}}), Cells({{0, N(26)}, {1, S(kLongName)}, {2, N(5)}})},
                    {Cells({{0, N(101)}, {1, S("Pill")}})});
    ASSERT_GE(items.LoadItemsDB(), 0);
    WriteMap("0");
    WriteText("Mapinfo.txt", "[0 A]\r\n");
    ASSERT_EQ(db.LoadMapInfo(), 1);
  }
  void TearDown() override {
    threads.StopAll();
    SetItemManager(nullptr);
    LoaderWorld::TearDown();
  }
  // THROWITEM map x y range item "count|seconds" withName noProtect who
  // Each throw on a cell of its own (a cell holds a pile, not a heap).
  void Throw(const std::string& map, const std::string& item, const std::string& countSeconds, int withName,
             int noProtect, int who) {
    ActionOfThrowItem(npc, &player, ThrowLine(map, item, countSeconds, withName, noProtect, who), TItemSrcRec{});
  }
  TQuestActionInfo ThrowLine(const std::string& map, const std::string& item, const std::string& countSeconds,
                             int withName, int noProtect, int who) {
    TQuestActionInfo a;
    a.nCMDCode = 30;
    a.sParam1 = map;
    a.nParam2 = 10 + 2 * throws++;
    a.nParam3 = 12;
    a.nParam4 = 0;
    a.sParam5 = item;
    a.sParam6 = countSeconds;
    a.nParam7 = withName;
    a.nParam8 = noProtect;
    a.nParam9 = who;
    return a;
  }
  // The lines as one action list run of the NPC for the player.
  void RunList(std::vector<TQuestActionInfo> lines) {
    ScriptNpcCommands();
    RegisterThrowItemAction();
    const std::string label = "@throw";
    TNpcRun run{npc, &player, label, {}};
    ScriptNpcCommands().RunActions(run, lines);
  }
  ThrowSubsystems thrown{&reg};
  TItemMagange items;
  TNormNpc npc;
  NpcTestPlayer player{"Hero12"};
  int throws = 0;
};

TEST_F(ThrowItem, PostsEachItemToTheMapsThreadWithItsProtection) {
  struct Case {
    const char* item;
    const char* countSeconds;
    int withName, noProtect, who;
    std::vector<std::string> want;  // in order, after the earlier cases
  } cases[] = {
      // Anybody may pick up, two of them (scattered around the cell), the
      // thrower named without digits.
      {"Pill", "2", 1, 0, 0, {"drop:Pill:1::101", "say:Hero|Pill|", "link:numbered",
                              "drop:Pill:1::101", "say:Hero|Pill|", "link:numbered"}},
      // Protected for 5 s: drop type 3.
      {"Sword", "1|5", 1, 0, 0, {"drop:Sword:3::25", "say:Hero|Sword|", "link:numbered"}},
      // "No protection" drops the seconds: type 0, kept for the thrower's
      // account.
      {"Sword", "1|5", 1, 1, 1, {"drop:Sword:0:acc-Hero12:25", "say:Hero|Sword|", "link:numbered"}},
  };
  std::vector<std::string> want;
  for (const Case& c : cases) {
    Throw("0", c.item, c.countSeconds, c.withName, c.noProtect, c.who);
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(thrown.WaitCalls(want.size()), want) << c.item << " " << c.countSeconds;
  }
  // Nothing for another kind of protection, an unknown map or item; the
  // last sure throw shows nothing came in between.
  Throw("0", "Pill", "1", 1, 0, 2);
  Throw("9", "Pill", "1", 1, 0, 0);
  Throw("0", "Nothing", "1", 1, 0, 0);
  Throw("0", "Pill", "1", 1, 0, 0);
  want.insert(want.end(), {"drop:Pill:1::101", "say:Hero|Pill|", "link:numbered"});
  EXPECT_EQ(thrown.WaitCalls(want.size()), want);
}

// The ground name holds 40 bytes of the game's code page: a name of 16
// Chinese characters lies on the ground whole (never cut inside a
// character by its UTF-8 length).
TEST_F(ThrowItem, AGroundNameKeepsItsWholeCharacters) {
  Throw("0", kLongName, "1", 1, 0, 0);
  const std::vector<std::string> want = {"drop:" + kLongName + ":1::26", "say:Hero|" + kLongName + "|", "link:numbered"};
  EXPECT_EQ(thrown.WaitCalls(want.size()), want);
}

TEST_F(ThrowItem, ItemsCarryTheRunsOriginRecordOrTheSystemsOwn) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boItemDropSource = true; });
  TQuestActionInfo set;
  set.nCMDCode = 21;  // SETTHROWITEMLY type map dropper player date time
  set.nParam1 = 1;
  set.sParam1 = "1";
  set.sParam2 = "0";
  set.sParam3 = "*";
  set.sParam4 = "Merlin";
  set.sParam5 = "2026-01-02";
  set.sParam6 = "03:04:05";
  const std::int64_t before = GetUnixTime();
  RunList({set, ThrowLine("0", "Pill", "1", 1, 0, 0)});
  // A run of its own: the record starts cleared.
  RunList({ThrowLine("0", "Sword", "1", 1, 0, 0)});
  const std::vector<TItemSrcRec> srcs = thrown.WaitSrcs(2);
  const std::int64_t after = GetUnixTime();
  ASSERT_EQ(srcs.size(), 2u);
  EXPECT_EQ(srcs[0].sMapDesc, "A");
  EXPECT_EQ(srcs[0].sDropChrName, "GM制造");
  EXPECT_EQ(srcs[0].sChrName, "Merlin");
  EXPECT_EQ(srcs[0].Time, SafeStrToDate("2026-01-02 03:04:05"));
  EXPECT_EQ(srcs[0].DropType, 1);
  EXPECT_EQ(srcs[1].sMapDesc, "");
  EXPECT_EQ(srcs[1].sDropChrName, "系统给与");
  EXPECT_EQ(srcs[1].sChrName, "Hero12");
  EXPECT_GE(srcs[1].Time, before);
  EXPECT_LE(srcs[1].Time, after);
  EXPECT_EQ(srcs[1].DropType, 6);
}

}  // namespace
}  // namespace quarn::test
