// The reagents a spell takes from a real player's worn slots 6 and 9 and
// bag (the spell engine's checks over the player's side), and the special
// rings' revival and cool-down message for a real player.
#include <gtest/gtest.h>

#include <optional>

#include "PlayUseKit.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/AddAbility.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpRingMagic.h"
#include "magic/spell/SpellCoolDowns.h"
#include "magic/spell/SpellPlayerSide.h"
#include "player/move/PlaySpellHooks.h"

namespace quarn::test {
namespace {

// Drives the spell engine's reagent checks and the special rings against real player objects, then
// reads back what each call answered and what it left behind. The fixture defines the items and
// installs the player side through which the engine reaches a caster's slots and bag. The reagent
// tests run mostly as tables, with a fresh player per row, so no durability or alternation state
// carries over. The ring tests build on the same fixture and add a dead, ringed player and a
// controlled clock. The player side, the cross-server flag, the amulet mode and the ring hook are
// process-wide, so each has to be put back after use.
enum : std::int32_t {
  kGreen = 2001, kRed = 2002, kAmulet5 = 2005, kSoul6 = 2006, kAmulet7 = 2007, kStone14 = 2014, kStone15 = 2015,
  kStone30 = 2030, kStone31 = 2031, kNotReagent = 2099, kReliveRing = 2118,
};

class SpellReagentTest : public PlayUseFixture {
 protected:
  void SetUp() override {
    PlayUseFixture::SetUp();
    // Each reagent's index is 2000 plus its Shape, so a failing row can be read directly: 2007 is
    // the amulet of shape 7.
    for (auto [idx, shape] : {std::pair{kGreen, 1}, {kRed, 2}, {kAmulet5, 5}, {kSoul6, 6}, {kAmulet7, 7},
                              {kStone14, 14}, {kStone15, 15}, {kStone30, 30}, {kStone31, 31}})
      Def(idx, "reagent" + std::to_string(idx), 25).Shape = static_cast<std::uint16_t>(shape);
    // Shares Shape 5 with kAmulet5 and differs in the kind passed to Def (26, not 25), so a
    // refusal shows that shape alone does not make a reagent.
    Def(kNotReagent, "bracelet", 26).Shape = 5;
    // The resurrection ring: worn, 60 s cool-down, half the HP, all the MP.
    TItem& ring = Def(kReliveRing, "relive ring", 22);
    for (auto [id, v] : {std::pair{118, 1}, {119, 60}, {120, 50}, {121, 100}}) ring.ValueList.push_back({id, 3, v, ""});
    SetSpellPlayerSide(&PlayerSpellSide());
  }
  void TearDown() override {
    SetSpellPlayerSide(nullptr);
    // CrossServerBagRefusesAndNothingIsSpent ends with the flag still set; without this store the
    // next test would run as a cross server and its bag checks would be refused.
    g_boKuafuServer.store(false);
    PlayUseFixture::TearDown();
  }
  // Changes the process-wide configuration, which this class's TearDown does not reset. A test
  // that picks another mode therefore ends with Mode(0).
  static void Mode(std::int32_t m) {
    g_DataConfig.Modify([m](TGameConfig& c) { c.nUseAmuletType = m; });
  }
  // For rows that need an exact remainder, such as 149 or 1; a plain Wear gives these reagents
  // 1000, which is ten uses of 100.
  TUserItem* WearDura(TPlayObject* p, int slot, std::int32_t idx, std::int32_t dura) {
    TUserItem* u = Wear(p, slot, idx);
    u->SetDura(dura);
    return u;
  }
  // The durability of a worn slot, or -1 when it is empty.
  static std::int32_t SlotDura(TPlayObject* p, int slot) {
    // The -1 keeps a used-up item apart from one still worn at durability 0; the magic stone rows
    // rely on that difference.
    const TUserItem* u = p->Bodyt().UseItem(slot);
    return u ? u->GetDura() : -1;
  }
  // Looks the item up by its make index on each call instead of holding a pointer, because a check
  // may remove the item from the bag.
  static std::int32_t BagDura(TPlayObject* p, const std::string& mk) {
    const TUserItem* u = p->Bagt().GetItems(mk);
    return u ? u->GetDura() : -1;
  }
  TMagicManager mm;
};

// One CheckAmulet case: the setting, the request, what the caster carries,
// and what the check answers and leaves.
struct AmuletCase {
  const char* name;
  // A use costs 100 durability, so nCount 2 takes 1000 down to 800. With nCount 11 the cost
  // exceeds a full item: a worn one is used up and accepted, a bag one is refused and left at
  // 1000.
  std::int32_t mode, nType, nSpType, nCount;
  std::int32_t worn6, worn9;          // definition or 0
  // Needs as many entries as bagDura, since the final loop indexes both by the same position.
  std::vector<std::int32_t> bag;      // definitions, each with 1000 durability
  bool hero;
  // choice 1 alternates the powders, 2 takes shape 2 and 3 takes shape 1. choiceEx replaces it
  // only for request type 3: with choice 2 and choiceEx 3, type 3 spends green while type 2 still
  // spends red.
  std::int32_t choice, choiceEx, duShape;
  bool result;
  // idx is the worn slot that paid, 6 or 9. It is 0 when the bag paid, when nothing was charged
  // and when the check refused.
  std::int32_t idx, shape;            // Idx and iDuShape after
  std::int32_t dura6, dura9;          // -1: empty
  std::vector<std::int32_t> bagDura;  // per bag item, -1: gone
  std::int32_t duShapeAfter;
};

// Rows with the same request under different modes belong together: mode 0 takes from the worn
// slots only, mode 1 tries them first and then the bag, and mode 2 accepts ordinary requests
// without spending. Request 4 is the exception, as mode 2 treats it like mode 0 and refuses an
// amulet that is only in the bag.
TEST_F(SpellReagentTest, CheckAmuletOverModeRequestAndSlot) {
  const AmuletCase cases[] = {
      // The soul amulet in 6 is passed over by an ordinary request and taken by the revival's.
      {"mode0 ordinary", 0, 1, 0, 1, kSoul6, kAmulet5, {}, false, 1, 0, 0, true, 9, 5, 1000, 900, {}, 0},
      {"mode0 revival", 0, 1, 6, 1, kSoul6, kAmulet5, {}, false, 1, 0, 0, true, 6, 6, 900, 1000, {}, 0},
      {"mode0 element", 0, 1, 7, 2, kAmulet5, kAmulet7, {}, false, 1, 0, 0, true, 9, 7, 1000, 800, {}, 0},
      // A stack with fewer uses left than asked for is used up.
      {"mode0 short stack used up", 0, 1, 0, 11, 0, kAmulet5, {}, false, 1, 0, 0, true, 9, 5, -1, -1, {}, 0},
      {"mode0 no bag", 0, 1, 0, 1, 0, 0, {kAmulet5}, false, 1, 0, 0, false, 0, 0, -1, -1, {1000}, 0},
      {"mode0 not a reagent", 0, 1, 0, 1, kNotReagent, 0, {}, false, 1, 0, 0, false, 0, 0, 1000, -1, {}, 0},
      {"mode1 bag amulet", 1, 1, 0, 1, 0, 0, {kAmulet5}, false, 1, 0, 0, true, 0, 5, -1, -1, {900}, 0},
      {"mode1 worn first", 1, 1, 0, 1, 0, kAmulet5, {kAmulet5}, false, 1, 0, 0, true, 9, 5, -1, 900, {1000}, 0},
      {"mode1 bag short", 1, 1, 0, 11, 0, 0, {kAmulet5}, false, 1, 0, 0, false, 0, 0, -1, -1, {1000}, 0},
      {"mode2 amulet free", 2, 1, 0, 1, 0, kAmulet7, {}, false, 1, 0, 0, true, 0, 7, -1, 1000, {}, 0},
      {"mode2 nothing worn", 2, 1, 0, 1, 0, 0, {}, false, 1, 0, 0, true, 0, 0, -1, -1, {}, 0},
      {"mode0 powder in 9", 0, 2, 0, 1, kAmulet5, kGreen, {}, false, 1, 0, 0, true, 9, 1, 1000, 900, {}, 0},
      {"mode0 powder used up", 0, 2, 0, 10, kRed, 0, {}, false, 1, 0, 0, true, 6, 2, -1, -1, {}, 0},
      {"mode1 alternate", 1, 2, 0, 1, 0, 0, {kGreen, kRed}, false, 1, 0, 1, true, 0, 2, -1, -1, {1000, 900}, 2},
      {"mode1 always 2", 1, 2, 0, 1, 0, 0, {kGreen, kRed}, false, 2, 0, 0, true, 0, 2, -1, -1, {1000, 900}, 2},
      {"mode1 always 1", 1, 2, 0, 1, 0, 0, {kGreen, kRed}, false, 3, 0, 0, true, 0, 1, -1, -1, {900, 1000}, 1},
      {"mode1 missing kind", 1, 2, 0, 1, 0, 0, {kGreen}, false, 2, 0, 0, false, 0, 0, -1, -1, {1000}, 0},
      {"mode1 override", 1, 3, 0, 1, 0, 0, {kGreen, kRed}, false, 2, 3, 0, true, 0, 1, -1, -1, {900, 1000}, 1},
      {"mode1 override ignored", 1, 2, 0, 1, 0, 0, {kGreen, kRed}, false, 2, 3, 0, true, 0, 2, -1, -1, {1000, 900}, 2},
      // The hero takes the kind it searched and then switches back.
      {"mode1 hero", 1, 2, 0, 1, 0, 0, {kGreen, kRed}, true, 1, 0, 1, true, 0, 1, -1, -1, {1000, 900}, 1},
      {"mode1 hero no kind", 1, 2, 0, 1, 0, 0, {kGreen}, true, 1, 0, 1, false, 0, 1, -1, -1, {1000}, 1},
      {"mode2 powder free", 2, 2, 0, 1, 0, 0, {kGreen}, false, 2, 0, 0, true, 0, 2, -1, -1, {1000}, 2},
      {"special mode2 as 0", 2, 4, 0, 1, 0, 0, {kAmulet5}, false, 1, 0, 0, false, 0, 0, -1, -1, {1000}, 0},
      {"special mode1 bag", 1, 4, 0, 1, 0, 0, {kAmulet5}, false, 1, 0, 0, true, 0, 5, -1, -1, {900}, 0},
      {"unknown request", 0, 9, 0, 1, kAmulet5, 0, {}, false, 1, 0, 0, false, 0, 0, 1000, -1, {}, 0},
  };
  int n = 0;
  for (const AmuletCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mode(c.mode);
    TPlayObject* p = Player("Amu" + std::to_string(n++));
    if (c.hero) p->m_nType = CRET_HERO;
    p->m_ClientUseYaofen = c.choice;
    p->m_ClientUseYaofenEx = c.choiceEx;
    // The powder kind used last, which alternation flips before searching. Starting from 1, the
    // player row moves to 2, spends the red powder and stays at 2. The hero row also spends red,
    // but ends with both the reported shape and this field back at 1.
    p->m_DuShape = c.duShape;
    if (c.worn6) Wear(p, U_ARMRINGL, c.worn6);
    if (c.worn9) Wear(p, U_BUJUK, c.worn9);
    std::vector<std::string> mks;
    for (std::int32_t idx : c.bag) mks.push_back(Give(p, idx)->MakeIndexEx());
    // No row expects -7, so the comparison below proves that the check writes idx even when it
    // refuses.
    std::int32_t idx = -7;
    std::uint8_t shape = 0;
    EXPECT_EQ(mm.CheckAmulet(p, c.nCount, c.nType, idx, shape, nullptr, c.nSpType), c.result);
    EXPECT_EQ(idx, c.idx);
    EXPECT_EQ(shape, c.shape);
    EXPECT_EQ(SlotDura(p, U_ARMRINGL), c.dura6);
    EXPECT_EQ(SlotDura(p, U_BUJUK), c.dura9);
    for (std::size_t i = 0; i < mks.size(); ++i) EXPECT_EQ(BagDura(p, mks[i]), c.bagDura[i]) << "bag item " << i;
    EXPECT_EQ(p->m_DuShape, c.duShapeAfter);
  }
  Mode(0);
}

TEST_F(SpellReagentTest, CrossServerBagRefusesAndNothingIsSpent) {
  // Mode 1 is the one that draws on the bag. In mode 0 the refusals below would happen anyway and
  // prove nothing about the cross server.
  Mode(1);
  TPlayObject* p = Player("Kuafu1");
  const std::string amulet = Give(p, kAmulet5)->MakeIndexEx();
  const std::string red = Give(p, kRed)->MakeIndexEx();
  g_boKuafuServer.store(true);
  std::int32_t idx = 0;
  std::uint8_t shape = 0;
  EXPECT_FALSE(mm.CheckAmulet(p, 1, 1, idx, shape, nullptr, 0));
  // Asks for the red powder, which the bag does hold, so the refusal comes from the cross-server
  // flag and not from a missing kind.
  p->m_ClientUseYaofen = 2;
  EXPECT_FALSE(mm.CheckAmulet(p, 1, 2, idx, shape, nullptr, 0));
  EXPECT_FALSE(mm.CheckDeathEyePowder(p, 2, 1));
  EXPECT_FALSE(mm.CheckSplitAmulet(p, 2, 1));
  g_boKuafuServer.store(false);
  EXPECT_EQ(BagDura(p, amulet), 1000);
  EXPECT_EQ(BagDura(p, red), 1000);
  // Worn reagents are no bag contents: the cross server spends them.
  Wear(p, U_BUJUK, kAmulet5);
  g_boKuafuServer.store(true);
  // Tag 1 looks at the worn slots, whereas the tag 2 calls above looked in the bag.
  EXPECT_TRUE(mm.CheckSplitAmulet(p, 1, 1));
  EXPECT_EQ(SlotDura(p, U_BUJUK), 900);
  Mode(0);
}

TEST_F(SpellReagentTest, SpecialSkillReagents) {
  struct Case {
    const char* name;
    int check;  // 0 death eye, 1 split amulet
    // tag chooses the source: 0 needs no reagent and passes, 1 searches the worn slots, 2 the bag,
    // and 3 is refused. dura6 matters only when worn6 is set; an item in slot 9 starts at 1000.
    std::int32_t tag, count, worn6, dura6, worn9;
    std::vector<std::int32_t> bag;
    bool result;
    std::int32_t dura6After, dura9After;
    std::vector<std::int32_t> bagAfter;
  };
  // Uses are durability over 100, rounded: 150 gives 1.5 and counts as two, so a request for two
  // passes and uses the item up, while 149 counts as one and stays untouched. In the bag green is
  // preferred to red whatever order they were given in.
  const Case cases[] = {
      {"no reagent needed", 0, 0, 1, 0, 0, 0, {}, true, -1, -1, {}},
      {"both slots: 6 only", 0, 1, 1, kGreen, 1000, kRed, {}, true, 900, 1000, {}},
      {"150 is two uses", 0, 1, 2, kRed, 150, 0, {}, true, -1, -1, {}},
      {"149 is one use", 0, 1, 2, kRed, 149, 0, {}, false, 149, -1, {}},
      {"amulet is no powder", 0, 1, 1, kAmulet5, 1000, 0, {}, false, 1000, -1, {}},
      {"bag: red only", 0, 2, 1, 0, 0, 0, {kRed}, true, -1, -1, {900}},
      {"bag: green first", 0, 2, 1, 0, 0, 0, {kRed, kGreen}, true, -1, -1, {1000, 900}},
      {"worn only in bag", 0, 2, 1, kGreen, 1000, 0, {}, false, 1000, -1, {}},
      {"unknown mode", 0, 3, 1, kGreen, 1000, 0, {kGreen}, false, 1000, -1, {1000}},
      {"amulet worn in 9", 1, 1, 1, kRed, 1000, kAmulet5, {}, true, 1000, 900, {}},
      {"element amulet no", 1, 1, 1, kAmulet7, 1000, 0, {}, false, 1000, -1, {}},
      {"amulet in bag", 1, 2, 3, 0, 0, 0, {kAmulet7, kAmulet5}, true, -1, -1, {1000, 700}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPlayObject* p = Player("Spec" + std::to_string(n++));
    if (c.worn6) WearDura(p, U_ARMRINGL, c.worn6, c.dura6);
    if (c.worn9) Wear(p, U_BUJUK, c.worn9);
    std::vector<std::string> mks;
    for (std::int32_t idx : c.bag) mks.push_back(Give(p, idx)->MakeIndexEx());
    const bool r = c.check == 0 ? mm.CheckDeathEyePowder(p, c.tag, c.count) : mm.CheckSplitAmulet(p, c.tag, c.count);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(SlotDura(p, U_ARMRINGL), c.dura6After);
    EXPECT_EQ(SlotDura(p, U_BUJUK), c.dura9After);
    for (std::size_t i = 0; i < mks.size(); ++i) EXPECT_EQ(BagDura(p, mks[i]), c.bagAfter[i]) << "bag item " << i;
  }
}

TEST_F(SpellReagentTest, MagicStones) {
  // Shapes 15 and 30 are accepted while their neighbours 14 and 31 are refused, which pins both
  // ends. One use costs 100, yet a single point of durability is enough to pass, and the stone is
  // then gone.
  struct Case {
    const char* name;
    std::int32_t worn6, dura6, worn9;
    bool result;
    std::uint8_t type;
    std::int32_t dura6After, dura9After;
  };
  const Case cases[] = {
      {"durability 1 passes and is used up", kStone15, 1, 0, true, 15, -1, -1},
      {"14 and 31 are no stones", kStone14, 1000, kStone31, false, 99, 1000, 1000},
      {"slot 9", 0, 0, kStone30, true, 30, -1, 900},
      {"durability 0 is none", kStone15, 0, 0, false, 99, 0, -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPlayObject* p = Player("Stone" + std::to_string(n++));
    if (c.worn6) WearDura(p, U_ARMRINGL, c.worn6, c.dura6);
    if (c.worn9) Wear(p, U_BUJUK, c.worn9);
    // A value that is no stone shape here: rows that expect 99 prove that a refused check leaves
    // the caller's type alone.
    std::uint8_t type = 99;
    EXPECT_EQ(mm.CheckMagicStone(p, type), c.result);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(SlotDura(p, U_ARMRINGL), c.dura6After);
    EXPECT_EQ(SlotDura(p, U_BUJUK), c.dura9After);
  }
}

TEST_F(SpellReagentTest, LearnedSkillsAndPowderFieldsReachTheSpellSide) {
  TPlayObject* p = Player("Side1");
  ISpellPlayerSide& side = PlayerSpellSide();
  TUserMagic um;
  EXPECT_FALSE(side.FindUserMagic(p, 6, um));
  EXPECT_EQ(side.ClientUseYaofen(p), 1);  // alternate until the client chooses
  side.SetDuShape(p, 2);
  EXPECT_EQ(p->m_DuShape, 2);
  TReagentItem it;
  // Slots 151 and -1 and a null player must all be answered with false, so callers may pass them
  // without checking first.
  EXPECT_FALSE(side.WornItem(p, 151, it));
  EXPECT_FALSE(side.WornItem(p, -1, it));
  EXPECT_FALSE(side.WornItem(nullptr, 6, it));
}

// ---- the resurrection ring on a real player ---------------------------------------

class SpellRingPlayerTest : public SpellReagentTest {
 protected:
  // A dead player wearing the resurrection ring (its attributes through a recalculation).
  TPlayObject* Ringed(const std::string& name) {
    TPlayObject* p = Player(name);
    TUserItem* ring = Wear(p, U_RINGR, kReliveRing);
    ring->DuraMax = 5000;
    ring->SetDura(5000);
    // Must follow the Wear: the recalculation carries the ring's attributes into the player's
    // abilities, where the revival test reads a cool-down of 60.
    p->RecalcAbilitys();
    p->m_boDeath = true;
    p->Abil().SetHp(0);
    return p;
  }
  // SRCD carries the moment the cool-down ends, in Unix seconds, not the seconds left. The body is
  // compared as exact text, so field order and spacing count.
  static std::string Body(std::int32_t id, std::int64_t end) {
    return R"({"Rings":[{"SRId":)" + std::to_string(id) + R"(,"SRCD":)" + std::to_string(end) + "}]}";
  }
};

TEST_F(SpellRingPlayerTest, RevivalSendsTheCoolDownAndWearsTheRing) {
  TPlayObject* p = Ringed("Ring1");
  ASSERT_EQ(p->Abil().m_nResuCD, 60);
  const std::int64_t maxHp = p->Abil().GetMaxHP(), maxMp = p->Abil().GetMaxMP();
  g_SpRingMagic.UpgradeSpecialRing(p, kRingResurrection);  // a record with tick 0: ready
  // Drops what the setup has sent, so that the single SM_SPRINGCD counted below can only come from
  // the revival.
  gate.Clear();
  ASSERT_TRUE(g_SpRingMagic.RingMagicRelive(p));
  EXPECT_FALSE(p->m_boDeath);
  EXPECT_EQ(p->Abil().GetHP(), RoundHalfEven(maxHp * 0.5));
  EXPECT_EQ(p->Abil().GetMP(), maxMp);
  EXPECT_EQ(p->Bodyt().UseItem(U_RINGR)->GetDura(), 4000);  // 1000 points of wear
  const auto cd = Of(SM_SPRINGCD);
  ASSERT_EQ(cd.size(), 1u);
  EXPECT_EQ(cd[0].head.Recog, 0);
  EXPECT_EQ(cd[0].body, Body(118, 1'700'000'000LL + 60));
  const auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "由于复活特戒的效果，复活了"), lines.end());
  // A second death within the cool-down stays dead.
  clock.Advance(1'500);
  // The revival cleared the flag, so the second death has to be set by hand before the ring is
  // asked again.
  p->m_boDeath = true;
  EXPECT_EQ(g_SpRingMagic.GetRingCD(p, kRingResurrection), 58);  // 58.5 s, halves to even
  EXPECT_FALSE(g_SpRingMagic.RingMagicRelive(p));
  EXPECT_TRUE(p->m_boDeath);
  // Together with the 1.5 s already passed this makes exactly 60 s, the first moment the cool-down
  // reads 0.
  clock.Advance(58'500);
  EXPECT_EQ(g_SpRingMagic.GetRingCD(p, kRingResurrection), 0);
  gate.Clear();
  g_SpRingMagic.SendReliveResisTime(p, 12);
  const auto resist = Of(SM_SPRINGCD);
  ASSERT_EQ(resist.size(), 1u);
  // The resistance time goes out under id 119 rather than 118, and its end counts from the
  // advanced clock: 60 s after the start plus the 12 s passed in.
  EXPECT_EQ(resist[0].body, Body(119, 1'700'000'060LL + 12));
}

TEST_F(SpellRingPlayerTest, TheRecalculationGivesEachWornRingFlagARecord) {
  // The recalculation calls this hook for a worn ring's flag; it is the only link here between
  // wearing the ring and getting a record.
  SetPlayerSpecialRing([](TBaseObject* p, std::int32_t id) { g_SpRingMagic.UpgradeSpecialRing(p, id); });
  TPlayObject* p = Player("Ring3");
  p->RecalcAbilitys();
  EXPECT_TRUE(SpellCoolDowns().GetRingCD(p->m_sUserID).empty());  // no ring worn, no record
  Wear(p, U_RINGR, kReliveRing);
  p->RecalcAbilitys();
  // Removed before the ASSERT below, which leaves the test at once on failure and would otherwise
  // leave the hook installed for later tests.
  SetPlayerSpecialRing(nullptr);
  // The flag's value (1) names the record, made unused (tick 0).
  const auto list = SpellCoolDowns().GetRingCD(p->m_sUserID);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].RingID, 1);
  EXPECT_EQ(list[0].LastTick, 0u);
}

TEST_F(SpellRingPlayerTest, AUseWearsTheFirstWornResurrectionRing) {
  TPlayObject* p = Player("Ring2");
  // Puts an item that is no resurrection ring in the other ring slot. It must keep its 1000, which
  // shows that the wear goes by the item's attributes and not to whichever ring slot is filled.
  Wear(p, U_RINGL, kAmulet5);
  TUserItem* ring = Wear(p, U_RINGR, kReliveRing);
  ring->DuraMax = 3000;
  ring->SetDura(3000);
  g_SpRingMagic.AfterUseRing(p, kRingResurrection);
  EXPECT_EQ(ring->GetDura(), 2000);
  EXPECT_EQ(SlotDura(p, U_RINGL), 1000);
  // Other rings record their use but wear nothing.
  g_SpRingMagic.AfterUseRing(p, 126);
  EXPECT_EQ(ring->GetDura(), 2000);
}

}  // namespace
}  // namespace quarn::test
