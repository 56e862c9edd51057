// The origin record of an action list run: SETTHROWITEMLY fills it, the
// later GIVE lines of the same run stamp it whole on the items they make
// (box contents and other commands keep the NPC's own form), and a new run
// starts with a cleared record. Run through the real dispatcher on a real
// player's bag.
#include "ItemActionTestKit.h"
#include "foundation/Clock.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/idents/GameEnums.h"
#include "player/PlayObject.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcCommands.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kOriginSetCode = 21;  // SETTHROWITEMLY
constexpr std::int32_t kOriginGiveCode = 50;  // GIVE

class ItemOrigin : public ItemActionTest {
 protected:
  void SetUp() override {
    ItemActionTest::SetUp();
    WriteTestMap(dir, "Map/LyTown.map", OpenMapRows(3, 3));
    maps.SetProgramDir(dir.path());
    ASSERT_NE(maps.AddMapInfo("LyTown", "", "龙城", 0, TMapFlag{}), nullptr);
    SetEnvirMapManager(&maps);
    map->sMapDesc = "试炼场";
    g_DataConfig.Modify([](TGameConfig& c) { c.boItemDropSource = true; });
    ScriptNpcCommands();
    RegisterItemActions();
    RegisterThrowItemAction();
  }
  void TearDown() override {
    SetEnvirMapManager(nullptr);
    ItemActionTest::TearDown();
  }
  static TQuestActionInfo Coded(std::int32_t code, std::vector<std::string> params) {
    TQuestActionInfo a = Line(std::move(params));
    a.nCMDCode = code;
    return a;
  }
  // The lines as one action list run of the NPC for the player.
  void RunList(TPlayObject* p, std::vector<TQuestActionInfo> lines) {
    TScriptPlayerRef ref(p);
    const std::string label = "@gift";
    TNpcRun run{npc, ref.get(), label, {}};
    ScriptNpcCommands().RunActions(run, lines);
  }
  // The origin record of the (first) bag item of a definition.
  static TItemSrcRec SrcOf(TPlayObject* p, int idx) {
    for (const auto& it : p->Bagt().BagItemList())
      if (it->GetwIndex() == idx) return it->extdt.Src();
    ADD_FAILURE() << "no item " << idx;
    return {};
  }
  static void ExpectSrc(const TItemSrcRec& s, const std::string& map, const std::string& dropper,
                        const std::string& chr, std::uint8_t type, const char* what) {
    EXPECT_EQ(s.sMapDesc, map) << what;
    EXPECT_EQ(s.sDropChrName, dropper) << what;
    EXPECT_EQ(s.sChrName, chr) << what;
    EXPECT_EQ(s.DropType, type) << what;
  }

  TempDir dir;
  TMapManager maps;
};

TEST_F(ItemOrigin, GiveStampsTheRunsRecordAndBoxContentsKeepTheNpcForm) {
  TPlayObject* p = Player();
  const std::int64_t stamp = SafeStrToDate("2026-01-02 03:04:05");
  const std::int64_t before = GetUnixTime();
  RunList(p, {Coded(kOriginSetCode, {"1", "LyTown", "*", "Merlin", "2026-01-02", "03:04:05"}),
              Coded(kOriginGiveCode, {"Pot100", "3"}), Coded(kOriginGiveCode, {"ActBox", "1"})});
  const std::int64_t after = GetUnixTime();

  const TItemSrcRec given = SrcOf(p, kActPot100);
  ExpectSrc(given, "龙城", "GM制造", "Merlin", 1, "GIVE after SETTHROWITEMLY");
  EXPECT_EQ(given.Time, stamp);
  // The box's contents: the NPC's form, whatever the run holds.
  for (int idx : {kActSingle, kActStack10}) {
    const TItemSrcRec s = SrcOf(p, idx);
    ExpectSrc(s, "试炼场", "NPC制造", p->m_sCharName, ditNpc, "box content");
    EXPECT_GE(s.Time, before);
    EXPECT_LE(s.Time, after);
  }

  // A new run starts cleared: GIVE alone takes the NPC's form.
  RunList(p, {Coded(kOriginGiveCode, {"Single", "1", "-"})});
  int fresh = 0;
  for (const auto& it : p->Bagt().BagItemList())
    if (it->GetwIndex() == kActSingle && it->GetAddValue(1) == 0) {  // not the box's (bind 5)
      ExpectSrc(it->extdt.Src(), "试炼场", "NPC制造", p->m_sCharName, ditNpc, "a run of its own");
      ++fresh;
    }
  EXPECT_EQ(fresh, 1);
}

TEST_F(ItemOrigin, UnknownMapKeepsWhatTheRecordHeld) {
  TPlayObject* p = Player();
  RunList(p, {Coded(kOriginSetCode, {"2", "*", "", "*", "2026-01-02", "00:00:00"}),
              Coded(kOriginSetCode, {"1", "NoSuchMap", "Ogre", "Merlin", "2027-05-05", "00:00:00"}),
              Coded(kOriginGiveCode, {"Pot100", "1"})});
  const TItemSrcRec s = SrcOf(p, kActPot100);
  ExpectSrc(s, "", "NPC制造", "", 2, "second SETTHROWITEMLY refused");
  EXPECT_EQ(s.Time, SafeStrToDate("2026-01-02 00:00:00"));
}

TEST_F(ItemOrigin, SetThrowItemLyFillsTheRecord) {
  std::string twenty;  // 20 characters, 40 GBK bytes
  for (int i = 0; i < 20; ++i) twenty += "龙";
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "龙";
  const std::int64_t when = SafeStrToDate("2025-12-31 23:59:58");
  struct Case {
    const char* what;
    std::vector<std::string> params;  // type map dropper player date time
    std::string map, dropper, chr;
    std::uint8_t type;
    std::int64_t time;  // -1: now
  } cases[] = {
      {"all stars, GM", {"1", "*", "*", "*", "2025-12-31", "23:59:58"}, "", "GM制造", "", 1, when},
      {"known map, NPC", {"2", "LyTown", "", "Hero", "2025-12-31", "23:59:58"}, "龙城", "NPC制造", "Hero", 2, when},
      {"other type: no dropper", {"5", "*", "*", "Hero", "2025-12-31", "23:59:58"}, "", "", "Hero", 5, when},
      {"dropper named", {"1", "*", "Ogre", "*", "2025-12-31", "23:59:58"}, "", "Ogre", "", 1, when},
      {"low byte of the type", {"258", "*", "*", "*", "2025-12-31", "23:59:58"}, "", "NPC制造", "", 2, when},
      {"unreadable date: now", {"1", "*", "*", "*", "someday", ""}, "", "GM制造", "", 1, -1},
      {"impossible date: now", {"1", "*", "*", "*", "2025-13-45", "99:99:99"}, "", "GM制造", "", 1, -1},
      {"texts cut to 30 GBK bytes", {"9", "*", twenty, twenty, "2025-12-31", "23:59:58"}, "", fifteen, fifteen, 9,
       when},
      {"cut on a whole character", {"9", "*", "a" + twenty, "a" + twenty, "2025-12-31", "23:59:58"}, "",
       "a" + fifteen.substr(0, 14 * 3), "a" + fifteen.substr(0, 14 * 3), 9, when},
  };
  for (const Case& c : cases) {
    TItemSrcRec rec;
    const std::int64_t before = GetUnixTime();
    ActionOfSetThrowItemLy(npc, nullptr, Line(c.params), rec);
    const std::int64_t after = GetUnixTime();
    ExpectSrc(rec, c.map, c.dropper, c.chr, c.type, c.what);
    if (c.time >= 0) {
      EXPECT_EQ(rec.Time, c.time) << c.what;
    } else {
      EXPECT_GE(rec.Time, before) << c.what;
      EXPECT_LE(rec.Time, after) << c.what;
    }
  }
}

}  // namespace
}  // namespace quarn::test
