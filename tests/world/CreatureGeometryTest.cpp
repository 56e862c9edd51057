// Geometry fallbacks, confinement points and map quests.
#include "CreatureMotionKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/maps/EnvirServices.h"

namespace quarn::test {
namespace {

// The 10 by 6 map has one open cell at (2,2), closed in by eight wall cells. That cell serves the
// no-way-out cases, and column 0 serves the off-map cases.
class GeometryTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    map = AddMap("g", {"..........",   // y 0
                       ".###......",   // y 1
                       ".#.#......",   // y 2
                       ".###......",   // y 3
                       "..........",   // y 4
                       ".........."});
  }
  TEnvirnoment* map = nullptr;
};

TEST_F(GeometryTest, FallbacksAsATable) {
  Mover* boxed = Spawn("boxed", map, 2, 2);
  Mover* edge = Spawn("edge", map, 0, 4);
  On(map, [&] {
    std::int32_t x = -1, y = -1;
    std::uint8_t d = DR_UP;
    EXPECT_FALSE(boxed->GetNearPosition(d, x, y, true));  // walled in: its own cell
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 2));
    EXPECT_EQ(d, DR_UP);

    // The rows run in order and share state: "front 5 up" sets no direction itself and relies on
    // the DR_UP left by the row before it. From (0,4), two steps up give (0,2), while five would
    // give y -1, so the creature's own cell comes back.
    struct Case {
      const char* name;
      std::function<void(std::int32_t&, std::int32_t&)> call;
      std::int32_t wx, wy;
    } cases[] = {
        {"front 2 up", [&](auto& a, auto& b) { edge->m_btDirection = DR_UP; edge->GetFrontPosition(a, b, 2); }, 0, 2},
        {"front 5 up, off the map", [&](auto& a, auto& b) { edge->GetFrontPosition(a, b, 5); }, 0, 4},
        {"back of up-right at x 0",
         [&](auto& a, auto& b) { edge->m_btDirection = DR_UPRIGHT; edge->GetBackPosition(a, b); }, 0, 4},
        {"position of direction 9", [&](auto& a, auto& b) { edge->GetPositionEx(9, a, b); }, 0, 4},
        {"position right", [&](auto& a, auto& b) { edge->GetPositionEx(DR_RIGHT, a, b); }, 1, 4},
        {"edge of range 0", [&](auto& a, auto& b) { edge->GetEdgePosition(a, b, 5, 5, 0); }, 0, 0},
        {"line without a free cell keeps the preset",
         [&](auto& a, auto& b) {
           // The cell above (2,2) is a wall, so the call has nothing to report. Presets other than
           // -9 prove that it leaves both outputs alone instead of resetting them.
           a = 77, b = 78;
           boxed->GetDirectPosition(a, b, 2, 2, 1, DR_UP, 0);
         },
         77, 78},
        {"line with a bad direction keeps the preset",
         [&](auto& a, auto& b) {
           a = 77, b = 78;
           boxed->GetDirectPosition(a, b, 2, 2, 3, 11, 0);
         },
         77, 78},
        {"empty cell at the corner: off the map", [&](auto& a, auto& b) { edge->GetEmptyPosition(0, 4, 1, a, b); }, -1, 3},
    };
    for (const Case& c : cases) {
      // No row expects -9, so a call that fails to write an output it should write shows up as a
      // mismatch.
      std::int32_t a = -9, b = -9;
      c.call(a, b);
      EXPECT_EQ(std::make_pair(a, b), std::make_pair(c.wx, c.wy)) << c.name;
    }
    // The opposite direction lies four steps round the eight: 4 gives 0 and 1 gives 5. A direction
    // out of range, such as 9, gives 0.
    EXPECT_EQ(TBaseObject::GetBackDir(4), 0);
    EXPECT_EQ(TBaseObject::GetBackDir(9), 0);
    EXPECT_EQ(TBaseObject::GetBackDir(1), 5);
    EXPECT_EQ(boxed->GetBlockedNearCount(), 8);
    EXPECT_EQ(boxed->GetDirectTarget(3, 42, 0), nullptr);
  });
}

TEST_F(GeometryTest, NearPositionSkipsPlayersOnly) {
  MovePlayer side;
  Mover* m = Spawn("m", map, 6, 4);
  Spawn("mon", map, 6, 3);
  On(map, [&] {
    std::int32_t x = 0, y = 0;
    std::uint8_t d = DR_UP;
    EXPECT_TRUE(m->GetNearPosition(d, x, y, false));  // a monster does not count
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(6, 3));
    // A false result does not mean that no cell was found. The upward cell (6,3) is refused
    // because of the monster, and the outputs still carry the next choice, (5,3).
    EXPECT_FALSE(m->GetNearPosition(d, x, y, true));  // now it does: d - 1 is next
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 3));
  });
}

TEST_F(GeometryTest, ConfinementPoints) {
  auto& sv = EnvirServices();
  // With this stub a point at x 4 with range 3 touches the zone, since 4 - 3 = 1, while those from
  // x 20 on stay clear. TearDown resets the services, so the stub ends with the test.
  sv.InSafeZoneEX = [](const std::string&, int x, int, int r) { return x - r <= 2; };
  EXPECT_EQ(map->CheckCanAddDurancePoint(4, 4, 3), -1);  // touches the safe zone
  // On a map with this flag the safe zone no longer rules a point out, so the same arguments now
  // give 1.
  map->Flag.boFight3Zone = true;
  EXPECT_EQ(map->CheckCanAddDurancePoint(4, 4, 3), 1);
  map->Flag.boFight3Zone = false;
  const std::int64_t now = GetUnixTime();
  // The point lies outside the 10 by 6 map and is still stored, so these checks work on
  // coordinates alone.
  map->AddDurancePoint(20, 20, 3, now + 60);
  // Two points must be at least the sum of their ranges apart: 3 + 3 = 6, so a distance of 5 is
  // refused and 6 is accepted.
  EXPECT_EQ(map->CheckCanAddDurancePoint(25, 20, 3), -2);
  EXPECT_EQ(map->CheckCanAddDurancePoint(26, 20, 3), 1);
  // The range excludes its own border: an offset of 2 is inside range 3, an offset of 3 is not.
  EXPECT_TRUE(map->CheckInDurancePoint(22, 18));
  EXPECT_FALSE(map->CheckInDurancePoint(23, 20));
  clock.Advance(61'000);  // expired: ignored, and dropped at the next addition
  EXPECT_FALSE(map->CheckInDurancePoint(22, 18));
  EXPECT_EQ(map->CheckCanAddDurancePoint(25, 20, 3), 1);
  map->AddDurancePoint(40, 40, 2, GetUnixTime() + 5);
  // The expired point at (20,20) was removed by the addition, otherwise the count would be 2.
  EXPECT_EQ(map->DurancePointCount(), 1u);

  Mover* m = Spawn("m", map, 5, 5);
  EXPECT_TRUE(m->InPtRange(9, 9));  // both outside
  // The creature at (5,5) is now inside a point while (9,9) is outside it, so the two no longer
  // count as being on the same side.
  map->AddDurancePoint(5, 5, 2, GetUnixTime() + 5);
  EXPECT_FALSE(m->InPtRange(9, 9));  // would cross the border
  m->m_boUnSettle = true;
  EXPECT_TRUE(m->InPtRange(9, 9));
}

TEST_F(GeometryTest, MapQuestsMatchByStoredNames) {
  std::vector<std::string> made;
  // The returned pointers are only numbers in order of creation and must not be dereferenced. The
  // refused quest with flag -1 creates no NPC, so Any is 1, Long 2, HenOnly 3 and Both 4.
  EnvirServices().CreateQuestNpc = [&](TEnvirnoment*, const std::string& s) -> TCellCreature* {
    made.push_back(s);
    return reinterpret_cast<TCellCreature*>(static_cast<std::intptr_t>(made.size()));
  };
  EXPECT_FALSE(map->CreateQuest(-1, 1, "Hen", "", "Q", false));
  EXPECT_TRUE(map->CreateQuest(5, 3, "*", "*", "Any", false));                     // never matches
  EXPECT_TRUE(map->CreateQuest(5, 1, "鸡鸡鸡鸡鸡鸡鸡鸡", "", "Long", false));        // 16 bytes: cut to 14
  EXPECT_TRUE(map->CreateQuest(5, 1, "Hen", "", "HenOnly", false));
  EXPECT_TRUE(map->CreateQuest(6, 0, "Deer", "Meat", "Both", true));
  // The value 3 passed in is stored as 1, and the name "*" is stored as an empty one.
  EXPECT_EQ(map->m_QuestList[0].nValue, 1);
  EXPECT_TRUE(map->m_QuestList[0].sMonName.empty());
  MovePlayer side;
  // Flag 5 is set for the quests that want 1. Flag 6 stays unset and reads as 0, which is what the
  // Deer quest wants.
  side.questFlags[5] = 1;
  Mover* hum = Spawn("hum", map, 8, 5, CRET_PLAYER, &side);
  auto npc = [](int i) { return reinterpret_cast<TCellCreature*>(static_cast<std::intptr_t>(i)); };
  EXPECT_EQ(map->GetQuestNPC(hum, "Hen", "", false), npc(3));
  EXPECT_EQ(map->GetQuestNPC(hum, "Hen", "Egg", false), nullptr);
  EXPECT_EQ(map->GetQuestNPC(hum, "鸡鸡鸡鸡鸡鸡鸡鸡", "", false), npc(2));  // compared cut as stored
  // Seven characters are exactly the 14 bytes stored, so they match as well; six make 12 bytes and
  // do not.
  EXPECT_EQ(map->GetQuestNPC(hum, "鸡鸡鸡鸡鸡鸡鸡", "", false), npc(2));
  EXPECT_EQ(map->GetQuestNPC(hum, "鸡鸡鸡鸡鸡鸡", "", false), nullptr);
  EXPECT_EQ(map->GetQuestNPC(hum, "Hen", "", true), nullptr);  // grouped quests only
  EXPECT_EQ(map->GetQuestNPC(hum, "Deer", "Meat", true), npc(4));
  Mover* mon = Spawn("mon", map, 9, 5);
  EXPECT_EQ(map->GetQuestNPC(mon, "Hen", "", false), nullptr);  // players only
}

}  // namespace
}  // namespace quarn::test
