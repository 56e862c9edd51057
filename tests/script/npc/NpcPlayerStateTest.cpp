// What an NPC does to the player beside its pages: a click that ends the
// transparency of skill 121 when its setting asks so, and the custom names
// of worn items.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "items/exabil/ItemExAbil.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "script/npc/ItemNames.h"
#include "script/npc/NpcTestKit.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// Installs a skill settings store for the test's life.
class SkillCfgScope {
 public:
  // The directory is declared before the store, so it exists when the path is built and is removed
  // only after the store is destroyed. The exchange keeps the previous global pointer for the
  // destructor.
  SkillCfgScope() : m_cfg((m_dir.path() / "SkillConfig.conf").string()) {
    m_prev = g_SkillCfgManager.exchange(&m_cfg);
  }
  // Runs before the members are destroyed, so the global stops pointing at m_cfg while m_cfg is
  // still alive.
  ~SkillCfgScope() { g_SkillCfgManager.store(m_prev); }
  TSkillCfgManager& Cfg() { return m_cfg; }

 private:
  TempDir m_dir;
  TSkillCfgManager m_cfg;
  TSkillCfgManager* m_prev = nullptr;
};

TEST(NpcClick, SkillSettingDecidesWhetherAClickEndsTheTransparency) {
  CaptureLog log;
  RunEnvScope env;
  NpcTestCommands cmds;
  auto npc = MakeNpc();
  AddPage(AddBlock(*npc), "@MAIN", {{{}, "hello"}});
  SkillCfgScope skills;
  for (int setting : {0, 2, 1}) {
    SCOPED_TRACE(setting);
    skills.Cfg().SetValue(121, 3, 1, setting);
    // A fresh player each round keeps endedStatus down to the effect of this one click.
    NpcTestPlayer p;
    Click(*npc, &p);
    EXPECT_EQ(p.lastPage, "hello");
    EXPECT_EQ(p.endedStatus, setting == 1 ? std::vector<int>{1} : std::vector<int>{});
  }
  // The last round left the setting at 1, which ends the status for a live player, so the empty
  // list here comes from the gone flag.
  NpcTestPlayer gone;
  gone.gone = true;
  Click(*npc, &gone);
  EXPECT_TRUE(gone.endedStatus.empty());
}

// Slot 1 holds an item with a definition index and slot 150 one whose index is 0. The player's map
// keeps plain pointers, so the fixture must own both items for the whole test.
class ItemNames : public ::testing::Test {
 protected:
  void SetUp() override {
    sword.SetwIndex(1002);
    sword.SetMakeIndex(7);
    blank.SetwIndex(0);
    p.worn = {{1, &sword}, {150, &blank}};
  }
  // Clears the global even when an assertion ends a test early, so the setting can't leak into the
  // next one.
  void TearDown() override { g_boKuafuServer.store(false); }
  std::unique_ptr<TNormNpc> npc = MakeNpc();
  NpcTestPlayer p;
  TUserItem sword, blank;
};

TEST_F(ItemNames, RenameNeedsTheFlagAndConsumesIt) {
  ChangeUseItemName(*npc, &p, 1, "Dawn");
  EXPECT_EQ(sword.GetSGName(), "");  // no flag: nothing
  EXPECT_TRUE(p.updated.empty());

  p.changeNameFlag = true;
  ChangeUseItemName(*npc, &p, 1, "Dawn");
  EXPECT_FALSE(p.changeNameFlag);
  EXPECT_EQ(g_ItemExAbil().GetCustomItemName(sword, 1002), "Dawn");
  EXPECT_EQ(sword.GetValue(kItemValueCustomName), 1);
  ASSERT_EQ(p.updated.size(), 1u);
  EXPECT_EQ(p.updated[0], &sword);

  ChangeUseItemName(*npc, &p, 1, "Dusk");  // the flag went with the first rename
  EXPECT_EQ(sword.GetSGName(), "Dawn");

  p.changeNameFlag = true;
  ChangeUseItemName(*npc, &p, 1, "");
  EXPECT_EQ(sword.GetSGName(), "");
  EXPECT_EQ(sword.GetValue(kItemValueCustomName), 0);
  // Two updates in total: one for "Dawn" and one for clearing the name. The refused "Dusk" sent
  // none.
  EXPECT_EQ(p.updated.size(), 2u);
}

TEST_F(ItemNames, SlotsWithoutARenameableItemOnlyConsumeTheFlag) {
  for (int slot : {-1, 151, 2, 150}) {  // outside, empty, no definition index
    SCOPED_TRACE(slot);
    // Set again each round because the call clears it even when no item is renamed.
    p.changeNameFlag = true;
    ChangeUseItemName(*npc, &p, slot, "X");
    EXPECT_FALSE(p.changeNameFlag);
  }
  EXPECT_EQ(blank.GetSGName(), "");
  EXPECT_TRUE(p.updated.empty());
}

TEST_F(ItemNames, CrossServerNodeRenamesNothing) {
  g_boKuafuServer.store(true);
  ChangeUseItemNameEx(*npc, &p, &sword, "Dawn");
  ChangeUseItemNameEx(*npc, &p, nullptr, "Dawn");
  EXPECT_EQ(sword.GetSGName(), "");
  EXPECT_TRUE(p.updated.empty());
  g_boKuafuServer.store(false);
  // changeNameFlag is still false here, so this entry point renames the given item without it.
  ChangeUseItemNameEx(*npc, &p, &sword, "Dawn");
  EXPECT_EQ(sword.GetSGName(), "Dawn");
}

}  // namespace
}  // namespace quarn::test
