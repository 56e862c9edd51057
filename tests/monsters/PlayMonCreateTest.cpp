// The creation steps of the configurable and player-shaped monsters: the
// attack text and drill-out walk type of race 999, the rising event of race
// image 36, and the player-shaped monster's settings, skills, worn items and
// spell cool-down.
#include "foundation/records/MagicRecords.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "monsters/CustomMon.h"
#include "monsters/MonsterTestKit.h"
#include "monsters/RaceTable.h"
#include "player/ObjPlayMon.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

// The settings files and skill table the player-shaped monster reads here.
std::map<std::string, TPlayMonAbility>& PlayMonFiles() {
  static std::map<std::string, TPlayMonAbility> files;
  return files;
}
std::vector<TMagic>& PlayMonSkills() {
  static std::vector<TMagic> skills;
  return skills;
}
bool PlayMonFileOf(const std::string& sFile, TPlayMonAbility& out) {
  auto it = PlayMonFiles().find(sFile);
  if (it == PlayMonFiles().end()) return false;
  out = it->second;
  return true;
}
const TMagic* PlayMonSkillByName(std::string_view n) {
  for (const TMagic& m : PlayMonSkills())
    if (m.sMagicName == n) return &m;
  return nullptr;
}
std::vector<const TMagic*> PlayMonSkillsOfJob(std::uint8_t job) {
  std::vector<const TMagic*> out;
  for (const TMagic& m : PlayMonSkills())
    if (m.btJob == job) out.push_back(&m);
  return out;
}
const TPlayMonMagics kPlayMonTestMagics{&PlayMonFileOf, &PlayMonSkillByName, &PlayMonSkillsOfJob};
TBaseObject* MakeTestPlayMon(std::int32_t nRace) { return new TObjPlayMon(nRace); }

class PlayMonCreateTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    auto d999 = MonDef("Fiend", 999, 500);
    d999->sAttackList = "1|0|0|0|0";
    auto dDrill = MonDef("Riser", 999, 500);
    dDrill->nDrillOut = 1500;
    dDrill->nDrillOutEffID = 44;
    dDrill->nDrillOuttype = 2;
    dDrill->wRaceImg = 36;
    Publish({d999, dDrill, MonDef("Bandit", 60, 300), MonDef("Nobody", 60, 300)});
    auto attacks = std::make_shared<TCustomMonAttackTable>();
    auto a = std::make_shared<TCustomMonAttack>();
    a->nID = 1;
    a->nFlag = 1;
    attacks->emplace(1, a);
    reg.SetCustomMonAttackList(attacks);
    RegisterMonsterRace(kPlayMonRace, &MakeTestPlayMon);
    SetPlayMonMagics(&kPlayMonTestMagics);
    auto t = std::make_unique<TItemTables>();
    for (auto [idx, name, mode] : {std::tuple{20, "Cloth", 10}, std::tuple{21, "Blade", 5}}) {
      auto it = std::make_unique<TItem>();
      it->nIdx = idx;
      it->Name = name;
      it->StdMode = static_cast<std::uint16_t>(mode);
      t->m_ItemList.add(std::move(it));
    }
    items.Publish(std::move(t));
    SetItemManager(&items);
    PlayMonSkills().clear();
    for (auto [id, name, job] : {std::tuple{3, "Sword", 0}, std::tuple{7, "Slash", 0}, std::tuple{1, "Fire", 1}}) {
      TMagic m;
      m.wMagicID = static_cast<std::uint16_t>(id);
      m.sMagicName = name;
      m.btJob = static_cast<std::uint8_t>(job);
      PlayMonSkills().push_back(m);
    }
    TPlayMonAbility bandit;
    bandit.btJob = 0;
    bandit.btGender = 1;
    bandit.btHair = 1;
    bandit.SKillList = {"Slash", "NoSuchSkill"};
    bandit.EquipList = {"0#Cloth", "1#Blade", "1000#Blade", "x"};
    PlayMonFiles()["Bandit.txt"] = bandit;
    TPlayMonAbility unread;
    unread.btJob = kPlayMonUnreadJob;
    PlayMonFiles()["Nobody.txt"] = unread;
    m = AddOpenMap("M", 40, 40);
  }
  void TearDown() override {
    MonWorld::TearDown();
    SetPlayMonMagics(nullptr);
    RegisterMonsterRace(kPlayMonRace, nullptr);
    SetItemManager(nullptr);
  }
  TItemMagange items;
  TEnvirnoment* m = nullptr;
};

TEST_F(PlayMonCreateTest, Race999TakesItsAttackTextAndADrillOutDefinitionHidesIt) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    auto* fiend = dynamic_cast<TCustomMon*>(mm.AddBaseObject(5, 5, 999, "Fiend"));
    ASSERT_NE(fiend, nullptr);
    EXPECT_EQ(fiend->lstAttack, std::vector<std::int32_t>{1});
    EXPECT_EQ(fiend->m_nWalkType, 0);
    auto* riser = dynamic_cast<TCustomMon*>(mm.RegenMonsterByName(10, 10, "Riser", false, 0, nullptr));
    ASSERT_NE(riser, nullptr);
    EXPECT_EQ(riser->m_nWalkType, 8) << "a drill-out type with walk type 0";
    EXPECT_TRUE(riser->m_RealboFixedHideMode);
    EXPECT_TRUE(riser->m_boStoneMode);
    auto* ev = dynamic_cast<TEvent*>(m->GetEvent(riser->m_nCurrX, riser->m_nCurrY));
    ASSERT_NE(ev, nullptr) << "race image 36 rises with an event";
    EXPECT_EQ(ev->m_nEventType, ET_Effect);
    EXPECT_EQ(ev->m_nEffectId, 44);
    FreeMonsterLater(fiend);
  });
}

TEST_F(PlayMonCreateTest, PlayerShapedMonsterTakesJobSkillsAndWornItems) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    auto* bandit = dynamic_cast<TObjPlayMon*>(mm.AddBaseObject(5, 5, kPlayMonRace, "Bandit"));
    ASSERT_NE(bandit, nullptr);
    EXPECT_EQ(bandit->m_nType, CRET_PLAYMON);
    EXPECT_EQ(bandit->m_btGender, 1);
    EXPECT_NE(bandit->FindLearnedMagic(7), nullptr) << "listed";
    EXPECT_EQ(bandit->FindLearnedMagic(3), nullptr) << "not listed";
    ASSERT_NE(bandit->Bodyt().UseItem(0), nullptr);
    EXPECT_EQ(bandit->Bodyt().UseItem(0)->_wIndex, 20);
    ASSERT_NE(bandit->Bodyt().UseItem(1), nullptr);
    EXPECT_EQ(bandit->Bodyt().UseItem(1)->_wIndex, 21);

    // every skill of its job
    PlayMonFiles()["Bandit.txt"].bReadAllSkill = true;
    auto* all = dynamic_cast<TObjPlayMon*>(mm.AddBaseObject(7, 7, kPlayMonRace, "Bandit"));
    ASSERT_NE(all, nullptr);
    EXPECT_NE(all->FindLearnedMagic(3), nullptr);
    EXPECT_NE(all->FindLearnedMagic(7), nullptr);
    EXPECT_EQ(all->FindLearnedMagic(1), nullptr) << "another job's";

    // a settings record not read to the end is ignored
    auto* nobody = dynamic_cast<TObjPlayMon*>(mm.AddBaseObject(9, 9, kPlayMonRace, "Nobody"));
    ASSERT_NE(nobody, nullptr);
    EXPECT_EQ(nobody->m_btJob, 0);
    EXPECT_EQ(nobody->Bodyt().UseItem(0), nullptr);

    // the cast waits for the spell cool-down
    bandit->m_SpellCD = 1000;
    TUserMagic um;
    um.wMagIdx = 7;
    bandit->DoSpell(um, 6, 6, nullptr);
    const std::int64_t first = bandit->m_dwSpellTick;
    EXPECT_NE(first, 0);
    clock.Advance(500);
    EXPECT_FALSE(bandit->DoSpell(um, 6, 6, nullptr)) << "cooling down";
    EXPECT_EQ(bandit->m_dwSpellTick, first);
    clock.Advance(600);
    bandit->DoSpell(um, 6, 6, nullptr);
    EXPECT_GT(bandit->m_dwSpellTick, first);
    for (TBaseObject* o : {static_cast<TBaseObject*>(bandit), static_cast<TBaseObject*>(all),
                           static_cast<TBaseObject*>(nobody)})
      FreeMonsterLater(o);
  });
}

}  // namespace
}  // namespace quarn::test
