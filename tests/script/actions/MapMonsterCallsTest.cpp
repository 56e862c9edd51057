// The monster and map actions that act for the player with real monsters
// of the player's map (A): RECALLMOB's slave or cart and its bounds,
// MONITEMS and MONITEMSEX rolling a dead monster's loot again, RANGEHARM by
// the player or by the monster the line's target selector chose; and
// MOVEMAPPLAY, which B's thread carries out for every player of B.
#include <mutex>

#include "../../player/PlayerTestKit.h"
#include "MapThreadKit.h"
#include "engine/drops/MonDrops.h"
#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/CarMonster.h"
#include "script/dispatch/DispatchKit.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/thread/PlayManager.h"

namespace quarn::test {
namespace map_monster_calls {

constexpr std::int32_t kRecallMob = 68, kMonItems = 567, kMonItemsEx = 897, kRangeHarm = 566, kMoveMapPlay = 3;

// What the actions reach of the server's death world: a summon is made by
// the map's monster manager beside its owner; drop rolls are noted.
class CallsDeathWorld : public ICreatureDeathWorld {
 public:
  CallsDeathWorld() { SetCreatureDeathWorld(this); }
  ~CallsDeathWorld() override { SetCreatureDeathWorld(nullptr); }
  TBaseObject* RegenMonsterByName(TEnvirnoment* envir, std::int32_t x, std::int32_t y, const std::string& name,
                                  TBaseObject* owner) override {
    TMonManage* mm = MonManageOf(envir);
    if (!mm) return nullptr;
    TBaseObject* const holder = owner;
    return mm->RegenMonsterByName(x, y, name, false, owner ? static_cast<std::int8_t>(owner->m_btDirection) : 0,
                                  owner ? &holder : nullptr);
  }
  struct Roll {
    std::string name;
    std::int32_t x = 0, y = 0;
  };
  void RollMonsterDrops(TDropMonster& mon, IDropKiller*) override {
    std::lock_guard<std::mutex> g(m_mu);
    const auto* o = static_cast<const TBaseObject*>(mon.pObject);
    m_rolls.push_back({mon.sCharName, o ? o->m_nCurrX : -1, o ? o->m_nCurrY : -1});
  }
  std::vector<Roll> Rolls() {
    std::lock_guard<std::mutex> g(m_mu);
    return m_rolls;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_mu);
    m_rolls.clear();
  }

 private:
  std::mutex m_mu;
  std::vector<Roll> m_rolls;
};

class MapMonsterCalls : public map_thread_kit::MapThreads {
 protected:
  void SetUp() override {
    MapThreads::SetUp();
    Publish({MonDef("Hen", 51), MonDef("Deer", 52), MonDef("Boss", 80, 1000, 1), MonDef("Mon", 80),
             MonDef("Cart", 128)});
    OnWorld([&] {
      player->SetConnection(7, 0, 3);
      player->Abil().m_WAbil.HP = player->Abil().m_WAbil.MaxHP = 100;
    });
  }
  void TearDown() override {
    // The summons live in A's run list only: they leave with the test.
    OnWorld([&] {
      for (TBaseObject* s : player->m_SlaveList) {
        MonManageOf(a)->delMon(s);
        a->DeleteFromMap(s->m_nCurrX, s->m_nCurrY, OS_MOVINGOBJECT, s);
        delete s;
      }
      player->m_SlaveList.clear();
      player->m_ObjCar = nullptr;
    });
    MapThreads::TearDown();
  }
  // A monster made on A at (x, y).
  TBaseObject* MonOnA(const std::string& name, int x, int y) {
    TBaseObject* m = nullptr;
    OnWorld([&] { m = MonManageOf(a)->RegenMonsterByName(x, y, name, false, 0, nullptr); });
    EXPECT_NE(m, nullptr) << name;
    return m;
  }
  // One line for the player on A, with its target word.
  void LineOnA(std::int32_t code, const std::vector<std::string>& params, const std::string& target) {
    TQuestActionInfo line;
    line.nCMDCode = code;
    line.sOtherPlayer = target;
    for (std::size_t i = 0; i < params.size(); ++i) {
      line.Param(static_cast<int>(i) + 1) = params[i];
      line.NParam(static_cast<int>(i) + 1) = std::atoll(params[i].c_str());
    }
    OnWorld([&] {
      TScriptPlayerRef ref(player.get());
      const std::string label = "@main";
      std::vector<TQuestActionInfo> lines{line};
      TNpcRun r{*npc, ref.get(), label, {}};
      ScriptNpcCommands().RunActions(r, lines);
    });
  }
  std::vector<TSentMsg> Sent(std::int32_t ident) {
    std::vector<TSentMsg> out;
    for (const TSentMsg& m : gateOut.Sent())
      if (m.head.Ident == ident) out.push_back(m);
    return out;
  }
  CallsDeathWorld deaths;
  CaptureGate gateOut;
};

// RECALLMOB: the level is capped by the settings and never below 0; the
// lifetime is the line's minutes, else the settings' hours, else ten days,
// and never beyond what the slave's royalty time holds; the colour flags;
// the client is told 745.
TEST_F(MapMonsterCalls, RecallMobMakesASlaveWithItsLevelLifetimeAndColours) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nBaoBaoMaxLevel = 7;
    c.nBBMutinyTime = 0;
  });
  const std::int64_t now = GetUnixTime();
  struct Case {
    const char* name;
    std::vector<std::string> params;
    int level;
    std::int64_t royalty;  // Unix time
    bool autoColour, fixColour;
    int colourIdx;
  };
  const Case cases[] = {
      {"level 99 capped at 7, ten days", {"Hen", "99", "0", "", "0", "9"}, 7, now + 864000, false, false, 0},
      {"5 minutes, a colour index", {"Hen", "3", "5", "0", "3", "0"}, 3, now + 300, false, true, 2},
      {"a level below 0 is 0", {"Hen", "-3", "1", "1x", "3", "0"}, 0, now + 60, true, false, 0},
      {"2^31 minutes end at the last 32-bit second", {"Hen", "1", "2147483648", "", "", ""}, 1, INT32_MAX, false,
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gateOut.Clear();
    const std::size_t before = player->m_SlaveList.size();
    ActOnA(kRecallMob, c.params);
    OnWorld([&] {
      ASSERT_EQ(player->m_SlaveList.size(), before + 1);
      TBaseObject* s = player->m_SlaveList.back();
      EXPECT_EQ(s->m_Master, player.get());
      EXPECT_EQ(s->m_btSlaveExpLevel, c.level);
      EXPECT_EQ(s->m_btSlaveMakeLevel, 3);
      EXPECT_NEAR(static_cast<double>(s->m_nMasterRoyaltyTime), static_cast<double>(c.royalty), 2.0);
      EXPECT_EQ(s->m_boAutoChangeColor, c.autoColour);
      EXPECT_EQ(s->m_boFixColor, c.fixColour);
      if (c.fixColour) EXPECT_EQ(s->m_nFixColorIdx, c.colourIdx);
      EXPECT_EQ(player->m_ObjCar, nullptr);
    });
    const auto told = Sent(SM_DOGDIE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].head.Recog, 1);
    EXPECT_EQ(told[0].head.Param, std::atoi(c.params[5].c_str()));
    EXPECT_EQ(told[0].body, "");
  }
  // The settings' hours when the line gives no minutes.
  g_DataConfig.Modify([](TGameConfig& c) { c.nBBMutinyTime = 2; });
  ActOnA(kRecallMob, {"Hen", "1", "0"});
  OnWorld([&] {
    EXPECT_NEAR(static_cast<double>(player->m_SlaveList.back()->m_nMasterRoyaltyTime),
                static_cast<double>(now + 7200), 2.0);
  });
  // A monster nobody defines: no slave, nothing told.
  gateOut.Clear();
  const std::size_t before = player->m_SlaveList.size();
  ActOnA(kRecallMob, {"Nobody", "1", "0"});
  EXPECT_EQ(player->m_SlaveList.size(), before);
  EXPECT_TRUE(Sent(SM_DOGDIE).empty());
}

// An escort cart follows the player, with the lost range of the player's
// client kind, and becomes the player's cart.
TEST_F(MapMonsterCalls, RecallMobOfACartMakesItThePlayersFollowingCart) {
  struct Case {
    std::uint8_t clientType;
    int lostRange;
  } cases[] = {{0, 11}, {2, 8}};
  for (const Case& c : cases) {
    OnWorld([&] { player->m_btClientType = c.clientType; });
    ActOnA(kRecallMob, {"Cart", "0", "0"});
    OnWorld([&] {
      auto* cart = dynamic_cast<TCarMonster*>(player->m_SlaveList.back());
      ASSERT_NE(cart, nullptr);
      EXPECT_EQ(cart->m_btCarType, 2);
      EXPECT_EQ(cart->m_nLostRange, c.lostRange);
      EXPECT_FALSE(cart->m_boCarLiveAtMasterOffLine);
      EXPECT_EQ(player->m_ObjCar, cart);
    });
  }
}

// MONITEMS rolls the loot of the dead monster of the player's kill label,
// at most 20 times, only for its killer; MONITEMSEX rolls a named monster's
// loot at that monster's place, by a stand-in that is freed after the map
// it names (the kit frees the maps first).
TEST_F(MapMonsterCalls, MonItemsRollTheKillLabelsMonsterLootForItsKiller) {
  TBaseObject* hen = MonOnA("Hen", 12, 14);
  ASSERT_NE(hen, nullptr);
  OnWorld([&] {
    hen->m_boDeath = true;
    hen->m_ExpHitter = player.get();
    player->m_ParamBaseObjStru = hen->FStru;
  });
  struct Case {
    const char* count;
    std::size_t rolls;
  } cases[] = {{"2", 2}, {"2147483648", 20}, {"-1", 0}, {"0", 0}};
  for (const Case& c : cases) {
    deaths.Clear();
    ActOnA(kMonItems, {c.count});
    EXPECT_EQ(deaths.Rolls().size(), c.rolls) << c.count;
  }
  // Another's kill, a live monster, no monster: nothing.
  deaths.Clear();
  OnWorld([&] { hen->m_ExpHitter = nullptr; });
  ActOnA(kMonItems, {"1"});
  OnWorld([&] {
    hen->m_ExpHitter = player.get();
    hen->m_boDeath = false;
  });
  ActOnA(kMonItems, {"1"});
  OnWorld([&] {
    hen->m_boDeath = true;
    player->m_ParamBaseObjStru.Clear();
  });
  ActOnA(kMonItems, {"1"});
  EXPECT_TRUE(deaths.Rolls().empty());

  // MONITEMSEX: the named monster's loot at the hen's place, the first
  // round now (the later rounds come by the player's delayed message).
  OnWorld([&] {
    hen->m_boDeath = false;  // the subject only has to live
    player->m_ParamBaseObjStru = hen->FStru;
  });
  ActOnA(kMonItemsEx, {"Deer", "3", "500"});
  auto rolls = deaths.Rolls();
  ASSERT_EQ(rolls.size(), 1u);
  EXPECT_EQ(rolls[0].name, "Deer");
  EXPECT_EQ(rolls[0].x, 12);
  EXPECT_EQ(rolls[0].y, 14);
  // Without a live subject nothing is made.
  deaths.Clear();
  OnWorld([&] { player->m_ParamBaseObjStru.Clear(); });
  ActOnA(kMonItemsEx, {"Deer", "3", "500"});
  EXPECT_TRUE(deaths.Rolls().empty());
}

// PLAYEFFECT with the target word "M" shows the effect on the monster the
// player is engaged with, not on the player; without a target word on the
// player.
TEST_F(MapMonsterCalls, PlayEffectMarksTheChosenMonster) {
  RegisterClientActions();
  TBaseObject* mon = MonOnA("Mon", 8, 8);
  ASSERT_NE(mon, nullptr);
  OnWorld([&] { player->m_Otherbject = mon; });
  LineOnA(396, {"spark", "0", "0", "1", "0", "0"}, "M");
  ActOnA(396, {"glow", "0", "0", "1", "0", "0"});
  std::string onMon, onPlayer;
  OnWorld([&] {
    onMon = mon->GetPeopleEffect(nullptr);
    onPlayer = player->GetPeopleEffect(nullptr);
    player->m_Otherbject = nullptr;
  });
  EXPECT_NE(onMon.find("spark"), std::string::npos) << onMon;
  EXPECT_EQ(onMon.find("glow"), std::string::npos) << onMon;
  EXPECT_EQ(onPlayer.find("spark"), std::string::npos) << onPlayer;
  EXPECT_NE(onPlayer.find("glow"), std::string::npos) << onPlayer;
}

// RANGEHARM: the player hits the monsters of the square (target kind 2);
// with the target word "M" the monster the player is engaged with is the
// one that hits, here the player (target kind 1); a chosen monster that has
// died leaves the player as the actor.
TEST_F(MapMonsterCalls, RangeHarmIsDoneByThePlayerOrTheChosenMonster) {
  TBaseObject* near1 = MonOnA("Mon", 8, 8);
  TBaseObject* near2 = MonOnA("Mon", 9, 10);
  TBaseObject* far = MonOnA("Mon", 20, 20);
  ASSERT_TRUE(near1 && near2 && far);
  OnWorld([&] {
    for (TBaseObject* m : {near1, near2, far}) m->Abil().m_WAbil.HP = m->Abil().m_WAbil.MaxHP = 100;
    a->AddToMap(5, 5, OS_MOVINGOBJECT, player.get());
  });
  // Fixed loss of 30 within 2 cells of (8, 8), monsters only.
  ActOnA(kRangeHarm, {"8", "8", "2", "0", "6", "30", "0", "2", "0", "0"});
  OnWorld([&] {
    EXPECT_EQ(near1->Abil().m_WAbil.HP, 70);
    EXPECT_EQ(near2->Abil().m_WAbil.HP, 70);
    EXPECT_EQ(far->Abil().m_WAbil.HP, 100);
    EXPECT_EQ(player->Abil().m_WAbil.HP, 100);
    player->m_Otherbject = near1;
  });
  // The chosen monster hits the players within 1 cell of (5, 5).
  LineOnA(kRangeHarm, {"5", "5", "1", "0", "6", "10", "0", "1", "0", "0"}, "M");
  OnWorld([&] {
    EXPECT_EQ(player->Abil().m_WAbil.HP, 90);
    EXPECT_EQ(near1->Abil().m_WAbil.HP, 70);
    near1->m_boDeath = true;
  });
  // Dead, it harms nobody: the player does (monsters only, as the line says).
  LineOnA(kRangeHarm, {"8", "8", "2", "0", "6", "10", "0", "2", "0", "0"}, "M");
  OnWorld([&] {
    EXPECT_EQ(near2->Abil().m_WAbil.HP, 60);
    EXPECT_EQ(player->Abil().m_WAbil.HP, 90);
    player->m_Otherbject = nullptr;
    a->DeleteFromMap(5, 5, OS_MOVINGOBJECT, player.get());
  });
  // Ranges that reach off the map are cut to it; a range below 0 hits nobody.
  ActOnA(kRangeHarm, {"0", "0", "1000000", "0", "6", "5", "0", "2", "0", "0"});
  ActOnA(kRangeHarm, {"9", "10", "-1", "0", "6", "50", "0", "2", "0", "0"});
  OnWorld([&] {
    EXPECT_EQ(near2->Abil().m_WAbil.HP, 55);
    EXPECT_EQ(far->Abil().m_WAbil.HP, 95);
  });
}

// MOVEMAPPLAY from A names B: B's thread moves each player of B to the
// point, or to a random cell when X and Y are 0; an unknown map moves
// nobody.
TEST_F(MapMonsterCalls, MoveMapPlayMovesEveryPlayerOfTheMapOnItsThread) {
  std::unique_ptr<TPlayObject> other;
  OnB([&] {
    other = PlayerOn(b, "Other", 20, 20);
    b->AddToMap(20, 20, OS_MOVINGOBJECT, other.get());
    PlayManageOf(b)->AddPlayer(other.get());
  });
  auto at = [&] {
    std::pair<int, int> p;
    OnB([&] { p = {other->m_nCurrX, other->m_nCurrY}; });
    return p;
  };
  ActOnA(kMoveMapPlay, {"Nowhere", "B", "12", "13"});
  EXPECT_EQ(at(), std::make_pair(20, 20));
  Hold();
  ActOnA(kMoveMapPlay, {"B", "B", "12", "13"});
  EXPECT_EQ(other->m_nCurrX, 20) << "moved by the caller's thread";
  Release();
  EXPECT_EQ(at(), std::make_pair(12, 13));
  ActOnA(kMoveMapPlay, {"B", "B", "0", "0"});
  const auto random = at();
  EXPECT_NE(random, std::make_pair(12, 13));
  OnB([&] {
    EXPECT_EQ(other->m_PEnvir, b);
    EXPECT_TRUE(b->CanWalk(random.first, random.second, true));
    PlayManageOf(b)->DelPlayer(other.get());
    b->DeleteFromMap(other->m_nCurrX, other->m_nCurrY, OS_MOVINGOBJECT, other.get());
    other.reset();
  });
}

}  // namespace map_monster_calls
}  // namespace quarn::test
