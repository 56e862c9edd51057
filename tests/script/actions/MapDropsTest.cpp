// ADDMONDROP on real monsters: the named items join the drops of the
// player's chosen monster unless a player stands at the top of its master
// chain; unknown and empty names are skipped; each item notes the player.
#include <memory>
#include <string>
#include <vector>

#include "../dispatch/DispatchTestKit.h"
#include "script/actions/MapActions.h"
#include "world/creature/BaseObjectOwned.h"

namespace quarn::test {
namespace map_drops {

constexpr std::int32_t kAddMonDrop = 904;

class MapDrops : public DispatchActionsTest {
 protected:
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterMapActions();
    SetItemManager(&mgr);
  }
  void TearDown() override {
    SetItemManager(nullptr);
    DispatchActionsTest::TearDown();
  }
  TBaseObject* Mon(TBaseObject* master = nullptr) {
    mons.push_back(std::make_unique<TBaseObject>());
    TBaseObject* m = mons.back().get();
    m->m_nType = CRET_MON;
    m->m_wRaceServer = 80;
    m->m_Master = master;
    m->Abil().m_WAbil.HP = 10;
    return m;
  }
  std::vector<std::unique_ptr<TBaseObject>> mons;
};

TEST_F(MapDrops, ItemsJoinAMonstersDropsUnlessAPlayerHeadsItsMasterChain) {
  TPlayObject* p = Player();
  TPlayObject* owner = Player("Owner");
  TBaseObject* free = Mon();
  TBaseObject* underMon = Mon(Mon());
  TBaseObject* petOfPlayer = Mon(owner);
  TBaseObject* deepPet = Mon(Mon(owner));
  TBaseObject* dead = Mon();
  dead->m_boDeath = true;
  struct Case {
    const char* name;
    TBaseObject* target;
    std::string items;
    std::size_t drops;
  } cases[] = {
      {"a free monster", free, "金创药|木剑", 2},
      {"a monster's slave", underMon, "金创药", 1},
      {"a player's pet", petOfPlayer, "金创药", 0},
      {"a pet of a player's pet", deepPet, "金创药", 0},
      {"a dead monster", dead, "金创药", 0},
      {"a player", owner, "金创药", 0},
      {"unknown and empty names skipped", Mon(), "|金创药||无名|木剑|", 2},
      {"10,000 bars and no name", Mon(), std::string(10000, '|'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p->m_Otherbject = c.target;
    Run(p, {DispatchLine(kAddMonDrop, {c.items})});
    const auto& list = c.target->Owned().m_ItemList;
    ASSERT_EQ(list.size(), c.drops);
    for (const auto& it : list) EXPECT_EQ(it->_TempUserID, p->m_sUserID);
  }
  p->m_Otherbject = nullptr;
  Run(p, {DispatchLine(kAddMonDrop, {"金创药"})});  // nobody chosen: nothing
}

}  // namespace map_drops
}  // namespace quarn::test
