// The resurrection ring end to end over loopback: the gate double and the
// login doubles around the real links, the real user engine and world
// thread. A player wearing the ring (attribute 118) is killed, stands
// again and is told the ring's cool-down (SM_SPRINGCD); killed again within
// the cool-down it stays dead.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/body/Body.h"
#include "magic/spell/SpRingMagic.h"
#include "magic/spell/SpellPlayerSide.h"
#include "player/PlayE2EKit.h"
#include "player/move/PlaySpellHooks.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureDeathServices.h"

namespace quarn::test {
namespace {

constexpr int kRing = 4118;
constexpr int kRingCD = 60;

// The ring answers of the creature core's death, as the server installs them.
class RingDeathWorld final : public ICreatureDeathWorld {
 public:
  RingDeathWorld() { SetCreatureDeathWorld(this); }
  ~RingDeathWorld() override { SetCreatureDeathWorld(nullptr); }
  std::int64_t GetRingCD(TBaseObject* o, std::int32_t id) override { return g_SpRingMagic.GetRingCD(o, id); }
  bool RingMagicRelive(TBaseObject* o) override { return g_SpRingMagic.RingMagicRelive(o); }
  void SendReliveResisTime(TBaseObject* o, std::int32_t s) override { g_SpRingMagic.SendReliveResisTime(o, s); }
};

class PlaySpringE2E : public PlayE2EFixture {
 protected:
  void SetUp() override {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kRing;
    d->Name = "RelivRing";
    d->StdMode = 22;
    for (auto [id, v] : {std::pair{118, 1}, {119, kRingCD}, {120, 50}, {121, 100}}) d->ValueList.push_back({id, 3, v, ""});
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    SetSpellPlayerSide(&PlayerSpellSide());
    PlayE2EFixture::SetUp();
  }
  void TearDown() override {
    PlayE2EFixture::TearDown();
    SetSpellPlayerSide(nullptr);
    SetItemManager(nullptr);
  }
  int Count(std::int32_t s, std::int32_t ident) {
    return static_cast<int>(std::count_if(got[s].begin(), got[s].end(),
                                          [&](const E2eMsg& m) { return m.head.Ident == ident; }));
  }
  TItemMagange mgr;
  RingDeathWorld deaths;
};

TEST_F(PlaySpringE2E, ARingedPlayerStandsAgainOnceWithinTheCoolDown) {
  TPlayObject* hero = Enter(1, E2eRecord("u1", "acc1", "Hero", 5, 5), 7);
  ASSERT_NE(hero, nullptr);
  // The death needs a killer; the player's own last hit serves (no other
  // client in view: the area refresh of a viewer reads the HP it is told
  // about off the world thread).
  TPlayObject* killer = hero;
  OnWorld([&] {
    auto ring = std::make_unique<TUserItem>();
    ring->SetwIndex(kRing);
    ring->ResetMakeIndex(4004118, 0);
    ring->DuraMax = 5000;
    ring->SetDura(5000);
    ring->btWhere = static_cast<std::int8_t>(U_RINGR);
    hero->Bodyt().Getpm_UseItems()[U_RINGR] = std::move(ring);
    hero->RecalcAbilitys();
  });
  ASSERT_EQ(hero->Abil().m_btResurrection, 1);
  ASSERT_EQ(hero->Abil().m_nResuCD, kRingCD);

  const std::int64_t before = GetUnixTime();
  OnWorld([&] {
    hero->m_LastHiter = killer;
    hero->Abil().SetHp(0);
  });
  ASSERT_TRUE(AwaitIdent(1, SM_SPRINGCD));
  const std::int64_t after = GetUnixTime();
  const E2eMsg* cd = Find(1, SM_SPRINGCD);
  EXPECT_EQ(cd->head.Recog, 0);
  EXPECT_EQ(cd->head.Param, 0);
  EXPECT_EQ(cd->head.Tag, 0);
  EXPECT_EQ(cd->head.Series, 0);
  const nlohmann::json j = nlohmann::json::parse(cd->text, nullptr, false);
  ASSERT_TRUE(j.is_object()) << cd->text;
  const std::int64_t end = j["Rings"][0]["SRCD"].get<std::int64_t>();
  EXPECT_GE(end, before + kRingCD);
  EXPECT_LE(end, after + kRingCD);
  EXPECT_EQ(cd->text, R"({"Rings":[{"SRId":118,"SRCD":)" + std::to_string(end) + "}]}");
  bool alive = false;
  ASSERT_TRUE(E2eWait([&] {
    OnWorld([&] { alive = !hero->m_boDeath && hero->Abil().GetHP() > 0; });
    return alive;
  }));
  OnWorld([&] { EXPECT_EQ(hero->Bodyt().UseItem(U_RINGR)->GetDura(), 4000); });

  // Killed again within the cool-down: no revival.
  OnWorld([&] {
    hero->m_LastHiter = killer;
    hero->Abil().SetHp(0);
  });
  bool dead = false;
  ASSERT_TRUE(E2eWait([&] {
    OnWorld([&] { dead = hero->m_boDeath; });
    return dead;
  }));
  Await(1, [](const std::vector<E2eMsg>&) { return false; }, 300);  // what else came
  EXPECT_EQ(Count(1, SM_SPRINGCD), 1);
}

}  // namespace
}  // namespace quarn::test
