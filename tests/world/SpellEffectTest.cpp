// Spell effects on creatures: line walks and boosts, the level tests, the
// area harm with its push selection and drains, delayed hits and forced moves.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CreatureMotionKit.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

class SpellEffectTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    map = AddOpenMap("field", 40, 40);
  }
  Mover* Mon(const std::string& n, int x, int y) { return Spawn(n, map, x, y, CRET_MON, nullptr, false); }
  Mover* Player(const std::string& n, MovePlayer* p, int x, int y) {
    return Spawn(n, map, x, y, CRET_PLAYER, p, false);
  }
  static std::int64_t Arg(const TBaseObject* b) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(b)); }
  std::vector<TProcessMessage> Queue(Mover* m) {
    std::vector<TProcessMessage> out;
    On(map, [&] {
      TProcessMessage msg;
      bool other = false;
      while (m->Msg().GetMessage(msg, 1, other)) out.push_back(msg);
    });
    return out;
  }
  TEnvirnoment* map = nullptr;
  TestCreatureWorld world;
};

TEST_F(SpellEffectTest, LineWalkHitsAtMostOnePerCellAndBoostsUndeadHits) {
  MovePlayer pp;
  Mover* caster = Player("c", &pp, 5, 5);
  Mover* a = Mon("a", 7, 5);
  Mover* b = Mon("b", 9, 5);
  Mover* b2 = Mon("b2", 9, 5);  // shares b's cell
  Mover* c = Mon("c", 11, 5);
  std::vector<std::pair<TBaseObject*, std::int64_t>> hits;
  std::int32_t n = 0;
  On(map, [&] {
    n = caster->MagPassThroughMagicEx(5, 5, 30, 5, 2, 100, true, 11, 0,
                                      [&](TBaseObject* t, std::int32_t, std::int64_t p, std::int32_t) {
                                        hits.emplace_back(t, p);
                                      },
                                      0);
  });
  EXPECT_EQ(n, 3);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].first, a);
  EXPECT_TRUE(hits[1].first == b || hits[1].first == b2);
  EXPECT_EQ(hits[2].first, c);
  EXPECT_EQ(hits[0].second, 110);
  EXPECT_EQ(hits[1].second, 121);
  EXPECT_EQ(hits[2].second, 133);

  // At most 13 cells: the start and twelve steps.
  Mon("edge", 17, 5);
  Mon("beyond", 18, 5);
  On(map, [&] { n = caster->CheckMagPassThrough(5, 5, 30, 5, 2); });
  EXPECT_EQ(n, 4) << "a, one of b/b2, c and the creature on the 13th cell";
}

TEST_F(SpellEffectTest, BoostsAndTheirTimes) {
  MovePlayer pp;
  Mover* p = Player("p", &pp, 5, 5);
  bool r = false;
  On(map, [&] { r = p->DefenceUp(5, 30); });
  EXPECT_TRUE(r);
  EXPECT_EQ(p->m_wStatusTimeArr[STATE_DEFENCEUP], 5000);
  EXPECT_EQ(p->m_wStatusTempTimeArr[TEMP_DEFENCEUP].nValue, 30);
  EXPECT_EQ(pp.msgs.back(), "防御力上升5秒");

  p->m_wStatusTimeArr[STATE_HITPOWERUP] = 30000;
  p->m_dwStatusArrTick[STATE_HITPOWERUP] = 1;
  On(map, [&] { r = p->PowerUp(5, 1, 20); });
  EXPECT_FALSE(r) << "a longer boost runs: its time stays";
  EXPECT_EQ(p->m_wStatusTimeArr[STATE_HITPOWERUP], 30000);
  EXPECT_EQ(p->m_dwStatusArrTick[STATE_HITPOWERUP], static_cast<std::int64_t>(GetTickCount64()));
  EXPECT_EQ(pp.msgs.back(), "破坏上升20点,持续5秒");
  On(map, [&] { r = p->PowerUp(5, 7, 20); });
  EXPECT_FALSE(r);

  On(map, [&] { r = p->AttPowerUp(9, 10); });
  EXPECT_TRUE(r);
  On(map, [&] { r = p->AttPowerUp(50, 10); });
  EXPECT_FALSE(r) << "a soul boost runs";
  EXPECT_EQ(p->m_wStatusArrValue[2], 9);

  Mover* giver = Mon("g", 6, 6);
  On(map, [&] { r = p->AddCustomMagicBuff(giver, 300, 4, 10, 5); });
  EXPECT_TRUE(r);
  clock.Advance(1000);
  On(map, [&] { r = p->AddCustomMagicBuff(giver, 300, 4, 99, 50); });
  EXPECT_FALSE(r) << "the same giver: unchanged";
  EXPECT_TRUE(p->HasCustomMagicBuff(300, 4, nullptr));
  EXPECT_FALSE(p->HasCustomMagicBuff(300, 4, p));

  EXPECT_EQ(p->GetMagicFireTargs(""), "");
  EXPECT_EQ(p->GetMagicFireTargs("77"), "{\"Targets\":[{\"TargetId\":\"77\"}]}");
}

// Ids, names and chat text made by a player or read from a file may hold bytes
// that are not UTF-8: every message built from them on the world thread is
// still made, the bad bytes replaced, never thrown.
TEST_F(SpellEffectTest, JsonFromOutsideTextReplacesInvalidUtf8) {
  MovePlayer pp;
  Mover* p = Player("c", &pp, 5, 5);
  Mover* speaker = Mon("s", 6, 6);
  speaker->m_RealboFixedHideMode = true;  // its area messages come back to its own queue
  const std::string kRepl = "\xEF\xBF\xBD";  // U+FFFD
  struct Text {
    std::string raw, expected;
  } const texts[] = {
      {"\xFF", kRepl},                            // a byte that never starts a sequence
      {"ab\xC4", "ab" + kRepl},                   // a sequence cut at the end
      {"\xD5\xC5\xC8\xFD", kRepl + kRepl + kRepl + kRepl},  // a GBK name taken as UTF-8: byte by byte
      {"\xE5\xBC\xA0x\x80", "\xE5\xBC\xA0x" + kRepl},  // valid text kept, the stray byte replaced
  };
  // Each place builds its message from the text on the map's thread and
  // returns it with the part that must carry the replaced text.
  struct Place {
    const char* name;
    std::function<std::string(const std::string&)> build;
    std::function<std::string(const std::string&)> wanted;
  } const places[] = {
      {"fire targets", [&](const std::string& t) { return p->GetMagicFireTargs(t); },
       [](const std::string& e) { return "{\"Targets\":[{\"TargetId\":\"" + e + "\"}]}"; }},
      {"people effect",
       [&](const std::string& t) {
         p->m_sUserID = t;
         TPeopleEffect eff{};
         return p->GetPeopleEffect(&eff);
       },
       [](const std::string& e) { return "[{\"iUserId\":\"" + e + "\","; }},
      {"heard line",
       [&](const std::string& t) {
         speaker->SendSayMsg(6, "say " + t, "from " + t, "id " + t);
         std::string heard;
         TProcessMessage msg;
         bool other = false;
         while (speaker->Msg().GetMessage(msg, 1, other))
           if (msg.wIdent == RM_HEAR) heard = msg.sMsg;
         return heard;
       },
       [](const std::string& e) {  // the queued line is in the client's code page
         const std::string g = Utf8ToGbk(e);
         return "\"Msg\":\"say " + g + "\",\"ChannelId\":6,\"SendName\":\"from " + g + "\",\"SendId\":\"id " + g + "\"";
       }},
  };
  for (const Place& place : places)
    for (const Text& t : texts) {
      std::string out;
      EXPECT_NO_THROW(On(map, [&] { out = place.build(t.raw); })) << place.name << " " << testing::PrintToString(t.raw);
      EXPECT_NE(out.find(place.wanted(t.expected)), std::string::npos)
          << place.name << " " << testing::PrintToString(t.raw) << ": " << testing::PrintToString(out);
    }
}

// What a task run on the map's thread throws fails the test that ran it; the
// thread goes on with the next task.
TEST_F(SpellEffectTest, AThrowOnTheMapThreadReachesTheTest) {
  EXPECT_THROW(On(map, [] { throw std::runtime_error("on the map thread"); }), std::runtime_error);
  bool ran = false;
  On(map, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(SpellEffectTest, LevelTests) {
  MovePlayer pp;
  Mover* c = Player("c", &pp, 5, 5);
  Mover* t = Mon("t", 6, 5);
  c->Abil().m_Abil.Level = t->Abil().m_Abil.Level = 30;
  EXPECT_FALSE(c->SameOptForMagic(t, 1));
  EXPECT_TRUE(c->SameOptForMagic(t, 0));
  EXPECT_FALSE(c->HighLevelForMagic(t, false, false));
  EXPECT_TRUE(c->HighLevelForMagic(t, true, false));
  EXPECT_EQ(c->SameLevelForMagic(t, true, false, false), 0);
  EXPECT_EQ(c->SameLevelForMagic(t, false, false, false), 1);
  t->m_boIsBoss = 1;
  EXPECT_FALSE(c->HighLevelForMagic(t, true, false)) << "bosses are refused";
}

TEST_F(SpellEffectTest, AreaHarmPushesOnlyTheDrawnNumberButTargetsAll) {
  MovePlayer pp;
  Mover* caster = Player("c", &pp, 20, 20);
  std::vector<Mover*> mons;
  for (int i = 0; i < 5; ++i) mons.push_back(Mon("m" + std::to_string(i), 18 + i, 22));
  TRangeHarmData d;
  d.DestX = 20;
  d.DestY = 20;
  d.DestRange = 3;
  d.AddType = 1;
  d.TypeValue = 1;
  d.MonNum = 2;
  On(map, [&] { caster->RangeHarmObject(d); });
  int pushed = 0;
  for (int i = 0; i < 5; ++i) {
    if (mons[i]->m_nCurrY != 22 || mons[i]->m_nCurrX != 18 + i) ++pushed;
    EXPECT_EQ(mons[i]->Getm_TargetCret(), caster);
  }
  EXPECT_EQ(pushed, 2);

  // A steel body takes no flag and is never pushed.
  for (Mover* m : mons) m->m_MagicState.boSteelBody = true;
  d.MonNum = 0;
  const auto before = std::make_pair(mons[0]->m_nCurrX.Get(), mons[0]->m_nCurrY.Get());
  On(map, [&] { caster->RangeHarmObject(d); });
  EXPECT_EQ(std::make_pair(mons[0]->m_nCurrX.Get(), mons[0]->m_nCurrY.Get()), before);

  d.TargetType = 3;  // selects nobody
  d.AddType = 6;
  d.TypeValue = 10;
  On(map, [&] { caster->RangeHarmObject(d); });
  for (Mover* m : mons) EXPECT_EQ(m->Abil().GetHP(), 100);

  d.TargetType = 0;
  d.DestRange = 1000000000;  // cut to the map
  On(map, [&] { caster->RangeHarmObject(d); });
  for (Mover* m : mons) EXPECT_EQ(m->Abil().GetHP(), 90);
}

TEST_F(SpellEffectTest, AreaHarmDrainsAndLosses) {
  MovePlayer pp;
  Mover* caster = Player("c", &pp, 10, 10);
  Mover* t = Mon("t", 11, 10);
  TRangeHarmData d;
  d.DestX = 11;
  d.DestY = 10;
  d.DestRange = 1;
  struct Row {
    int addType;
    std::int64_t value, tHp, tMp, cHp, cMp;
    std::int64_t wantTHp, wantTMp, wantCHp, wantCMp;
  } rows[] = {
      {4, 50, 30, 0, 10, 0, 1, 0, 39, 0},       // the target keeps 1, the caster gains 29
      {4, 20, 100, 0, 995, 0, 95, 0, 1000, 0},  // the caster's room limits the drain
      {5, 40, 100, 0, 10, 100, 100, 1, 10, 140},  // target without MP: it gets 1, the caster V
      {5, 40, 100, 100, 10, 100, 100, 60, 10, 140},
      {5, 40, 100, 30, 10, 100, 100, 1, 10, 129},   // V or less: the target keeps 1
      {5, 40, 100, 5, 10, 980, 100, 1, 10, 1000},   // the caster near its maximum fills up
      {5, 40, 100, 100, 10, 990, 100, 90, 10, 1000},
      {12, 0, 100, 0, 10, 0, 99, 0, 10, 0},     // at least 1
      {13, 50, 80, 0, 10, 0, 40, 0, 10, 0},
  };
  for (const Row& r : rows) {
    d.AddType = r.addType;
    d.TypeValue = static_cast<std::int32_t>(r.value);
    TAbility& tw = t->Abil().m_WAbil;
    TAbility& cw = caster->Abil().m_WAbil;
    tw.HP = r.tHp;
    tw.MaxHP = 100;
    tw.MP = r.tMp;
    tw.MaxMP = 1000;
    cw.HP = r.cHp;
    cw.MaxHP = 1000;
    cw.MP = r.cMp;
    cw.MaxMP = 1000;
    On(map, [&] { caster->RangeHarmObject(d); });
    EXPECT_EQ(tw.HP, r.wantTHp) << r.addType << "/" << r.value;
    EXPECT_EQ(tw.MP, r.wantTMp) << r.addType << "/" << r.value;
    EXPECT_EQ(cw.HP, r.wantCHp) << r.addType << "/" << r.value;
    EXPECT_EQ(cw.MP, r.wantCMp) << r.addType << "/" << r.value;
  }
}

TEST_F(SpellEffectTest, DelayedSpellChecksPowerAndAim) {
  MovePlayer pp;
  Mover* caster = Player("c", &pp, 5, 5);
  Mover* t = Mon("t", 12, 10);
  TProcessMessage m;
  m.wIdent = RM_DELAYMAGIC;
  m.wParam = 0;
  m.nParam1 = 10 | (10 << 16);  // aimed at (10, 10): the target moved 2 cells
  m.nParam2 = 1;
  m.nParam3 = Arg(t);
  m.nParam4 = 1;
  On(map, [&] { caster->DelayMagicLand(m); });
  EXPECT_EQ(caster->Getm_TargetCret(), nullptr) << "power 0: nothing at all";
  m.wParam = 50;
  t->m_SPEffectValues[1] = 2;
  caster->Abil().m_btSilence = 1;
  caster->Abil().m_nSileRate = -1;  // never takes
  On(map, [&] { caster->DelayMagicLand(m); });
  EXPECT_EQ(caster->Getm_TargetCret(), t);
  EXPECT_EQ(t->m_SPEffectValues[1], 1) << "one mark per attempt, taken or not";
  EXPECT_TRUE(Queue(t).empty()) << "out of the aimed range";
  {
    ScopedConfig cfg([](TGameConfig& c) { c.boMagNoCheckxy = true; });
    On(map, [&] { caster->DelayMagicLand(m); });
  }
  const auto q = Queue(t);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_MAGSTRUCK);
  EXPECT_EQ(q[0].nParam1, 50);
  EXPECT_EQ(q[0].BaseObject, caster);
}

TEST_F(SpellEffectTest, StoneStrikeAloneFindsOnlyTheCaster) {
  MovePlayer pp;
  Mover* caster = Player("c", &pp, 5, 5);
  TProcessMessage m;
  m.wIdent = RM_KILLINTENSTEP;
  m.BaseObject = caster;
  m.wParam = 10;
  m.nParam2 = 3;
  bool r = false;
  On(map, [&] { r = caster->KillInTenStepStrike(m); });
  EXPECT_TRUE(r);
}

TEST_F(SpellEffectTest, ForcedMoves) {
  MovePlayer pp;
  Mover* self = Player("s", &pp, 10, 10);
  Mover* t = Mon("t", 15, 10);
  TProcessMessage m;
  m.BaseObject = t;
  On(map, [&] { self->DelaySeizeDragon(m); });
  EXPECT_EQ(t->m_nCurrX, 15) << "no pending pull";
  self->m_wDelayMagicMove = 3;
  On(map, [&] { self->DelaySeizeDragon(m); });
  EXPECT_EQ(t->m_nCurrX, 11);
  EXPECT_EQ(t->m_nCurrY, 10);
  EXPECT_EQ(self->m_wDelayMagicMove, 1);

  On(map, [&] { self->DelayMakeSkyMove(m); });
  EXPECT_EQ(self->m_nCurrX, 11);
  EXPECT_EQ(t->m_nCurrX, 10);
  EXPECT_EQ(map->GetMovingObject(11, 10, true), self);
  EXPECT_EQ(map->GetMovingObject(10, 10, true), t);

  // Pushed from 9 cells away with a view range of 8: ignored.
  Mover* far = Mon("far", 19, 10);
  TProcessMessage push;
  push.BaseObject = far;
  push.wParam = 2;
  On(map, [&] { t->BeginPushed(push); });
  EXPECT_EQ(t->m_nCurrX, 10);
  Mover* near = Mon("near", 12, 10);
  push.BaseObject = near;
  On(map, [&] { t->BeginPushed(push); });
  EXPECT_EQ(t->m_nCurrX, 8);
  // The pushed creature's steel body keeps it in place; the pusher's own
  // steel body does not.
  t->m_MagicState.boSteelBody = true;
  On(map, [&] { t->BeginPushed(push); });
  EXPECT_EQ(t->m_nCurrX, 8);
  t->m_MagicState.boSteelBody = false;
  near->m_MagicState.boSteelBody = true;
  On(map, [&] { t->BeginPushed(push); });
  EXPECT_EQ(t->m_nCurrX, 6);
}

}  // namespace
}  // namespace quarn::test
