// Experience, level, HP and MP, revival and rebirth on a real player: the
// level-by-level removal of experience (64-bit amounts exactly), the level
// table of changes, the HP and MP operators with the heal block and the
// "@hpchange" label, revival percentages, rebirth bounds and the halves of
// the bonus point values.
#include "PlayerActionTestKit.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/buff/Buff.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/NpcScripts.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

using PlayerExpLevel = PlayerActionTest;

TEST_F(PlayerExpLevel, ChangeExpRemovesLevelByLevel) {
  // Level 3 with 50: 300 taken is 50, then level 2's 200, then 50 of
  // level 1's 100.
  // The queue grows by one 10049 per level lost more than a removal that
  // stays within the level (both level up once).
  TPlayObject* same = PlayerAt(3, 50);
  int before = Queued(same);
  Run(&ActionOfChangeExp, same, Line({"-", "20", "", "7"}));
  EXPECT_EQ(same->Abil().m_Abil.Exp, 30);
  const int within = Queued(same) - before;
  EXPECT_EQ(Ran("@PlayLevelUp"), 1);
  TPlayObject* p = PlayerAt(3, 50);
  before = Queued(p);
  Run(&ActionOfChangeExp, p, Line({"-", "300", "", "7"}));
  EXPECT_EQ(p->Abil().GetLevel(), 1);
  EXPECT_EQ(p->Abil().m_Abil.Exp, 50);
  EXPECT_EQ(Queued(p) - before, within + 2);
  EXPECT_EQ(Ran("@PlayLevelUp"), 2);

  // Level 1 ends at 0 and does not level.
  TPlayObject* q = Player("Low");
  q->Abil().SetLevel(1);
  q->Abil().RecalcLevelAbilitys();
  q->Abil().m_Abil.Exp = 30;
  const int ran = Ran("@PlayLevelUp");
  Run(&ActionOfChangeExp, q, Line({"-", "1000"}));
  EXPECT_EQ(q->Abil().GetLevel(), 1);
  EXPECT_EQ(q->Abil().m_Abil.Exp, 0);
  EXPECT_EQ(Ran("@PlayLevelUp"), ran);
}

TEST_F(PlayerExpLevel, ChangeExpTakesTheWhole64BitAmount) {
  TPlayObject* p = PlayerAt(1, 4'294'967'296LL + 10);
  Run(&ActionOfChangeExp, p, Line({"-", "4294967296"}));
  EXPECT_EQ(p->Abil().m_Abil.Exp, 10);
  EXPECT_EQ(p->Abil().GetLevel(), 1);
}

TEST_F(PlayerExpLevel, ChangeExpAddsSetsAndReadsVariables) {
  TPlayObject* p = PlayerAt(2, 0);
  Run(&ActionOfChangeExp, p, Line({"+", "150"}));
  // 150 of level 2's 200.
  EXPECT_EQ(p->Abil().m_Abil.Exp, 150);
  EXPECT_EQ(Ran("@GetExp"), 1);
  // "=" sets and levels through the usual check: 250 is a level and 50.
  Run(&ActionOfChangeExp, p, Line({"=", "250"}));
  EXPECT_EQ(p->Abil().GetLevel(), 3);
  EXPECT_EQ(p->Abil().m_Abil.Exp, 50);
  // A name that is no variable: reported, nothing changed.
  CaptureLog log;
  Run(&ActionOfChangeExp, p, Line({"+", "NoSuchVariable"}));
  EXPECT_TRUE(ReportedFor(log, "CHANGEEXP"));
  EXPECT_EQ(p->Abil().m_Abil.Exp, 50);
}

TEST_F(PlayerExpLevel, ChangeLevelTable) {
  struct Case {
    int old;
    const char* op;
    const char* n;
    int level;
  } cases[] = {
      {100, "-", "500", 0},      {100, "=", "0", 100},  {100, "+", "70000", 65535},
      {10, "=", "20", 20},       {10, "*", "5", 10},    {10, "=", "65536", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + c.n);
    TPlayObject* p = PlayerAt(c.old);
    Run(&ActionOfChangeLevel, p, Line({c.op, c.n}));
    EXPECT_EQ(p->Abil().GetLevel(), c.level);
  }
  CaptureLog log;
  TPlayObject* p = PlayerAt(10);
  Run(&ActionOfChangeLevel, p, Line({"+", "NoSuchVariable"}));
  EXPECT_TRUE(ReportedFor(log, "CHANGELEVEL"));
  EXPECT_EQ(p->Abil().GetLevel(), 10);
}

TEST_F(PlayerExpLevel, HumanHpOperatorsBlockAndLabel) {
  TPlayObject* p = Player();
  MyAbil& a = p->Abil();
  struct Case {
    const char* op;
    const char* amount;
    std::int64_t hp, want;
  } cases[] = {
      {"+", "50", 80, 100},    // capped at the maximum
      {"=", "500", 80, 500},   // "=" is not capped
      {"-", "30", 20, 0},      // never below 0
      {"-", "5", 20, 15},
      {"?", "5", 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + c.amount);
    a.SetMaxHp(100);
    a.SetHp(c.hp);
    TScriptPlayerRef ref(p);
    ActionOfHumanHP(npc, ref.get(), p, Line({c.op, c.amount}));
    EXPECT_EQ(a.GetHP(), c.want);
  }
  // The label runs only for a change.
  const int ran = Ran("@hpchange");
  a.SetHp(100);
  TScriptPlayerRef ref(p);
  ActionOfHumanHP(npc, ref.get(), p, Line({"+", "10"}));
  EXPECT_EQ(Ran("@hpchange"), ran);
  ActionOfHumanHP(npc, ref.get(), p, Line({"-", "10", "0", "1"}));
  EXPECT_EQ(Ran("@hpchange"), ran + 1);
  // Buffs that forbid healing block every operator.
  p->SetBuff(std::make_unique<TBuff>(p));
  p->Buff()->m_nDisAction |= 0x80;
  a.SetHp(50);
  ActionOfHumanHP(npc, ref.get(), p, Line({"-", "10"}));
  ActionOfHumanHP(npc, ref.get(), p, Line({"+", "10"}));
  EXPECT_EQ(a.GetHP(), 50);
}

TEST_F(PlayerExpLevel, HumanMpRoundsHalvesToEven) {
  TPlayObject* p = Player();
  MyAbil& a = p->Abil();
  struct Case {
    const char* op;
    const char* amount;
    std::int64_t mp, want;
  } cases[] = {
      {"+", "2.5", 10, 12}, {"+", "3.5", 10, 14}, {"+", "500", 10, 100}, {"-", "50", 10, 0}, {"=", "300", 10, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + c.amount);
    a.SetMaxMp(100);
    a.SetMp(c.mp);
    TScriptPlayerRef ref(p);
    ActionOfHumanMP(npc, ref.get(), p, Line({c.op, c.amount}));
    EXPECT_EQ(a.GetMP(), c.want);
  }
}

TEST_F(PlayerExpLevel, RealivePercentages) {
  struct Case {
    const char* hp;
    const char* mp;
    bool levelHp;  // HP is the level's maximum
    bool fullMp;
  } cases[] = {{"0", "0", true, false}, {"150", "150", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    TPlayObject* p = PlayerAt(5);
    p->Abil().SetMp(3);
    Run(&ActionOfRealive, p, Line({c.hp, c.mp}));
    MyAbil& a = p->Abil();
    if (c.levelHp) EXPECT_EQ(a.GetHP(), static_cast<std::int64_t>(a.m_nLvMaxHP));
    else EXPECT_EQ(a.GetHP(), std::max<std::int64_t>(1, a.GetMaxHP()));
    if (c.fullMp) EXPECT_EQ(a.GetMP(), a.GetMaxMP());
    else EXPECT_LE(a.GetMP(), std::max<std::int64_t>(a.GetMaxMP(), 3));
  }
}

TEST_F(PlayerExpLevel, SetSuperChangeBounds) {
  struct Case {
    int re;
    const char* op;
    const char* n;
    int want;
  } cases[] = {{250, "+", "10", 250}, {0, "=", "300", 0}, {5, "-", "10", 5},
               {5, "-", "3", 2},      {5, "=", "7", 7},   {5, "*", "7", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + c.n);
    TPlayObject* p = PlayerAt(10, 40);
    p->m_btReLevel = static_cast<std::uint8_t>(c.re);
    Run(&ActionOfReNewLevelEX, p, Line({c.op, c.n}));
    EXPECT_EQ(p->m_btReLevel, c.want);
    // Refused changes leave the experience alone.
    if (c.want == c.re) EXPECT_EQ(p->Abil().m_Abil.Exp, 40);
  }
  // RENEWLEVEL adds points and refuses past 255.
  TPlayObject* p = PlayerAt(10);
  p->m_btReLevel = 250;
  p->m_nBonusPoint = 1;
  Run(&ActionOfReNewLevel, p, Line({"6", "0", "5"}));
  EXPECT_EQ(p->m_btReLevel, 250);
  Run(&ActionOfReNewLevel, p, Line({"5", "20", "5"}));
  EXPECT_EQ(p->m_btReLevel, 255);
  EXPECT_EQ(p->Abil().GetLevel(), 20);
  EXPECT_EQ(p->m_nBonusPoint, 6);
}

// The rebirth record: code 9999, the new rebirth level, and the text made
// of the map's description, its name in brackets and the NPC's memo.
TEST_F(PlayerExpLevel, RebirthRecordNamesTheMapDescription) {
  std::vector<std::string> acts;
  TScriptActLog log;
  log.LogAct = [&](TPlayObject&, std::int32_t act, const std::vector<std::int64_t>& nums, const std::string& text) {
    acts.push_back(std::to_string(act) + "|" + std::to_string(nums.at(2)) + "|" + text);
  };
  SetScriptActLog(log);
  map->sMapDesc = "龙城";
  NpcScripts(npc).m_sMemo = "memo";
  TPlayObject* p = PlayerAt(10);
  Run(&ActionOfReNewLevel, p, Line({"1", "0", "0"}));
  Run(&ActionOfReNewLevelEX, p, Line({"+", "1"}));
  SetScriptActLog({});
  EXPECT_EQ(acts, (std::vector<std::string>{"9999|1|NPC调整 龙城(T)|memo", "9999|2|NPC调整 龙城(T)|memo"}));
}

TEST_F(PlayerExpLevel, UseBonusPointHalvesAndWholes) {
  TPlayObject* p = Player();
  struct Case {
    const char* slot;
    const char* op;
    const char* value;
    const char* part;
    std::uint32_t before, after;
  } cases[] = {
      {"1", "+", "70000", "", 0, 0xFFFF'FFFFu},                 // both halves clamped
      {"1", "-", "5", "", (10u << 16) | 3u, (5u << 16) | 0u},  // clamped at 0
      {"1", "+", "4", "1", (1u << 16) | 1u, (1u << 16) | 5u},  // low half only
      {"6", "+", "70000", "2", 9, 9},                          // whole slot, high part asked: adds 0
      {"6", "-", "10", "", 5, 0xFFFF'FFFBu},                   // whole slots wrap
      {"14", "=", "3", "", 0, (3u << 16) | 3u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slot) + c.op + c.value);
    const int idx = 50 + std::stoi(c.slot);
    p->m_SysVal[static_cast<std::size_t>(idx)] = c.before;
    p->m_boRecal = false;
    Run(&ActionOfUseBonusPoint, p, Line({c.slot, c.op, c.value, c.part}));
    EXPECT_EQ(p->m_SysVal[static_cast<std::size_t>(idx)], c.after);
    EXPECT_TRUE(p->m_boRecal);
  }
  CaptureLog log;
  Run(&ActionOfUseBonusPoint, p, Line({"15", "+", "1"}));
  EXPECT_TRUE(ReportedFor(log, "USEBONUSPOINT"));
}

TEST_F(PlayerExpLevel, RestBonusPointGathersAllocatedPoints) {
  TPlayObject* p = Player();
  p->m_BonusAbil.DC = 3;
  p->m_BonusAbil.HP = 4;
  p->m_BonusAbil.Speed = 5;
  p->m_nBonusPoint = 1;
  gate.Clear();
  Run(&ActionOfRestBonusPoint, p, Line({}));
  EXPECT_EQ(p->m_nBonusPoint, 13);
  EXPECT_EQ(p->m_BonusAbil.DC, 0);
  const std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "分配点数已复位！！！"), lines.end());
}

}  // namespace
}  // namespace quarn::test
