// Custom magics on a real player: the items a cast spends from the body
// and the bag (all or none), and the warrior switches that a spell request
// turns on and the next blow fires and turns off.
#include <gtest/gtest.h>

#include "PlayUseKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/custom/CustomMagic.h"
#include "magic/custom/CustomMagicSide.h"
#include "player/move/PlaySpellHooks.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kStone = 2201, kCharm = 2202, kBlow = 1202;

TMagic g_Blow;
const TMagic* BlowLookup(std::int32_t id) { return id == kBlow ? &g_Blow : nullptr; }

int g_Fired = 0;
bool CountFire(TBaseObject*, TUserMagic* um, std::int32_t, std::int32_t, TBaseObject*) {
  ++g_Fired;
  return um && um->wMagIdx == kBlow;
}

class PlayCustomMagicTest : public PlayUseFixture {
 protected:
  void SetUp() override {
    PlayUseFixture::SetUp();
    Def(kStone, "灵石", 3).nOverLap = 10;
    Def(kCharm, "护符", 22);
    SetCustomMagicSide(&PlayerCustomMagicSide());
    g_Blow.wMagicID = kBlow;
    g_Blow.sMagicName = "破甲斩";
    g_Blow.btDefSpell = 5;
    g_Blow.iSkillCD = 3000;
    SetPlayerMagicLookup(&BlowLookup);
  }
  void TearDown() override {
    SetPlayerWarriorMagic(nullptr);
    SetPlayerMagicLookup(nullptr);
    SetCustomMagicSide(nullptr);
    PlayUseFixture::TearDown();
  }
  TCustomMagicManager mgr;
};

TEST_F(PlayCustomMagicTest, ItemsComeFromBodyAndBagOrNotAtAll) {
  TPlayObject* p = Player("Caster1");
  Wear(p, 10, kCharm);
  TUserItem* stones = Give(p, kStone, 4);
  const std::string mk = stones->MakeIndexEx();
  TCustomMagic r;
  r.nMagicID = 1250;
  r.nMode = 1;
  r.sItemDetail = "灵石*5";
  // 3 stones and the charm: both are spent
  r.MagicItem = std::vector<TCMagicItem>{{2, kStone, 3, 1, 0}, {1, kCharm, 1, 1, 0}};
  EXPECT_TRUE(mgr.CheckMagicItem(p, r));
  EXPECT_EQ(p->Bodyt().UseItem(10), nullptr);
  ASSERT_NE(p->Bagt().GetItems(mk), nullptr);
  EXPECT_EQ(p->Bagt().GetItems(mk)->GetnOverLap(), 1);

  // 5 more are not there: nothing is taken and the player is told
  Wear(p, 10, kCharm);
  Give(p, kStone, 3);
  r.MagicItem = std::vector<TCMagicItem>{{1, kCharm, 1, 1, 0}, {2, kStone, 5, 1, 0}};
  EXPECT_FALSE(mgr.CheckMagicItem(p, r));
  EXPECT_NE(p->Bodyt().UseItem(10), nullptr);
  EXPECT_EQ(p->Bagt().GetItemCount(kStone, 0, 0), 4);
  bool told = false;
  for (const std::string& l : Lines()) told = told || l.find("你的物品无法满足技能释放条件：灵石*5") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(PlayCustomMagicTest, WarriorSwitchOnThenFiredByTheNextBlow) {
  TPlayObject* p = Player("Warrior1");
  TSaveUserMagic learned;
  learned.wMagIdx = kBlow;
  p->m_MagicList.push_back(learned);
  TCustomMagic r;
  r.nMagicID = kBlow;
  r.nMode = 1;
  r.boWarriorMagic = true;
  auto t = std::make_shared<TCustomMagicTable>();
  TCustomMagicManager::AddCustomMagic(*t, r);
  mgr.SetCustomMagicList(t);
  TUserMagic um;
  ASSERT_TRUE(p->MakeUserMagic(kBlow, um));

  p->Abil().SetMp(4);  // the switch needs 5
  EXPECT_FALSE(mgr.SetWarriorMagic(p, &um, -1));
  EXPECT_TRUE(Of(SM_MAGICCON).empty());

  p->Abil().SetMp(50);
  ASSERT_TRUE(mgr.SetWarriorMagic(p, &um, -1));
  ASSERT_NE(p->GetWarrorMagicData(kBlow), nullptr);
  EXPECT_TRUE(p->GetWarrorMagicData(kBlow)->boOn);
  ASSERT_EQ(Of(SM_MAGICCON).size(), 1u);
  EXPECT_EQ(Of(SM_MAGICCON)[0].head.Recog, kBlow);
  EXPECT_EQ(Of(SM_MAGICCON)[0].head.Param, 1);
  EXPECT_EQ(Of(SM_MAGICCON)[0].coded, "NC");  // the plain body, not 6-bit coded

  // the next blow fires it once, switches it off and waits out the cool-down
  static const TPlayerWarriorMagic hooks{nullptr, nullptr, &CountFire};
  SetPlayerWarriorMagic(&hooks);
  g_Fired = 0;
  p->FireWarriorMagic(nullptr);
  EXPECT_EQ(g_Fired, 1);
  EXPECT_FALSE(p->GetWarrorMagicData(kBlow)->boOn);
  EXPECT_GT(p->GetWarrorMagicData(kBlow)->nNextTick, 0u);
  ASSERT_EQ(Of(SM_MAGICCON).size(), 2u);
  EXPECT_EQ(Of(SM_MAGICCON)[1].head.Param, 0);
  EXPECT_EQ(Of(SM_MAGICCON)[1].coded, "NC");
  p->FireWarriorMagic(nullptr);
  EXPECT_EQ(g_Fired, 1) << "nothing armed";
}

}  // namespace
}  // namespace quarn::test
