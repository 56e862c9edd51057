// Action intervals, the phantom, the recommended equipment and the
// equipment pages with their following fashion slots.
#include <algorithm>

#include "PlayUseKit.h"
#include "engine/MsgManage.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "engine/mail/MailSender.h"
#include "items/bag/Bagt.h"
#include "player/PlayMoves.h"
#include "player/PlayOperate.h"
#include "player/use/PlayUseRows.h"
#include "player/use/PlayUseSpeed.h"
#include "world/MapTestKit.h"

namespace quarn::test {
namespace {

using PlaySpeedPage = PlayUseFixture;

// One row of the rate table, run against a base interval of 600. Tag 0 takes the rate as tenths of
// the base to subtract, so 3 gives 600 - 180 = 420 and -10 gives 600 + 600 = 1200. With tag 1 a
// rate of 200 gives 300, and a rate of zero or below hands back previous unchanged.
struct IntervalCase {
  std::int32_t rate, tag;
  std::int64_t previous, want;
};

TEST(PlaySpeedRule, IntervalsFromRatesAndTags) {
  const IntervalCase cases[] = {
      {5, 0, 0, 300},      // half again as fast
      {-10, 0, 0, 1200},   // twice as slow
      {10, 0, 0, 100},     // the floor, never 0
      {0, 0, 777, 600},    // no change
      {200, 1, 0, 300},    // percentage
      {0, 1, 777, 777},    // keeps the previous value
      {-5, 1, 555, 555},
      {7, 0, 0, 180},      // 600 - round(420) = 180
      {3, 0, 0, 420},
  };
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.tag));
    EXPECT_EQ(SpeedInterval(600, c.rate, c.tag, c.previous), c.want);
  }
  // Halves round to the even neighbour: 25 * 5 / 10 = 12.5 -> 12.
  EXPECT_EQ(SpeedInterval(125, 1, 0, 0), 113);
}

TEST(PlaySpeedRule, AttackSpeedLowersHitsSpellsAndCoolDowns) {
  TSpeedSettings s;
  s.walk = s.run = 600;
  s.hit = 700;
  s.spell = 680;
  s.hitDec = 25;
  s.spellDec = 10;
  s.attackCD = 1064;
  s.magicCD = 1020;
  s.globalHitDec = 38;
  s.globalHitDec1 = 5;
  s.magicCDLimit = 900;
  // Each point of attack speed takes its step off once, here 4 points: hit 700 - 4 * 25 = 600,
  // spell 680 - 4 * 10 = 640, attack cool-down 1064 - 4 * 38 = 912, magic cool-down 1020 - 4 * 5 =
  // 1000. Walking has no step and keeps its 600.
  const TSpeedSet r = ComputeSpeeds(s, {}, {}, 4, TSpeedSet{});
  EXPECT_EQ(r.walk, 600);
  EXPECT_EQ(r.hit, 600);
  EXPECT_EQ(r.spell, 640);
  EXPECT_EQ(r.attackCD, 1064 - 152);
  EXPECT_EQ(r.magicCD, 1000);
  // At 100 points the plain subtraction would go far below zero (700 - 2500 for the hit), so the
  // floor of 100 shows. The magic cool-down would be 1020 - 500 = 520 and is held at its own limit
  // of 900 instead.
  const TSpeedSet fast = ComputeSpeeds(s, {}, {}, 100, TSpeedSet{});
  EXPECT_EQ(fast.hit, 100);
  EXPECT_EQ(fast.attackCD, 100);
  EXPECT_EQ(fast.magicCD, 900);  // never below the limit
}

// m_boRefConfigToGate is read as a running count of updates, not as a yes or no. The first call
// counts because the player's intervals are set from the configuration there.
TEST_F(PlaySpeedPage, CalcSpeedSendsOnlyWhatChanged) {
  TPlayObject* p = Player();
  p->CalcSpeed(false);
  EXPECT_EQ(p->m_dwWalkIntervalTime, g_DataConfig->dwWalkIntervalTime);
  EXPECT_EQ(p->m_boRefConfigToGate, 1);
  p->CalcSpeed(false);
  EXPECT_EQ(p->m_boRefConfigToGate, 1);  // nothing changed, nothing sent
  p->CalcSpeed(true);
  EXPECT_EQ(p->m_boRefConfigToGate, 2);  // forced: the cool-downs go again
}

// The coded cool-down record is kept per thread for its pair of values: a
// new pair is coded anew, and the same pair again gives the same text.
TEST_F(PlaySpeedPage, TheCoolDownRecordFollowsEachNewPairOfValues) {
  auto map = MakeOpenMap(20, 20, "CD");
  WorkerThread w;  // runs the map: the queue is read on its thread
  map->m_ehr = &w;
  TPlayObject* p = Player();
  p->m_PEnvir = map.get();
  // Builds the expected text directly from the two values, so the queued messages are compared
  // with a record coded apart from the player.
  const auto record = [](std::int32_t attack, std::int32_t magic) {
    TSpeedTime st;
    st.AttackglobalCD = attack;
    st.MagicglobalCD = magic;
    return st.asstring(true);
  };
  // The order matters: the same pair twice in a row, then a change of the attack value alone, then
  // of the magic value alone, then back to the first pair. A kept record that looked at just one
  // of the values, or was not replaced, would show up as stale text in one of these steps.
  const std::pair<std::int32_t, std::int32_t> pairs[] = {{900, 950}, {900, 950}, {800, 950}, {800, 700}, {900, 950}};
  std::vector<std::string> want, got;
  for (const auto& pair : pairs) {
    const std::int32_t attack = pair.first, magic = pair.second;
    // With the limit and both per-point reductions at zero, the cool-downs equal the configured
    // values whatever the player's attack speed, so record() can be given the same numbers.
    g_DataConfig.Modify([&](TGameConfig& c) {
      c.nAttackglobalCD = attack;
      c.nMagicglobalCD = magic;
      c.nMagicCDLimit = 0;
      c.nGlobalHitDecTime = c.nGlobalHitDecTime1 = 0;
    });
    // The call is forced, since the repeated pair changes nothing and would otherwise queue no
    // message to compare.
    w.Sync([p] { p->CalcSpeed(true); });  // on the player's own thread
    want.push_back(record(attack, magic));
  }
  w.Sync([&] {
    TProcessMessage m;
    bool other = false;
    // The queue is emptied in order and messages of other kinds are dropped, so got lines up with
    // want one entry per pair.
    while (p->Msg().GetMessage(m, 1, other))
      if (m.wIdent == RM_NewSPEED) got.push_back(m.sMsg);
  });
  EXPECT_EQ(got, want);
  // The map is local to this test, so the player must let go of it before it is destroyed.
  p->m_PEnvir = nullptr;
}

TEST_F(PlaySpeedPage, APhantomKeepsItsValueUntilItEnds) {
  TPlayObject* p = Player();
  p->SetShowPhantom(50, 10);
  EXPECT_EQ(p->PhantomValue(), 50);
  // While a phantom is in force a new value is ignored, so 50 stays.
  p->SetShowPhantom(70, 10);
  EXPECT_EQ(p->PhantomValue(), 50);
  // A second argument of 0 ends the phantom, and the 70 passed along with it is not taken: the
  // value reads 0.
  p->SetShowPhantom(70, 0);
  EXPECT_EQ(p->PhantomValue(), 0);
}

TEST_F(PlaySpeedPage, SkillCostsAndIcons) {
  TMagic m;
  m.wSpell = 10;
  m.btDefSpell = 2;
  // The middle number of each row is the icon. btLevelUp counts the rows from 1, so 2 picks the
  // second row and its 22, and 0 means no row at all and gives -1.
  m.iLevelUp = {{0, 11, 1}, {0, 22, 2}, {0, 33, 3}};
  TUserMagic um;
  um.MagicInfo = &m;
  um.btLevel = 3;
  EXPECT_EQ(TPlayObject::GetSpellPoint(um), 12);
  EXPECT_EQ(TPlayObject::GetMagicLevelUpIcon(&um), -1);  // no upgrade step
  um.btLevelUp = 2;
  EXPECT_EQ(TPlayObject::GetMagicLevelUpIcon(&um), 22);
  // A step past the last row is clamped to it: 5 with three rows still gives 33.
  um.btLevelUp = 5;
  EXPECT_EQ(TPlayObject::GetMagicLevelUpIcon(&um), 33);
  EXPECT_EQ(TPlayObject::GetMagicLevelUpIcon(nullptr), -1);
}

TEST_F(PlaySpeedPage, NearAPositionMeansStandingInTheSquare) {
  auto field = MakeOpenMap(20, 20, "NEAR");
  TPlayObject* me = Player("Asker");
  TPlayObject* t = Player("Target");
  me->m_PEnvir = field.get();
  t->m_PEnvir = field.get();
  t->m_nCurrX = 10;
  t->m_nCurrY = 10;
  // The search goes by what stands in the map's cells, so the target has to be entered in its
  // cell; setting its coordinates alone is not enough.
  field->AddToMap(10, 10, OS_MOVINGOBJECT, t);
  // The square reaches range cells from x, y on every side, edges included. Around 12, 12 with
  // range 2 it covers 10 to 14 and holds the target at 10, 10; around 13, 10 it starts at column
  // 11 and misses it. Around 19, 19 with range 9 it starts at 10 and runs past the 20 by 20 map,
  // which must not spoil the search.
  struct Case {
    const char* name;
    int x, y, range;
    bool near;
  } const cases[] = {
      {"on the spot", 10, 10, 0, true},   {"corner of the square", 12, 12, 2, true},
      {"one cell outside", 13, 10, 2, false}, {"range 0 next door", 11, 10, 0, false},
      {"square past the map edge", 19, 19, 9, true}, {"around a corner cell", 0, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(me->CretInNearXY(t, c.x, c.y, c.range), c.near);
  }
  EXPECT_FALSE(me->CretInNearXY(me, 10, 10, 2));  // not on any cell
  EXPECT_FALSE(me->CretInNearXY(nullptr, 10, 10, 2));
  // A ghost is not found even though it is still entered in its cell.
  t->m_boGhost = true;
  EXPECT_FALSE(me->CretInNearXY(t, 10, 10, 1));
  t->m_boGhost = false;
  me->m_PEnvir = nullptr;  // a player without a map
  EXPECT_FALSE(me->CretInNearXY(t, 10, 10, 1));
  // The cell holds a pointer to the target and the target one to the map, so both ties are cut
  // before the local map goes.
  field->DeleteFromMap(10, 10, OS_MOVINGOBJECT, t);
  t->m_PEnvir = nullptr;
}

TEST_F(PlaySpeedPage, TradeChecks) {
  TPlayObject* a = Player("A");
  TPlayObject* b = Player("B");
  a->m_nCurrX = 10;
  b->m_nCurrX = 18;
  // Columns 10 and 18 are 8 apart, the farthest that still trades; at 19 the distance is 9 and the
  // answer turns to -8.
  EXPECT_EQ(TPlayObject::CheckTransaction(a, b, true), 0);
  b->m_nCurrX = 19;
  EXPECT_EQ(TPlayObject::CheckTransaction(a, b, true), -8);
  b->m_nCurrX = 12;
  EXPECT_EQ(TPlayObject::CheckTransaction(a, a, true), -7);
  EXPECT_EQ(TPlayObject::CheckTransaction(a, nullptr, true), -1);
  b->m_boDeath = true;
  EXPECT_EQ(TPlayObject::CheckTransaction(a, b, true), -12);
  g_DataConfig.Modify([](TGameConfig& c) { c.boDealFaceToFace = true; });
  EXPECT_EQ(TPlayObject::CheckTransaction(a, b, true), 0);
  g_DataConfig.Modify([](TGameConfig& c) { c.boDealFaceToFace = false; });
  // Death is cleared first, because it has a refusal code of its own, -12, and this case is after
  // the -14 of a partner that does not accept trades.
  b->m_boDeath = false;
  b->m_boCanDealEX = false;
  EXPECT_EQ(TPlayObject::CheckTransaction(a, b, false), -14);
}

TEST_F(PlaySpeedPage, RecommendedEquipmentOnlyGrows) {
  TPlayObject* p = Player();
  TUserItem* a = Give(p, kIronSword);
  TUserItem* b = Give(p, kWoodSword);
  // Entries are make indexes separated by commas. The player owns no item numbered 0_404, so that
  // entry is dropped and the first one is kept.
  p->ClientBetterEquip(a->GetsMakeIndex() + ",0_404");
  EXPECT_EQ(p->FBetterEquip, a->GetsMakeIndex());
  // The first item is named again and is not listed twice; just the second one is added.
  p->ClientBetterEquip(a->GetsMakeIndex() + "," + b->GetsMakeIndex());
  EXPECT_EQ(p->FBetterEquip, a->GetsMakeIndex() + "," + b->GetsMakeIndex());
  std::string many;
  // Twenty-one copies of an index already listed leave the list at two entries.
  for (int i = 0; i < 21; ++i) many += (i ? "," : "") + b->GetsMakeIndex();
  p->ClientBetterEquip(many);
  EXPECT_EQ(p->m_BetterEquipList.size(), 2u);
}

TEST_F(PlaySpeedPage, PotionSlotReports) {
  TPlayObject* p = Player();
  p->ClientUsedUpMed(-1);
  EXPECT_EQ(p->m_UsedUpMed, -1);
  EXPECT_EQ(host.gotos, std::vector<std::string>{"@UsedUpMed"});
  // A report of -3 is ignored: the stored value stays at -1 and the script label does not run a
  // second time.
  p->ClientUsedUpMed(-3);
  EXPECT_EQ(p->m_UsedUpMed, -1);
  EXPECT_EQ(host.gotos.size(), 1u);
}

// Every 3 s the run compares health and mana with their thresholds;
// "@ChgHpMp" runs once each time one falls below, m_HumHpMp naming it.
TEST_F(PlaySpeedPage, LowHealthAndManaRunTheirLabelOncePerFall) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nHumHP = 100;
    c.nHumMp = 50;
  });
  TPlayObject* p = Player();
  // The steps form one history on the same player, so they cannot be reordered: labels is a
  // running total, and each fall counts against the state the earlier checks left. The step at
  // 25000 brings both values back to their thresholds, which is why the one at 28000 counts two
  // new falls, 3 to 5, and ends with 2 for mana.
  struct Step {
    Tick now;
    std::int64_t hp, mp;
    std::size_t labels;  // "@ChgHpMp" runs so far
    std::int32_t which;  // m_HumHpMp after the step
  } steps[] = {
      {10000, 500, 500, 0, 0},
      {11000, 80, 500, 0, 0},   // not yet 3 s since the last check
      {13000, 80, 500, 1, 1},   // health fell below
      {16000, 70, 500, 1, 1},   // still below: not again
      {19000, 150, 40, 2, 2},   // health back up, mana fell below
      {22000, 90, 40, 3, 1},    // health fell again
      {25000, 100, 50, 3, 1},   // at the thresholds is not below
      {28000, 5, 5, 5, 2},      // both at once: health first, then mana
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    p->uAbil->SetHp(s.hp);
    p->uAbil->SetMp(s.mp);
    p->RunHumHpMpCheck(s.now);
    EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@ChgHpMp"), static_cast<std::ptrdiff_t>(s.labels));
    EXPECT_EQ(p->m_HumHpMp, s.which);
  }
  // The last check ran at 28000, and 3000 more makes 31000.
  EXPECT_EQ(p->HumHpMpCheckDue(), 31000u);
  // The player's run does the check.
  p->uAbil->SetHp(500);
  p->uAbil->SetMp(500);
  // Zeroing the tick makes the check due whatever the clock says. This first run sees both values
  // above their thresholds and so clears the low state left by the last step; without it the drop
  // to 5 below would not count as a new fall.
  p->m_dwHumHpMpTick = 0;
  p->Run();
  p->uAbil->SetHp(5);
  p->m_dwHumHpMpTick = 0;
  p->Run();
  EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@ChgHpMp"), 6);
  EXPECT_EQ(p->m_HumHpMp, 1);
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nHumHP = 100;
    c.nHumMp = 100;
  });
}

TEST_F(PlaySpeedPage, FashionFollowsThePage) {
  // The setting is shared by the whole process. It has to be off for fashion to move with the
  // page, and it is switched back on at the end for the tests that follow.
  g_DataConfig.Modify([](TGameConfig& c) { c.boEquipNoChange = false; });
  TPlayObject* p = Player();
  TUserItem* fashion = Wear(p, 20, kFashion66);
  TUserItem* weapon = Wear(p, U_WEAPON, kWoodSword);
  p->ClientChangeEquipPage(1);
  EXPECT_EQ(p->m_SysVal[kSysValShownPage], 1u);
  auto reply = Of(SM_CHANGEEQUIPPAGE);
  // A successful change answers with the new page in Recog and 0 in Param.
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0].head.Recog, 1);
  EXPECT_EQ(reply[0].head.Param, 0);
  // The pages lie one after another in a single array: slot s of page n is at n * kBodySlots + s,
  // so page 0's slot 20 is all[20] and page 1's is all[kBodySlots + 20].
  TBody::TSlotRef* all = p->Bodyt().Getpm_AllUseItems();
  EXPECT_EQ(all[kBodySlots + 20].get(), fashion);
  EXPECT_EQ(all[20].get(), nullptr);
  EXPECT_EQ(all[U_WEAPON].get(), weapon);  // slots below 17 stay on their page
  EXPECT_EQ(all[kBodySlots + U_WEAPON].get(), nullptr);
  p->ClientChangeEquipPage(0);
  EXPECT_EQ(all[20].get(), fashion);
  EXPECT_TRUE(p->m_boRecal);
  g_DataConfig.Modify([](TGameConfig& c) { c.boEquipNoChange = true; });
}

TEST_F(PlaySpeedPage, ClashingFashionGoesToTheBag) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boEquipNoChange = false; });
  TPlayObject* p = Player();
  TUserItem* first = Wear(p, U_FDRESS, kFashion66);
  // Writing the shown page directly, without a page change, lets Wear fill page 2 while page 0's
  // piece stays where it is. That is how both pages come to hold a piece in the same slot.
  p->m_SysVal[kSysValShownPage] = 2;
  TUserItem* onTwo = Wear(p, U_FDRESS, kFashion66);
  const std::string twoMi = onTwo->GetsMakeIndex();
  p->m_SysVal[kSysValShownPage] = 0;
  TBody::TSlotRef* all = p->Bodyt().Getpm_AllUseItems();
  // 0 -> 2: page 2's piece goes to the bag, page 0's follows.
  p->ClientChangeEquipPage(2);
  EXPECT_EQ(all[2 * kBodySlots + U_FDRESS].get(), first);
  EXPECT_EQ(all[U_FDRESS].get(), nullptr);
  ASSERT_EQ(p->Bagt().BagItemList().size(), 1u);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetsMakeIndex(), twoMi);
  // 2 -> 1 with both filled: page 2's piece goes, page 1's stays.
  TUserItem* onOne = Wear(p, U_FDRESS, kFashion66);  // shown page is 2 now
  (void)onOne;
  p->m_SysVal[kSysValShownPage] = 1;
  TUserItem* keep = Wear(p, U_FDRESS, kFashion66);
  p->m_SysVal[kSysValShownPage] = 2;
  // The clash is settled the other way round from the first change: there the piece on the page
  // being opened had to leave, here it is the one on the page being left.
  p->ClientChangeEquipPage(1);
  EXPECT_EQ(all[kBodySlots + U_FDRESS].get(), keep);
  EXPECT_EQ(all[2 * kBodySlots + U_FDRESS].get(), nullptr);
  EXPECT_EQ(p->Bagt().BagItemList().size(), 2u);
  g_DataConfig.Modify([](TGameConfig& c) { c.boEquipNoChange = true; });
}

// A clashing piece the full bag cannot take leaves by mail: a move of the
// record whose side is the piece (a load of a record stored before it
// takes the piece off the page then).
TEST_F(PlaySpeedPage, AClashingPieceTheFullBagCannotTakeLeavesByMailAsItsSide) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boEquipNoChange = false; });
  std::vector<TRecordMove> begun;
  // The handler stands in for the mail move: it notes the record and returns true, so that the
  // test can read what the move carries.
  RegisterMoveKind(kMoveMail, TMoveKind{[&](const std::string&, const TRecordMove& m) {
                                          begun.push_back(m);
                                          return true;
                                        },
                                        {}});
  std::vector<std::unique_ptr<TMailInfo>> stored;
  TMailSender sender{TMailLinks{[](const std::string&) { return false; },
                                [&](std::unique_ptr<TMailInfo> m) { stored.push_back(std::move(m)); },
                                [](const TMailInfo&) { return false; }, [] { return 0; }}};
  SetBagMailSender(&sender);
  // A destructor does the clean-up because a failed ASSERT returns from the test early. The object
  // is declared after begun, stored and sender, so it is destroyed before them, and the registered
  // handler and sender are withdrawn while what they refer to still exists.
  struct TUninstall {
    ~TUninstall() {
      RegisterMoveKind(kMoveMail, TMoveKind{});
      SetBagMailSender(nullptr);
      g_DataConfig.Modify([](TGameConfig& c) { c.boEquipNoChange = true; });
    }
  } uninstall;
  TPlayObject* p = Player();
  TUserItem* first = Wear(p, U_FDRESS, kFashion66);
  p->m_SysVal[kSysValShownPage] = 2;
  // The piece's text is taken while it is still worn, to be compared later with what the move says
  // went out.
  const std::string piece = MoveItemText(*Wear(p, U_FDRESS, kFashion66));
  p->m_SysVal[kSysValShownPage] = 0;
  while (p->IsEnoughBag(1)) Give(p, kWoodSword);
  p->ClientChangeEquipPage(2);
  TBody::TSlotRef* all = p->Bodyt().Getpm_AllUseItems();
  EXPECT_EQ(all[2 * kBodySlots + U_FDRESS].get(), first);
  ASSERT_EQ(begun.size(), 1u);
  TMoveSide side;
  ASSERT_TRUE(MoveSideFrom(begun[0].sSide, side));
  EXPECT_EQ(side.out, std::vector<std::string>{piece});
  EXPECT_TRUE(stored.empty());  // the move writes it
}

TEST_F(PlaySpeedPage, PagesOutOfRangeAndScriptRefusals) {
  TPlayObject* p = Player();
  // Pages 3 and -1 do not exist and page 0 is already shown; none of the three requests gets a
  // reply or changes anything.
  p->ClientChangeEquipPage(3);
  p->ClientChangeEquipPage(-1);
  p->ClientChangeEquipPage(0);
  EXPECT_TRUE(Of(SM_CHANGEEQUIPPAGE).empty());
  EXPECT_EQ(p->m_SysVal[kSysValShownPage], 0u);
  // The script label runs before the page is changed, so a stop flag set in it refuses the change.
  // The reply then carries the page still shown, 0, in Recog and -1 in Param.
  host.onGoto = [](TPlayObject* who, const std::string& l) {
    if (l == "@changeequippage") who->SetStopFlag(true);
  };
  p->ClientChangeEquipPage(1);
  host.onGoto = nullptr;
  auto reply = Of(SM_CHANGEEQUIPPAGE);
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0].head.Recog, 0);
  EXPECT_EQ(reply[0].head.Param, -1);
  EXPECT_EQ(p->m_SysVal[kSysValShownPage], 0u);
  EXPECT_EQ(p->m_sCustParam[0], "2");
  EXPECT_EQ(p->m_sCustParam[1], "1");
}

TEST_F(PlaySpeedPage, ClientIdentsReachTheHandlers) {
  // The rows must be installed before Operate is called, since it is through them that the
  // client's idents find their handlers.
  InstallPlayerUseRows();
  TPlayObject* p = Player();
  TUserItem* it = Give(p, kWoodSword);
  TProcessMessage m;
  m.wIdent = CM_TAKEONITEM_NEW;
  // 0x101 has 1 in its low byte, the weapon slot; the 1 in the next byte must not disturb the
  // choice.
  m.nParam2 = 0x101;  // the slot is the low byte
  m.sMsg = "{\"SMakeIndex\":\"" + it->GetsMakeIndex() + "\"}";
  p->Operate(m);
  EXPECT_NE(p->Bodyt().UseItem(U_WEAPON), nullptr);
  m.wIdent = CM_CHANGEEQUIPPAGE;
  m.nParam1 = 1;
  // The same message object is used again, so the item text of the first request is cleared before
  // the page change goes in, with the page in nParam1.
  m.sMsg.clear();
  p->Operate(m);
  EXPECT_EQ(p->m_SysVal[kSysValShownPage], 1u);
}

}  // namespace
}  // namespace quarn::test
