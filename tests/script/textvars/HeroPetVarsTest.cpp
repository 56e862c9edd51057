// The hero forms ("<$H.NAME>") and the pet forms ("<$PETn.NAME>") with a
// real player object as hero (type 1) and real pets in a real pet manager.
#include <memory>
#include <string>

#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/GameMsgObjs.h"
#include "script/textvars/TextVarKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

class HeroPetVars : public TextVarTest {
 protected:
  void SetUp() override {
    TextVarTest::SetUp();
    SetHeroVarText(&HeroFormVariableText);
    SetPetVarText(&PetFormVariableText);
    hero = MakePlayer("Sidekick");
    hero->m_nType = 1;
    hero->m_PEnvir = map.get();
    hero->FUpgradeObj = std::make_unique<TUpgradeObj>();
    p->m_HeroObject = hero;
  }
  void TearDown() override {
    p->m_Pets.reset();
    SetHeroVarText(nullptr);
    SetPetVarText(nullptr);
    TextVarTest::TearDown();
  }
  int ErrorLines(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : log.Lines())
      if (l.channel == TLogChannel::Error && l.text.find(fragment) != std::string::npos) ++n;
    return n;
  }
  void Stars(int slot, int stars) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(100);
    it->SetMakeIndex(7);
    it->SetsMakeIndex("0_7");
    it->SetAddValue(kAddStars, stars);
    hero->Bodyt().Getpm_AllUseItems()[slot] = std::move(it);
  }
  // A pet of kind 999 in the player's manager, its abilities as given.
  TPetObject* NewPet() {
    if (!p->m_Pets) p->m_Pets = std::make_unique<TPetManager>(*p);
    auto* mgr = dynamic_cast<TPetManager*>(p->m_Pets.get());
    TMonInfo mon;
    mon.Idx = 1;
    mon.sName = "Pup";
    mon.wRace = 999;
    mon.nHP = 100;
    EXPECT_TRUE(mgr->CreatePet(&mon, 7, "", 2, 0));
    return mgr->GetPet(mgr->GetPetCount() - 1);
  }

  TPlayObject* hero = nullptr;
};

TEST_F(HeroPetVars, HeroRowsShowTheHeroNotThePlayer) {
  p->Abil().m_Abil.Level = 40;
  hero->Abil().m_Abil.Level = 12;
  hero->Abil().m_Abil.Exp = 500;
  hero->Abil().m_WAbil.Exp = 9;
  hero->Abil().m_WAbil.HP = 77;
  hero->m_nKillMonDropRate = 2;
  hero->Abil().m_nMonDropRate = 50;
  hero->m_nSuckDamageLimit = 8;
  hero->m_SuckDamageRec.nCount = 1;
  hero->m_LastBoxData.nCanCount = 3;
  g_DataConfig.Modify([](TGameConfig& c) { c.dwRevivalTime = 2500; });
  EXPECT_EQ(Resolve("<$H.USERNAME>/<$USERNAME>"), "Sidekick/Tester");
  EXPECT_EQ(Resolve("<$H.LEVEL>|<$h.level>|<$LEVEL>"), "12|12|40");
  EXPECT_EQ(Resolve("<$H.EXP>|<$H.HP>|<$H.MAP>|<$H.MAPTITLE>|<$H.MAPTIME>"), "500|77|V0|Village|0");
  EXPECT_EQ(Resolve("<$H.KILLMONBURSTRATE>|<$H.SUCKDAMAGEPER>|<$H.BOXCANREOPENCOUNT>"), "0.025|12|2");
  EXPECT_EQ(Resolve("<$H.REVIVALTIME>|<$H.NPCNAME>"), "2|Grocer");
  // The group rows: a hero has no group of its own.
  EXPECT_EQ(Resolve("[<$H.GROUPMEMBERCOUNT>][<$H.TEAM0>]"), "[0][]");
  // Rows that replace the whole text or keep their tag.
  EXPECT_EQ(Resolve("page <$H.GUILDNAME>"), "无");
  EXPECT_EQ(Resolve("page <$H.USEITEMNAME>"), "无");
  EXPECT_EQ(Resolve("page <$H.BAGITEMSTIDX>"), "-1");
  EXPECT_EQ(Resolve("<$H.GUILDBUILDPOINT>|<$H.DARTCARHP>"), "<$H.GUILDBUILDPOINT>|<$H.DARTCARHP>");
  EXPECT_EQ(ScriptLines("Error"), 0);
}

TEST_F(HeroPetVars, CodesWithoutAHeroRowAndEmptyRows) {
  // A name with a code but no hero row: one line with the short name.
  EXPECT_EQ(Resolve("<$H.SERVERNAME>"), "<$H.SERVERNAME>");
  EXPECT_EQ(ScriptLines("Normnpc.GetVariableText Error $SERVERNAME 不在常量列表内"), 1);
  // Empty rows and unknown names: silent, tag stays.
  EXPECT_EQ(Resolve("<$H.HUNGER><$H.IPLOCAL><$H.NOSUCHTHING><$H.>"), "<$H.HUNGER><$H.IPLOCAL><$H.NOSUCHTHING><$H.>");
  EXPECT_EQ(ScriptLines("Error"), 1);
  // Slots 60 and 61 have no ID tag on the hero path.
  EXPECT_EQ(Resolve("<$H.SPEQUIPID>"), "<$H.SPEQUIPID>");
  EXPECT_EQ(ScriptLines("Error $SPEQUIPID "), 1);
}

TEST_F(HeroPetVars, OneTagTwiceIsReplacedByTheRescan) {
  hero->Abil().m_Abil.Level = 3;
  EXPECT_EQ(Resolve("<$H.LEVEL>-<$H.LEVEL>"), "3-3");
}

TEST_F(HeroPetVars, StarCountForm) {
  Stars(5, 4);
  Stars(32, 1);
  EXPECT_EQ(Resolve("<$H.STARCOUNT5>|<$H.STARCOUNT151>|<$H.STARCOUNTALL>"), "4|0|5");
  // Written forms that are not the plain decimal number stay.
  for (const char* tag : {"<$H.STARCOUNT05>", "<$H.STARCOUNTA>", "<$H.STARCOUNT+5>", "<$H.STARCOUNT1234>"}) {
    EXPECT_EQ(Resolve(tag), tag);
  }
  // "-1" is the plain form of its number: a slot outside the body, 0.
  EXPECT_EQ(Resolve("<$H.STARCOUNT-1>"), "0");
  const std::string big = "<$H.STARCOUNT" + std::string(64 * 1024, '9') + ">";
  EXPECT_EQ(Resolve(big), big);
  EXPECT_EQ(ScriptLines("Error"), 0);
}

TEST_F(HeroPetVars, MissingObjectsTakeTheCaughtPath) {
  hero->m_PEnvir = nullptr;
  EXPECT_EQ(Resolve("a <$H.MAP> b"), "a <$H.MAP> b");
  EXPECT_EQ(ErrorLines("Normnpc.GetVariableText Error $MAP E:"), 1);
  hero->FUpgradeObj.reset();
  EXPECT_EQ(Resolve("<$H.USEDUPGPOINT>"), "<$H.USEDUPGPOINT>");
  EXPECT_EQ(Resolve("<$H.REDPOINT_PAIMAI>"), "<$H.REDPOINT_PAIMAI>");
  EXPECT_EQ(ErrorLines("E:"), 3);
}

TEST_F(HeroPetVars, WithoutAHeroTheTagGoes) {
  p->m_HeroObject = nullptr;
  EXPECT_EQ(Resolve("[<$H.LEVEL>]"), "[]");
  EXPECT_EQ(Resolve("[<$H.SERVERNAME>]"), "[]");
  EXPECT_EQ(ScriptLines("Error"), 0);
}

TEST_F(HeroPetVars, KfTimeExShowsHourMinuteSecond) {
  g_DataConfig.Modify(
      [](TGameConfig& c) { c.Runtime().dtServiceTime1.store(45353.0 + (8 * 3600 + 5 * 60 + 30) / 86400.0); });
  EXPECT_EQ(Resolve("<$H.KFTIMEEX>"), Resolve("<$KFTIMEEX>"));
  EXPECT_EQ(Resolve("<$H.KFTIMEEX>"), "08:05:30");
}

TEST_F(HeroPetVars, PetCasesByIndexCharacter) {
  TPetObject* pet = NewPet();
  ASSERT_NE(pet, nullptr);
  MyAbil& a = pet->Abil();
  a.m_Abil.Level = 7;
  a.m_Abil.Exp = 321;
  a.m_WAbil.Exp = 1;
  a.m_WAbil.HP = 1;
  a.m_WAbil.MaxHP = 3;
  pet->m_nState = TPetObject::kSummoned;
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 3; });
  p->m_nCurPetIdx = 0;
  EXPECT_EQ(Resolve("<$PET0.LEVEL>|<$petx.level>|<$PET0.EXP>|<$PET0.RELEVEL>"), "7|7|321|2");
  EXPECT_EQ(Resolve("<$PET0.HPRATE>|<$PET0.PETSTATE>|[<$PET0.PETEQUIP>]"), "33|1|[]");
  a.m_WAbil.MaxHP = 8;
  EXPECT_EQ(Resolve("<$PET0.HPRATE>"), "12");  // 12.5: halves to even
  a.m_WAbil.MaxHP = 0;
  EXPECT_EQ(Resolve("<$PET0.HPRATE>"), "0");
  // An ability by id replaces the whole tag.
  EXPECT_EQ(Resolve("<$PET0.ATTR[1]>"), std::to_string(a.GetAbilValue(1)));
  EXPECT_EQ(ScriptLines("Error"), 0);
}

TEST_F(HeroPetVars, PetFormsThatStay) {
  NewPet();
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 3; });
  // A fixed name without a pet case: one line with the short name.
  EXPECT_EQ(Resolve("<$PET0.SERVERNAME>"), "<$PET0.SERVERNAME>");
  EXPECT_EQ(ScriptLines("TNormNpc.GetPetsVariableText Error $SERVERNAME 不在常量列表内"), 1);
  // A cross-server name sharing a pet code: the case's own tag is not
  // there, so the tag stays, silently.
  EXPECT_EQ(Resolve("<$PET0.KUAFUSERVERNAME1>"), "<$PET0.KUAFUSERVERNAME1>");
  // Two index digits, an empty slot, no index or dot: stays, silent.
  for (const char* tag : {"<$PET10.LEVEL>", "<$PET2.LEVEL>", "<$PET>", "<$PET0>", "<$PET0LEVEL>"})
    EXPECT_EQ(Resolve(tag), tag);
  EXPECT_EQ(ScriptLines("Error"), 1);
  // A long field name is only looked up.
  const std::string big = "<$PET0." + std::string(64 * 1024, 'Z') + ">";
  EXPECT_EQ(Resolve(big), big);
}

}  // namespace
}  // namespace quarn::test
