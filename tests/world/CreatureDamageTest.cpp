// The damage of one hit: hit kinds and their order, armour, element and
// class tables, rebound and absorption, the block; how a hit lands: own
// absorption, the mana shield, caps, healing, the death-saving ring and the
// lethal-blow protection; the script hooks and their label tables.
#include "DamageTestKit.h"
#include "foundation/globals/Formula.h"
#include "foundation/wire/idents/GameCodes.h"

namespace quarn::test {
namespace {

// One row of the hit-kind table. The rates death, heart and bj are parts of 10000, so 10000 makes
// a roll certain and 0 rules it out, which keeps the results free of chance. The field kind is the
// code the call must report, and it names the last kind applied: 1 for a critical, 2 for heart, 3
// for death.
struct HitKindCase {
  const char* name;
  bool spell;
  std::int32_t death, heart, bj;
  const char* noBJ;
  std::int32_t skill;
  bool unBaoJi;
  std::int32_t bjPower;
  std::int64_t damage, kind;
};

// Base damage is 100 throughout. Death gives 305, heart multiplies by 15000/10000, and a critical
// uses the configured percentage. On a plain hit, heart combines with the others: 100 becomes 150
// and then 300 with a 200 % critical, while 305 becomes 457.5, expected as 458. On a spell the
// first kind that applies shuts out the rest, so heart with a critical stays at 150.
TEST_F(DamageTest, HitKindsInTheirOrderForHitsAndSpells) {
  const HitKindCase cases[] = {
      {"death", false, 10000, 0, 0, "", 0, false, 200, 305, 3},
      {"death blocks a critical", false, 10000, 0, 10000, "", 0, false, 200, 305, 3},
      {"heart then critical", false, 0, 10000, 10000, "", 0, false, 200, 300, 1},
      {"death then heart", false, 10000, 10000, 0, "", 0, false, 200, 458, 2},
      {"spell: death blocks a critical", true, 10000, 0, 10000, "", 0, false, 200, 305, 3},
      {"spell: heart blocks a critical", true, 0, 10000, 10000, "", 0, false, 200, 150, 2},
      {"spell: death blocks the heart", true, 10000, 10000, 0, "", 0, false, 200, 305, 3},
      {"plain hit listed as 0", false, 0, 0, 10000, "0", 0, false, 200, 100, 0},
      {"listed skill", false, 0, 0, 10000, "5#7", 7, false, 200, 100, 0},
      {"unlisted skill", false, 0, 0, 10000, "5#70", 7, false, 200, 200, 1},
      {"immune to critical power", false, 0, 0, 10000, "", 0, true, 200, 100, 1},
      {"low critical power never lowers", false, 0, 0, 10000, "", 0, false, 50, 100, 1},
  };
  for (const HitKindCase& c : cases) {
    ScopedConfig cfg([&](TGameConfig& g) {
      // The list is separated by # and matched by whole numbers: "5#70" must not catch skill 7. A
      // plain hit counts as skill 0, so "0" switches off its criticals.
      g.sNoBJSkillID = c.noBJ;
      // Both powers are set alike so that a row works whether it goes through the hit or the spell
      // call.
      g.nPhyBjPower = c.bjPower;
      g.nMagBjPower = c.bjPower;
    });
    Fighter* a = Make("att");
    Fighter* d = Make("def");
    a->Abil().m_nDeathHitPercent = c.death;
    a->Abil().m_nDeathHitValue = 5;
    a->Abil().m_190HuixinRate = c.heart;
    a->Abil().m_191HuixinMod = 15000;
    a->Abil().m_nBjPowerRate = c.bj;
    // Immunity removes only the extra damage. The hit still reports kind 1 and sets the attack
    // flag.
    d->m_boUnBaoJi = c.unBaoJi;
    // Starting at -1 shows that the call writes both outputs itself, even when nothing special
    // happens.
    std::int64_t kind = -1, blocked = -1;
    const std::int64_t dmg = c.spell ? d->GetMagStruckDamage(a, 100, kind, blocked, c.skill, 0, 0)
                                     : d->GetHitStruckDamage(a, 100, kind, blocked, c.skill);
    EXPECT_EQ(dmg, c.damage) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(blocked, 0) << c.name;
    // Attacker and defender must carry the same flag: 0 for a plain hit, 1 for any special kind. A
    // block uses 2, as the block test shows.
    EXPECT_EQ(d->m_nAttackFlag, c.kind == 0 ? 0 : 1) << c.name;
    EXPECT_EQ(a->m_nAttackFlag, d->m_nAttackFlag) << c.name;
  }
}

// The label receives the damage already doubled by the critical, 200, and whatever the script
// leaves in the attacker's m_nNpcdamage replaces it, here 1234.
TEST_F(DamageTest, CriticalOfAPlayerRunsItsTriggerWithTheDamageInAndOut) {
  HookPlayer pp;
  Fighter* a = Make("att", CRET_PLAYER, &pp);
  Fighter* d = Make("def");
  a->Abil().m_nBjPowerRate = 10000;
  pp.script = [&](const std::string& l) {
    if (l == "@CritTrigger") a->m_nNpcdamage = 1234;
  };
  std::int64_t kind = 0, blocked = 0;
  EXPECT_EQ(d->GetHitStruckDamage(a, 100, kind, blocked, 0), 1234);
  EXPECT_TRUE(pp.Has("@CritTrigger|def|200|0"));
}

// Armour is subtracted from 100. Equal bounds fix the roll at 30 and leave 70. Bounds in reverse
// order, 50 and 20, must yield the first one, so 50 remains. Full ignore or the defender's
// no-armour mark leaves the hit at 100.
TEST_F(DamageTest, ArmourRollIgnoreAndPierce) {
  struct Case {
    std::int64_t ac1, ac2;
    std::int32_t ignore;
    bool noAC;
    std::int64_t want;
  } cases[] = {{30, 30, 0, false, 70}, {50, 20, 0, false, 50}, {30, 30, 10000, false, 100}, {30, 30, 0, true, 100}};
  for (const Case& c : cases) {
    Fighter* a = Make("att");
    Fighter* d = Make("def");
    d->Abil().SetAc1(c.ac1);
    d->Abil().SetAc2(c.ac2);
    a->Abil().m_nIgnoreDef = c.ignore;
    d->m_boNoAC = c.noAC;
    std::int64_t kind = 0, blocked = 0;
    EXPECT_EQ(d->GetHitStruckDamage(a, 100, kind, blocked, 0), c.want) << c.ac1 << "/" << c.ac2;
  }
  // The piercing skill clears the defender's no-armour mark after the hit.
  Fighter* a = Make("att");
  Fighter* d = Make("def");
  d->m_boNoAC = true;
  d->m_boBreakShield = true;
  std::int64_t kind = 0, blocked = 0;
  d->GetHitStruckDamage(a, 100, kind, blocked, 12);
  EXPECT_FALSE(d->m_boNoAC);
  EXPECT_FALSE(d->m_boBreakShield);
}

TEST_F(DamageTest, ElementDefenceTakesThePlayerTableOrTheMonsterTable) {
  auto mac = std::make_shared<TCustMacConfig>();
  // Row 0 serves player defenders and row 1 monsters. The middle entry belongs to level 0, and the
  // sign of the level decides the direction: level 2 reads 30 and gives 70, level -1 reads 15 and
  // gives 115. Both rows are symmetric, so these cases do not tell which half a negative level
  // reads.
  mac->arr[0] = {0, 0, 80, 60, 45, 30, 15, 0, 15, 30, 45, 60, 80, 0, 0};
  mac->arr[1] = {0, 0, 20, 20, 20, 20, 20, 0, 20, 20, 20, 20, 20, 0, 0};
  SetCustMacConfig(mac);
  HookPlayer pp;
  struct Case {
    bool playerDefender;
    std::int64_t level, want;
  } cases[] = {{true, 2, 70}, {true, -1, 115}, {true, 0, 100}, {false, 2, 80}, {false, -3, 120}};
  for (const Case& c : cases) {
    Fighter* a = Make("mon");
    // The attacker's element type counts from 1 while the defence array counts from 0, so type 1
    // meets m_MacDefAbil[0].
    a->m_nMcType = 1;
    Fighter* d = c.playerDefender ? Make("hum", CRET_PLAYER, &pp) : Make("def");
    d->Abil().m_MacDefAbil[0] = c.level;
    std::int64_t kind = 0, blocked = 0;
    EXPECT_EQ(d->GetHitStruckDamage(a, 100, kind, blocked, 0), c.want) << c.playerDefender << " " << c.level;
  }
  // Takes the shared table away again. A failed EXPECT does not leave the test early, so this line
  // is still reached.
  SetCustMacConfig(nullptr);
}

// The class table and the class rate multiply: 100 at 50 % is 50, and 10 % more makes 55, not 60.
// A job outside the known classes drops both, although the rate is still set on the attacker.
TEST_F(DamageTest, ClassAgainstClassAndClassRates) {
  ScopedConfig cfg([](TGameConfig& g) { g.nWartoWiz = 50; });
  HookPlayer pa, pd;
  Fighter* a = Make("war", CRET_PLAYER, &pa);
  Fighter* d = Make("wiz", CRET_PLAYER, &pd);
  a->m_btJob = 0;
  d->m_btJob = 1;
  std::int64_t kind = 0, blocked = 0;
  EXPECT_EQ(d->GetHitStruckDamage(a, 100, kind, blocked, 0), 50);
  a->Abil().m_nMIncDmgRate = 1000;  // +10 % against a wizard
  EXPECT_EQ(d->GetHitStruckDamage(a, 100, kind, blocked, 0), 55);
  a->m_btJob = 7;  // no class: no table entry, no rate
  EXPECT_EQ(d->GetHitStruckDamage(a, 100, kind, blocked, 0), 100);
}

TEST_F(DamageTest, ReboundIsAbsorbedThenTakenByTheAttacker) {
  Fighter* a = Make("att");
  Fighter* d = Make("def");
  // Half of the 100 comes back as 50, and the attacker's own absorption halves that to 25, leaving
  // 75 HP. The defender becomes the attacker's last hiter, as if it had struck the blow.
  d->Abil().m_nReboundHurt = 5000;
  a->Abil().m_nAbosrbDamage = 5000;
  std::int64_t kind = 0, blocked = 0;
  EXPECT_EQ(d->GetHitStruckDamage(a, 100, kind, blocked, 0), 100);  // the hit itself is unchanged
  EXPECT_EQ(a->Abil().GetHP(), 75);
  EXPECT_EQ(a->m_LastHiter, d);
  // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
  ASSERT_FALSE(d->hp.empty());
  EXPECT_EQ(d->hp.back(), std::make_tuple(26, std::int64_t{25}));

  // A player defender's script decides the hurt (here its Lua value).
  HookPlayer pd;
  pd.lua = true;
  pd.luaValue = 7;
  Fighter* a2 = Make("att2");
  Fighter* d2 = Make("def2", CRET_PLAYER, &pd);
  d2->Abil().m_nReboundHurt = 5000;
  d2->GetHitStruckDamage(a2, 100, kind, blocked, 0);
  // The script sees the full 50, as this attacker absorbs nothing, and its value 7 is what is
  // taken: 100 - 7 = 93.
  EXPECT_TRUE(pd.Has("@ReboundHurt|att2|50|0"));
  EXPECT_EQ(a2->Abil().GetHP(), 93);
}

// The block is certain and takes half. At 1 damage it takes nothing, but the hit still counts as
// blocked with flag 2. At 0 damage no block happens and the flag stays 0.
TEST_F(DamageTest, BlockNeedsDamageAndKeepsAtLeastOne) {
  struct Case {
    std::int64_t in, blocked, result;
    std::uint8_t flag;
  } cases[] = {{100, 50, 50, 2}, {1, 0, 1, 2}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    Fighter* a = Make("att");
    Fighter* d = Make("def");
    d->Abil().m_nGeDangRate = 10000;
    d->Abil().m_nGeDangPower = 5000;
    std::int64_t kind = 0, blocked = -1;
    EXPECT_EQ(d->GetHitStruckDamage(a, c.in, kind, blocked, 0), c.result) << c.in;
    EXPECT_EQ(blocked, c.blocked) << c.in;
    EXPECT_EQ(d->m_nAttackFlag, c.flag) << c.in;
  }
}

TEST_F(DamageTest, LandingAHitAbsorptionShieldCapsAndHealing) {
  Fighter* a = Make("att");
  {
    Fighter* d = Make("d1");
    // Even full absorption lets a hit of 1 through, so HP drops to 99.
    d->Abil().m_nAbosrbDamage = 10000;
    std::int64_t dmg = 1;
    d->StruckDamage(dmg, a, true, 0);
    EXPECT_EQ(d->Abil().GetHP(), 99);
    EXPECT_EQ(d->m_LastHiter, a);
    EXPECT_EQ(world.curse, 1);
  }
  {
    Fighter* d = Make("d2");
    // The shield costs 1.5 MP per point of damage. A blow of 20 needs 30 MP but only 10 are there,
    // so the missing 20 MP turn back into 20 / 1.5 = 13 HP. The damage argument is rewritten to
    // that share.
    d->m_boMagicShield = true;
    d->Abil().SetMaxMp(100);
    d->Abil().SetMp(10);
    std::int64_t dmg = 20;
    d->StruckDamage(dmg, a, true, 0);
    EXPECT_EQ(d->Abil().GetMP(), 0);
    EXPECT_EQ(d->Abil().GetHP(), 87);
    EXPECT_EQ(dmg, 13);
  }
  {
    // An MP pool beyond 32 bits pays in full.
    Fighter* d = Make("d3");
    d->m_boMagicShield = true;
    d->Abil().SetMaxMp(6'000'000'000LL);
    d->Abil().SetMp(5'000'000'000LL);
    std::int64_t dmg = 20;
    d->DamageHealth(dmg, a);
    EXPECT_EQ(d->Abil().GetMP(), 4'999'999'970LL);
    EXPECT_EQ(d->Abil().GetHP(), 100);
  }
  {
    Fighter* d = Make("d4");
    // With m_nMonMP at 1, a blow of 50 costs a single HP.
    d->m_nMonMP = 1;
    std::int64_t dmg = 50;
    d->DamageHealth(dmg, a);
    EXPECT_EQ(d->Abil().GetHP(), 99);
  }
  {
    Fighter* d = Make("d5");
    d->Abil().SetHp(80);
    // Negative damage heals. Only 20 of the 50 fit below the maximum, and the argument comes back
    // as that amount, now positive.
    std::int64_t dmg = -50;
    d->DamageHealth(dmg, a);
    EXPECT_EQ(d->Abil().GetHP(), 100);
    EXPECT_EQ(dmg, 20);
  }
  {
    Fighter* d = Make("d6");
    // With this bit set the blow is dropped entirely: no HP is lost and the fight flag is not
    // raised.
    d->buff->m_nDisAction = 0x80;
    std::int64_t dmg = 50;
    d->DamageHealth(dmg, a);
    EXPECT_EQ(d->Abil().GetHP(), 100);
    EXPECT_FALSE(d->m_boFightFlag);
  }
}

TEST_F(DamageTest, DeathSavingRingRestoresOrRunsItsLabel) {
  Fighter* a = Make("att");
  Fighter* d = Make("def");
  d->Abil().SetHp(10);
  d->Abil().SetMaxMp(100);
  // A reference into the fighter's own array, so the later check of nTime sees what DamageHealth
  // changed.
  TStatusTempInfo& ring = d->m_wStatusTempTimeArr[TEMP_STATE_YYRING];
  ring.nTime = 1;
  // nValue sets the HP and nCusParam1 the MP after the rescue. Both maxima are 100, so the numbers
  // read the same as points or as percent.
  ring.nValue = 50;
  ring.nCusParam1 = 40;
  std::int64_t dmg = 500;
  d->DamageHealth(dmg, a);
  EXPECT_EQ(d->Abil().GetHP(), 50);
  EXPECT_EQ(d->Abil().GetMP(), 40);
  EXPECT_EQ(ring.nTime, 0);
  EXPECT_EQ(d->buff->deleted, std::vector<std::int32_t>{100});
  // DamageHealth takes the damage by reference and may rewrite it, so it is set again before each
  // blow.
  dmg = 500;
  d->DamageHealth(dmg, a);  // the ring is gone: the blow kills
  EXPECT_EQ(d->Abil().GetHP(), 0);

  // With this switch the ring is still used up, but the label runs instead of the restoring and HP
  // stays at 10.
  ScopedConfig cfg([](TGameConfig& g) { g.bYYbreakProc = true; });
  HookPlayer pp;
  Fighter* p = Make("hum", CRET_PLAYER, &pp);
  p->Abil().SetHp(10);
  p->m_wStatusTempTimeArr[TEMP_STATE_YYRING].nTime = 1;
  dmg = 500;
  p->DamageHealth(dmg, a);
  EXPECT_EQ(p->Abil().GetHP(), 10);
  EXPECT_EQ(p->m_wStatusTempTimeArr[TEMP_STATE_YYRING].nTime, 0);
  EXPECT_TRUE(pp.Has("@OnYYBreak"));
}

// A blow of 500 on a player at full health leaves 10 HP.
TEST_F(DamageTest, LethalBlowProtectionOnceInTenSecondsFromFullHealth) {
  ScopedConfig cfg([](TGameConfig& g) { g.boPkMiao = true; });
  HookPlayer pp;
  Fighter* a = Make("att");
  Fighter* p = Make("hum", CRET_PLAYER, &pp);
  std::int64_t dmg = 500;
  p->DamageHealth(dmg, a);
  EXPECT_EQ(p->Abil().GetHP(), 10);
  p->Abil().SetHp(100);
  dmg = 500;
  p->DamageHealth(dmg, a);
  EXPECT_EQ(p->Abil().GetHP(), 0) << "a second blow within 10 s kills";
  // One millisecond past the window, so the protection is ready again.
  clock.Advance(10001);
  p->Abil().SetHp(100);
  dmg = 500;
  p->DamageHealth(dmg, a);
  EXPECT_EQ(p->Abil().GetHP(), 10);
  // The window is passed once more, so the 98 HP alone explains why the next blow kills.
  clock.Advance(10001);
  p->Abil().SetHp(98);
  dmg = 500;
  p->DamageHealth(dmg, a);
  EXPECT_EQ(p->Abil().GetHP(), 0) << "98 % is not enough";
}

TEST_F(DamageTest, NoHookSpellSkipsHooksButNotAbsorptionOrLeech) {
  HookPlayer pa, pd;
  Fighter* a = Make("att", CRET_PLAYER, &pa);
  Fighter* d = Make("def", CRET_PLAYER, &pd);
  a->Abil().SetHp(50);
  a->Abil().m_SuckHpRate = 5000;
  d->Abil().m_nAbosrbDamage = 5000;
  std::int64_t dmg = 40;
  // Spell 999996 silences the labels on both sides. Absorption still halves 40 to 20, and the
  // leech is reckoned from that 20, not from the 40.
  d->StruckDamage(dmg, a, true, 999996);
  EXPECT_TRUE(pa.labels.empty());
  EXPECT_TRUE(pd.labels.empty());
  EXPECT_EQ(d->Abil().GetHP(), 80);
  EXPECT_EQ(a->Abil().GetHP(), 60);  // leech of half the 20 taken
  EXPECT_EQ(pd.damageItems, 1);
  ASSERT_FALSE(a->effs.empty());
  EXPECT_EQ(a->effs.back(), std::make_tuple(4, std::string("att"), std::int64_t{10}));
  // The same blow with spell 0 is the counter-check: both labels now run, and both carry 40, the
  // damage before absorption.
  dmg = 40;
  d->StruckDamage(dmg, a, true, 0);
  EXPECT_TRUE(pa.Has("@AttackDamage|def|att|0|40"));
  EXPECT_TRUE(pd.Has("@StruckDamage|att|def|0|40"));
}

TEST_F(DamageTest, AbsorptionPoolAndPetHooks) {
  HookPlayer pp, pq;
  Fighter* p = Make("hum", CRET_PLAYER, &pp);
  Fighter* q = Make("foe", CRET_PLAYER, &pq);
  pp.hasSuck = true;
  pp.suck.nCount = 15;
  // Half of the damage in thousandths, with a chance of 100 in 100. Of 40 the pool should take 20
  // but holds 15, so 25 land. Once it is empty, the next 40 land in full.
  pp.suck.wBiLi1000 = 500;
  pp.suck.btRate100 = 100;
  std::int64_t dmg = 40;
  p->DamageHealth(dmg, q);
  EXPECT_EQ(p->Abil().GetHP(), 75);  // half of 40 wanted, 15 left in the pool
  EXPECT_EQ(pp.suck.nCount, 0);
  EXPECT_TRUE(pp.Has("@DamageAbsorption|hum"));
  dmg = 40;
  p->DamageHealth(dmg, q);
  EXPECT_EQ(p->Abil().GetHP(), 35);

  Fighter* pet = Make("pet", CRET_PET);
  pet->Own(p);
  pet->SetLastHiter(q);
  dmg = 10;
  pet->DamageHealth(dmg, q);
  // For a blow on a pet, each player is given the other player's name, not the pet's, and each
  // side runs its own label.
  EXPECT_EQ(pp.darling, "foe");
  EXPECT_EQ(pq.darling, "hum");
  EXPECT_TRUE(pp.Has("@SlaveDamage"));
  EXPECT_TRUE(pq.Has("@HitSlave"));
}

// ---- hooks ---------------------------------------------------------------------

class HookTest : public DamageTest {
 protected:
  void SetUp() override {
    // An override replaces the base SetUp, so it has to be called by hand, and it comes before the
    // first Make.
    DamageTest::SetUp();
    P = Make("P", CRET_PLAYER, &pP);
    H = Make("H", CRET_HERO, &pH);
    H->Own(P);
    Pet = Make("Pet", CRET_PET);
    Pet->Own(P);
    Mon = Make("Mon");
    Mon->Own(P);
    HMon = Make("HMon");
    HMon->Own(H);
    Wild = Make("Wild");
    V = Make("V");
  }
  HookPlayer pP, pH;
  Fighter *P, *H, *Pet, *Mon, *HMon, *Wild, *V;
};

// The hook is called on the victim with the attacker as argument. Labels of the hero and of its
// monster land in P's script too, under their own names, and an attacker without a master runs
// nothing. With no change by the script the damage comes back as 120.
TEST_F(HookTest, AttackDamageLabelsByAttacker) {
  const std::vector<std::pair<Fighter*, std::string>> cases = {
      {P, "@AttackDamage|V|P|0|120"},          {H, "@HeroAttackDamage|V|H|0|120"},
      {Pet, "@AttackDamagePet|V|Pet|0|120"},   {Mon, "@AttackDamageBB|V|Mon|0|120|Mon"},
      {HMon, "@HeroAttackDamageBB|V|HMon|0|120"}, {Wild, ""}};
  for (const auto& [att, label] : cases) {
    pP.labels.clear();
    pH.labels.clear();
    EXPECT_EQ(V->AttackDamageFuncNpcCall(120, att, 0), 120) << att->m_sCharName;
    if (label.empty()) {
      EXPECT_TRUE(pP.labels.empty() && pH.labels.empty()) << att->m_sCharName;
    } else {
      EXPECT_EQ(pP.labels, std::vector<std::string>{label}) << att->m_sCharName;
    }
    // The hook must not leave its target behind in the players once it has returned.
    EXPECT_EQ(P->m_Otherbject, nullptr);
    EXPECT_EQ(H->m_Otherbject, nullptr);
  }
}

TEST_F(HookTest, DamageHookResultTextAndLua) {
  // A result of 0 cancels the blow and marks the victim with m_NoStruck.
  pP.script = [&](const std::string&) { P->m_nNpcdamage = 0; };
  EXPECT_EQ(V->AttackDamageFuncNpcCall(120, P, 0), 0);
  EXPECT_TRUE(V->m_NoStruck);
  EXPECT_EQ(P->m_sByKillName, "V");
  EXPECT_EQ(P->m_btByKillRate, 1);
  // The script that writes 0 is still installed, yet the Lua value 77 is returned, and a result
  // above 0 takes the mark off again.
  pP.lua = true;
  pP.luaValue = 77;
  EXPECT_EQ(V->AttackDamageFuncNpcCall(120, P, 0), 77);
  EXPECT_FALSE(V->m_NoStruck);
}

// Here the victim picks the label and the attacker is named first, the reverse of the attack
// labels. Only the pet rows compare a plain hit with a spell: 0 and 5 lead to different labels.
TEST_F(HookTest, StruckDamageLabelsByVictim) {
  Fighter* A = Make("A");
  const std::vector<std::tuple<Fighter*, std::int32_t, std::string>> cases = {
      {P, 0, "@StruckDamage|A|P|0|120"},      {H, 0, "@HeroStruckDamage|A|H|0|120"},
      {Mon, 0, "@StruckDamageBB|A|Mon|0|120"}, {Pet, 0, "@StruckOfPet|A|Pet|0|120"},
      {Pet, 5, "@MagicStruckOfPet|A|Pet|5|120"}, {HMon, 0, "@HeroStruckDamageBB|A|HMon|0|120"},
      {Wild, 0, ""}};
  for (const auto& [victim, spell, label] : cases) {
    pP.labels.clear();
    victim->StruckDamageFuncNpcCall(120, A, spell);
    if (label.empty())
      EXPECT_TRUE(pP.labels.empty());
    else
      EXPECT_EQ(pP.labels, std::vector<std::string>{label}) << victim->m_sCharName;
  }
}

TEST_F(HookTest, NoticeHooksPhysicalAndMagicLists) {
  HookPlayer pQ;
  Fighter* Q = Make("Q", CRET_PLAYER, &pQ);
  // Skill 34 is sorted differently by the two sides: the attacker runs the plain @Attack label,
  // the victim the @MagicStruck one.
  Q->AttackFuncNpcCall(0, P, 34);
  Q->StruckFuncNpcCall(0, P, 34);
  EXPECT_EQ(pP.labels, std::vector<std::string>{"@Attack|Q|P|34"});
  EXPECT_EQ(pQ.labels, std::vector<std::string>{"@MagicStruck|P|Q|34"});
  EXPECT_EQ(pP.attackTarget, Q);
  pP.labels.clear();
  Pet->StruckFuncNpcCall(0, V, 5);  // a pet hit by a spell runs nothing
  EXPECT_TRUE(pP.labels.empty());
  // Mon is no CRET_PET, but this notice uses the pet label for it, unlike the damage hook with its
  // BB label. The owner's script also records Mon as the last slave to hit.
  V->AttackFuncNpcCall(0, Mon, 0);
  EXPECT_EQ(pP.labels, std::vector<std::string>{"@AttackPet|V|Mon|0"});
  EXPECT_EQ(pP.slaveLastHit, Mon);
  EXPECT_EQ(P->m_Otherbject, nullptr);
}

}  // namespace
}  // namespace quarn::test
