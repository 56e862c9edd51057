// How others see a real player: the description record takes the light in
// hand, the name-colour level and the castle from the player; and the level
// of a learned skill that spells read.
#include <cstring>
#include <tuple>

#include "PlayerTestKit.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CharDescRcd.h"

namespace quarn::test {
namespace {

constexpr int kCandle = 3001, kTorch = 3002, kDescRing = 3003;

// The least a guild needs for the record: it is open and has an id. Both players of the castle
// test share one, so the guild itself cannot explain a difference between them.
class GuildOf : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  std::string GuildID() const override { return "G1"; }
};

class CastleOf : public ICreatureCastle {
 public:
  const TBaseObject* member = nullptr;
  bool InWarArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return false; }
  TGuildWarSide WarSide(const ICreatureGuild*) override { return TGuildWarSide::None; }
  // Only the one creature set in member belongs to the castle. The name is written on success
  // alone and otherwise left as the caller had it.
  bool IsMember(const TBaseObject* p, std::string& name) override {
    if (p != member) return false;
    name = "Sabuk";
    return true;
  }
};

class PlayDesc : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    auto t = std::make_unique<TItemTables>();
    // The columns are index, StdMode and Shape. The ring has the torch's shape 2 but another mode,
    // so it shows that shape alone does not make a light.
    for (auto [idx, mode, shape] :
         {std::tuple{kCandle, 30, 1}, std::tuple{kTorch, 30, 2}, std::tuple{kDescRing, 22, 2}}) {
      auto d = std::make_unique<TItem>();
      d->nIdx = idx;
      d->Name = "item" + std::to_string(idx);
      d->StdMode = static_cast<std::uint16_t>(mode);
      d->Shape = static_cast<std::uint32_t>(shape);
      t->m_ItemList.add(std::move(d));
    }
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
  }
  // The global pointers are cleared before the base teardown, as the item manager is a member of
  // this fixture and goes with it.
  void TearDown() override {
    SetCreatureCastle(nullptr);
    SetItemManager(nullptr);
    PlayerTest::TearDown();
  }
  static void Hold(TPlayObject* p, int idx) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->SetMakeIndex(idx);
    it->SetDura(1000);
    it->DuraMax = 1000;
    // Assigning frees the item held before, so a test can call Hold again and again on one player.
    p->Bodyt().Getpm_AllUseItems()[U_RIGHTHAND] = std::move(it);
  }
  static TCharDescRcd Desc(TPlayObject* p) {
    // No viewer is given, so the record is asked for without anybody's point of view. The bytes
    // are then copied into the struct, as the string holds the record in its wire form.
    const std::string b = p->GetCharDesc(0, nullptr, true);
    TCharDescRcd r;
    EXPECT_EQ(b.size(), sizeof r);
    std::memcpy(&r, b.data(), sizeof r);
    return r;
  }
  TItemMagange mgr;
};

TEST_F(PlayDesc, LightInHandAndNameColourLevel) {
  TPlayObject* p = MakePlayer();
  EXPECT_EQ(Desc(p).Candle, 0) << "nothing in hand";
  struct Row {
    int item;
    // For the two lights this equals their Shape; the ring has to give 0.
    std::uint8_t candle;
  } rows[] = {{kCandle, 1}, {kTorch, 2}, {kDescRing, 0}};
  for (const Row& r : rows) {
    Hold(p, r.item);
    EXPECT_EQ(Desc(p).Candle, r.candle) << r.item;
  }

  // A level for each full 100 points, stopping at 2: 99 gives 0, 100 gives 1, and both 250 and 900
  // give 2. The flag gives 3 even with no points at all.
  struct Pk {
    std::int32_t points;
    bool flagged;
    std::int32_t level;
  } pks[] = {{99, false, 0}, {100, false, 1}, {250, false, 2}, {900, false, 2}, {0, true, 3}};
  for (const Pk& k : pks) {
    p->Abil().m_nPkPoint = k.points;
    p->m_boPKFlag = k.flagged;
    EXPECT_EQ(std::int32_t{Desc(p).pklv}, k.level) << k.points << "/" << k.flagged;
  }
}

TEST_F(PlayDesc, IntervalsAndMountAreThePlayersOwn) {
  TPlayObject* p = MakePlayer();
  p->m_nWalkSpeed = 610;
  p->m_nNextHitTime = 870;
  p->m_nMagicHitTime = 720;
  p->m_dwHorseAppr = 40;
  const TCharDescRcd r = Desc(p);
  // The braces copy the field into a plain integer before the check takes it by reference, because
  // fields of this byte-packed record need not be aligned. Walking and running both report the one
  // walk speed.
  EXPECT_EQ(std::int32_t{r.WalkCurrSpeed}, 610);
  EXPECT_EQ(std::int32_t{r.RunCurrSpeed}, 610);
  EXPECT_EQ(std::int32_t{r.AttackCurrSpeed}, 870);
  EXPECT_EQ(std::int32_t{r.MagicCurrSpeed}, 720);
  EXPECT_EQ(std::uint32_t{r.HorseAppr}, 40u);
}

// Others see the recoloured helmet, weapon and dress: each worn item's
// colour text becomes its mask; no item, no colour or a text that is no
// colour leaves 0.
TEST_F(PlayDesc, WornColoursShowAsMasks) {
  TPlayObject* p = MakePlayer();
  auto wear = [&](int slot, const std::string& colour) {
    auto it = std::make_unique<TUserItem>();
    // The same ring definition goes into each slot, so only the slot and the colour text can make
    // a difference.
    it->SetwIndex(kDescRing);
    it->SetMakeIndex(100 + slot);
    it->FColorMask = colour;
    p->Bodyt().Getpm_AllUseItems()[slot] = std::move(it);
  };
  TCharDescRcd r = Desc(p);
  EXPECT_EQ(std::uint32_t{r.HelmetColorMask}, 0u);
  wear(U_HELMET, "#FF8000");
  wear(U_WEAPON, "#00ff00");
  wear(U_DRESS, "red");
  r = Desc(p);
  // The digits after "#" are read as one hexadecimal number, in upper or lower case. A word such
  // as "red" has no "#" and gives 0.
  EXPECT_EQ(std::uint32_t{r.HelmetColorMask}, 0xFF8000u);
  EXPECT_EQ(std::uint32_t{r.WeaponColorMask}, 0x00FF00u);
  EXPECT_EQ(std::uint32_t{r.DressColorMask}, 0u);
  // G is not a hexadecimal digit, so the whole text is refused; the valid "12" before it does not
  // count.
  wear(U_DRESS, "#12G4");
  EXPECT_EQ(std::uint32_t{Desc(p).DressColorMask}, 0u);
  wear(U_DRESS, "#123456789");
  EXPECT_EQ(std::uint32_t{Desc(p).DressColorMask}, 0u) << "longer than a mask";
}

// The mount state a client is told: 1 while riding.
TEST_F(PlayDesc, TheMountStateIsThePlayersOwn) {
  TPlayObject* p = MakePlayer();
  for (std::uint32_t appr : {40u, 0u}) {
    // Drops what the round before sent, so the body found below belongs to this change.
    gate.Clear();
    p->m_dwHorseAppr = appr;
    p->OnIntValueChg(nHorseState, false);
    std::string body;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == SM_IntChg) body = m.body;
    // The value is 1 for any mount and not its appearance number: 40 gives 1 and 0 gives 0.
    EXPECT_EQ(body, std::string(R"({"type":1,"Value":)") + (appr ? "1" : "0") + R"(,"userid":"U_Hero1"})");
  }
}

TEST_F(PlayDesc, CastleOfTheGuildShowsOnlyForItsMembers) {
  TPlayObject* p = MakePlayer("Ann");
  TPlayObject* q = MakePlayer("Bob");
  GuildOf guild;
  CastleOf castle;
  castle.member = p;
  SetCreatureCastle(&castle);
  // Guild and guild name are the same for both, so membership in the castle is all that sets Ann
  // and Bob apart.
  for (TPlayObject* x : {p, q}) {
    x->m_MyGuild = &guild;
    x->m_sGuildName = "Clan";
  }
  const TCharDescRcd a = Desc(p), b = Desc(q);
  EXPECT_TRUE(a.boHaveGuild && a.boHaveCastle);
  EXPECT_EQ(a.CastleName.Get(), "Sabuk");
  EXPECT_TRUE(b.boHaveGuild);
  EXPECT_FALSE(b.boHaveCastle);
  EXPECT_EQ(b.CastleName.Get(), "");
}

TEST_F(PlayDesc, TheStallNameShowsWhileTheStallIsOpen) {
  TPlayObject* p = MakePlayer();
  p->m_sStallName = "Potions";
  EXPECT_EQ(Desc(p).StallName.Get(), "");
  // The qualified name picks the flag held by the TCellCreature base. The name was set before, so
  // opening the stall is the only change between the two checks.
  p->TCellCreature::m_boStallFlag = true;
  EXPECT_EQ(Desc(p).StallName.Get(), "Potions");
}

TEST_F(PlayDesc, LearnedSkillLevel) {
  TPlayObject* p = MakePlayer();
  // The first two values are the skill's id and its level; the lookup finds skill 39 by the first
  // and returns the second through lv.
  p->m_MagicList.push_back({39, 3, 0, 0, 0});
  std::uint8_t lv = 0;
  EXPECT_TRUE(p->LearnedMagicLevel(39, lv));
  EXPECT_EQ(lv, 3);
  EXPECT_FALSE(p->LearnedMagicLevel(40, lv));
}

}  // namespace
}  // namespace quarn::test
