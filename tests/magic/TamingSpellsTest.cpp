// The lure, the holy word and the soul doll's passing on of damage, with
// real creatures, their queues and the skill settings file.
#include <gtest/gtest.h>

#include <string>

#include "SpellQueueKit.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureRelations.h"

namespace quarn::test {
namespace {

// Casts the lure, the turning of undead and the curse doll's damage transfer through TMagicManager
// on creatures of one map, then reads the outcome from HP, masters, servant lists and recorded
// messages. SetUp builds a level 40 caster whose skill record um is at level 4, and Monster adds
// targets of a chosen level and HP. Spell calls go through On, which runs them against the map.
// The caster's messages and labels land in player, while other stands behind the second player
// character of a test.
class TamingSpellsTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nMagTammingHPRate = 100;
      c.nMagTammingTargetLevel = 10;
      c.nMagTurnUndeadLevel = 50;
    });
    Settings();
    caster = Actor("Tao", 10, 10, CRET_PLAYER, &player);
    caster->m_btAttatckMode = HAM_PEACE;
    caster->Abil().m_Abil.Level = 40;
    magic.wMagicID = 20;
    // um holds a pointer to magic, so both are fixture members and live through each cast.
    um.MagicInfo = &magic;
    um.wMagIdx = 20;
    um.btLevel = 4;
  }
  SpellMover* Monster(const std::string& name, int x, int y, int level, std::int64_t maxHp) {
    auto* m = Actor(name, x, y);
    m->Abil().m_Abil.Level = static_cast<std::uint16_t>(level);
    m->Abil().m_WAbil.MaxHP = maxHp;
    // The maximum is set first, so the creature starts at full HP under its new limit and not
    // under the one it was made with.
    m->Abil().SetHp(maxHp);
    return m;
  }
  bool Lure(TBaseObject* t) {
    // Starting from false means a call that never ran inside On would count as a failed lure.
    bool r = false;
    On(map, [&] { r = mm.MagTamming(caster, t, t->m_nCurrX, t->m_nCurrY, &um); });
    return r;
  }
  SpellPlayer player, other;
  SpellMover* caster = nullptr;
  TMagicManager mm;
  TMagic magic;
  TUserMagic um;
};

TEST_F(TamingSpellsTest, LureRefusalsAndOwnServant) {
  auto* high = Monster("high", 11, 10, 60, 100);
  EXPECT_FALSE(Lure(high));
  EXPECT_EQ(player.msgs.back(), "诱惑失败，『high』等级限制。");
  // At level 5 the level refusal seen for the level 60 monster is out of play, so the boss flag
  // alone explains this one.
  auto* boss = Monster("boss", 11, 11, 5, 100);
  boss->m_boIsBoss = 1;
  EXPECT_FALSE(Lure(boss));
  EXPECT_EQ(player.msgs.back(), "诱惑失败，『boss』不能被诱惑。");

  // A servant of the caster is held for (5 × 4 + 10) s.
  auto* own = Monster("own", 9, 10, 5, 100);
  // Only the monster's master pointer is set and the caster's m_SlaveList stays empty, so the
  // servant has to be recognised by m_Master.
  own->m_Master = caster;
  EXPECT_TRUE(Lure(own));
  EXPECT_TRUE(own->m_boHolySeize);
  EXPECT_EQ(own->m_dwHolySeizeInterval, 30000);
  EXPECT_NE(own->m_nObjMask & 16, 0u);
}

TEST_F(TamingSpellsTest, LureTakesAnotherPlayersServant) {
  // Replaces the 10 from SetUp for this test; the next SetUp writes 10 back into the global
  // settings.
  g_DataConfig.Modify([](TGameConfig& c) { c.nMagTammingTargetLevel = 0; });
  auto* owner = Actor("Owner", 30, 30, CRET_PLAYER, &other);
  SpellMover* won = nullptr;
  // max HP 150: difficulty 2; the rolls before it pass often enough.
  for (int i = 0; i < 300 && won == nullptr; ++i) {
    // Each try gets a fresh monster, because a failed one may have killed or changed the last. The
    // cells stay close to the caster: i = 0 gives (11,9), i = 1 gives (12,10).
    auto* m = Monster("s" + std::to_string(i), 11 + i % 3, 9 + i % 2, 1, 150);
    m->m_Master = owner;
    // Both halves of the ownership are set by hand, the master pointer and the list entry, so that
    // the later check for removal from the owner's list has something to find.
    owner->m_SlaveList.push_back(m);
    EXPECT_TRUE(Lure(m) || m->Abil().GetHP() == 0 || (m->m_nObjMask & 16) == 0);
    if (m->m_Master == caster) won = m;
  }
  // Stops the test here if no try succeeded, since the lines below dereference won.
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->Abil().GetHP(), 15);  // 150 div 10
  EXPECT_EQ(won->m_MasterUserID, "Tao");
  EXPECT_EQ(won->m_btSlaveMakeLevel, 4);
  EXPECT_NE(std::find(caster->m_SlaveList.begin(), caster->m_SlaveList.end(), won), caster->m_SlaveList.end());
  EXPECT_EQ(std::find(owner->m_SlaveList.begin(), owner->m_SlaveList.end(), won), owner->m_SlaveList.end());
  EXPECT_NE(std::find(other.calls.begin(), other.calls.end(), "@SelfKillSlave"), other.calls.end());
  EXPECT_EQ(player.labels.back(), "@Slavebb|" + won->m_sUserID);
}

TEST_F(TamingSpellsTest, HolyWordImmunities) {
  // The limit equals the monster's level of 70, and the caster's level of 200 shows that a strong
  // caster does not get past it.
  g_DataConfig.Modify([](TGameConfig& c) { c.nMagTurnUndeadLevel = 70; });
  caster->Abil().m_Abil.Level = 200;
  auto* old = Monster("old", 11, 10, 70, 100);
  old->m_btLifeAttrib = 1;
  for (int i = 0; i < 20; ++i) {
    // r starts true so that a call that never ran fails the check, and the repeats keep one
    // unlucky roll from passing as immunity.
    bool r = true;
    On(map, [&] { r = mm.MagTurnUndead(caster, old, 11, 10, 3); });
    EXPECT_FALSE(r);
  }
  EXPECT_EQ(old->Abil().GetHP(), 100);
  auto* living = Monster("living", 11, 11, 1, 100);
  On(map, [&] { mm.MagTurnUndead(caster, living, 11, 11, 3); });
  EXPECT_EQ(player.msgs.back(), "不能对生系怪物使用圣言术");
  // A low undead dies almost always (v = 200 + 21 - 1 + 15 > 150).
  auto* low = Monster("low", 9, 10, 1, 100);
  low->m_btLifeAttrib = 1;
  bool r = false;
  On(map, [&] { r = mm.MagTurnUndead(caster, low, 9, 10, 3); });
  EXPECT_TRUE(r);
  EXPECT_EQ(low->Abil().GetHP(), 0);
}

TEST_F(TamingSpellsTest, SoulDollPassesDamageOn) {
  player.learnedLv[160] = 2;
  // The first two entries give level 2, the level learned above, the values 50 and 20 that the
  // first two cases expect as percentages.
  Settings(SkillFile({SkillEntry(160, 3, {{2, 50}}), SkillEntry(160, 4, {{2, 20}}),
                      SkillEntry(160, 5, {{4, 3}})}));
  auto* target = Monster("target", 20, 20, 1, 10000);
  auto* doll = Monster("doll", 12, 10, 1, 10000);
  doll->m_CanTransfer = true;
  // The doll links two creatures: the one that receives the damage and the caster whose skill
  // decides how much passes.
  doll->m_TransferCret = target->FStru;
  doll->m_RecallCret = caster->FStru;
  auto* pal = Actor("pal", 13, 10, CRET_PLAYER, &other);
  auto* farPal = Actor("farpal", 16, 10, CRET_PLAYER, &other);
  auto* stranger = Monster("stranger", 11, 11, 1, 100);
  struct Case {
    const char* name;
    TBaseObject* hitter;
    std::int64_t damage, passed;
  };
  // The doll stands at (12,10): pal is 1 cell from it and 3 from the caster, farPal 4 and 6. The
  // order matters, as the message checked after the loop is the stranger's.
  const Case cases[] = {{"the caster passes 50 %", caster, 100, 50},
                        {"a friend nearby passes 20 %", pal, 100, 20},
                        {"a friend too far passes nothing", farPal, 100, 0},
                        {"anyone else passes it all", stranger, 100, 100}};
  for (const Case& c : cases) {
    // HP is read anew for each case because the target is not healed in between; the cases take
    // 170 of its 10000 in total.
    const std::int64_t before = target->Abil().GetHP();
    On(map, [&] { mm.ClacCurseDoll(doll, c.hitter, c.damage); });
    EXPECT_EQ(before - target->Abil().GetHP(), c.passed) << c.name;
  }
  EXPECT_EQ(player.msgs.back(), "迷魂大法: stranger 传递给 doll [伤害=100]");

  // Without the skill learned nothing passes.
  player.learnedLv.clear();
  // The stranger is the hitter whose full 100 passed above, so unchanged HP here comes from the
  // cleared skill.
  const std::int64_t before = target->Abil().GetHP();
  On(map, [&] { mm.ClacCurseDoll(doll, stranger, 100); });
  EXPECT_EQ(target->Abil().GetHP(), before);
}

}  // namespace
}  // namespace quarn::test
