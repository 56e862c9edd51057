// Groups, castles, the player faced, pets, slaves and the hero: bare
// players on a real map, slaves as real creatures, the subsystems above
// the script area through their installed reads.
#include "config/ConfigStore.h"
#include "support/MapFiles.h"
#include "world/creature/AnimalObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"
#include "script/conditions/CondReads.h"
#include "script/conditions/CondTestKit.h"

namespace quarn::test {
namespace {

// Checks conditions about the people and things around a player: who stands in front, which slaves
// and pets follow, and how a castle stands. The fixture puts the player on a small open map, and
// each test adds neighbours or slaves, or installs reads that answer for the castle and pet
// subsystems. Check then evaluates one line at a time against that state. The config, the reads
// and the map's entries outlive a single check, so the fixture's destructor puts them back.
constexpr std::int32_t kPoseDir = 110, kPoseGender = 112, kCheckMarry = 114, kPoseMarry = 115,
                       kCheckIsMaster = 121, kPoseIsMaster = 122, kSlaveCount = 125, kSlaveName = 132,
                       kCastleChangeDay = 155, kCastleWarDay = 156, kCastleDoor = 85, kSlaveInRange = 177,
                       kPetExist = 333, kPetAttackEff = 338, kWarSecret = 979, kWarPalace = 980,
                       kIsDefenseGuild = 81;

// Keeps one 30 by 30 map and undoes what a test changes around it. The map and the placed list
// hold plain pointers; the objects belong to other members, the base fixture or the test.
class SocialConds : public CondFixture {
 protected:
  SocialConds() {
    TMapFileData d;
    std::string err;
    EXPECT_TRUE(ParseMapFile(MapFileBytes(OpenMapRows(30, 30)), d, err)) << err;
    map.sMapName = "3";
    map.LoadCells(d);
    Place(*po, 10, 10, 2);
    // A copy of the whole config is kept because a test may switch options that other tests read
    // as well.
    if (const TGameConfig* c = g_DataConfig.Get()) saved = *c;
  }
  // The body runs before the members and the base fixture are destroyed, so every placed object
  // still exists while it is taken off the map. Removal uses the object's current coordinates; a
  // test that moves one by hand would leave its entry in the old cell.
  ~SocialConds() override {
    SetCondReads({});
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
    for (TBaseObject* o : placed) map.DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
  }
  // Sets the object's own position fields and enters it in the map cell, since front lookups go by
  // the cell and the conditions by the fields. The list remembers it for removal.
  void Place(TBaseObject& o, int x, int y, int dir) {
    o.m_PEnvir = &map;
    o.m_sMapName = map.sMapName;
    o.m_nCurrX = x;
    o.m_nCurrY = y;
    o.m_btDirection = static_cast<std::uint8_t>(dir);
    map.AddToMap(x, y, OS_MOVINGOBJECT, &o);
    placed.push_back(&o);
  }
  // A second player on the cell in front of the bare player.
  TPlayObject& Facing(int dir) {
    // The cell comes from the player's position and direction, so dir only sets where the newcomer
    // looks. Call this once per test: a second call would destroy the first newcomer while the map
    // still points at it.
    std::int32_t x = 0, y = 0;
    EXPECT_TRUE(po->GetFrontPosition(x, y));
    other = std::make_unique<TPlayObject>(false);
    other->m_sCharName = "Other";
    Place(*other, x, y, dir);
    return *other;
  }
  // The caller owns the slave and the player's list only borrows it. It gets coordinates but no
  // map cell, so the destructor has nothing to remove for it.
  std::unique_ptr<TAnimalObject> Slave(const std::string& name, int x, int y) {
    auto s = std::make_unique<TAnimalObject>();
    s->m_sCharName = name;
    s->m_PEnvir = &map;
    s->m_nCurrX = x;
    s->m_nCurrY = y;
    po->m_SlaveList.push_back(s.get());
    return s;
  }

  TEnvirnoment map;
  std::vector<TBaseObject*> placed;
  std::unique_ptr<TPlayObject> other;
  TGameConfig saved{};
};

TEST_F(SocialConds, ThePlayerFaced) {
  // The player looks in direction 2, so the opposite direction makes the two look at each other.
  TPlayObject& o = Facing(TBaseObject::GetBackDir(2));
  o.m_btGender = 1;
  // A partner's name is all it takes to count as married; the player has none and fails the same
  // test.
  o.m_sDearName = "Someone";
  po->m_sMasterName = "Pupil";
  po->m_boMaster = true;
  struct Case {
    const char* what;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"face to face", CondLine(kPoseDir, {}), true},
      {"woman in lower case", CondLine(kPoseGender, {"woman"}), true},
      {"女", CondLine(kPoseGender, {"女"}), true},
      {"MAN", CondLine(kPoseGender, {"MAN"}), false},
      {"any other word means a man", CondLine(kPoseGender, {"lady"}), false},
      {"the faced player is married", CondLine(kPoseMarry, {}), true},
      {"the player is not", CondLine(kCheckMarry, {}), false},
      {"the player is the master", CondLine(kCheckIsMaster, {}), true},
      {"the faced player is not", CondLine(kPoseIsMaster, {}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.line), c.want) << c.what;
  // Looking elsewhere: no longer face to face.
  o.m_btDirection = 0;
  EXPECT_FALSE(Check(kPoseDir, {}));
}

TEST_F(SocialConds, SlavesArePrunedAndMatchedInOrder) {
  // The variable names run against the distance: this one stands 20 cells from the player at
  // 10,10, the next one a single cell away.
  auto near = Slave("Dog", 30, 30);  // first in the list, out of range
  auto far = Slave("Dog", 11, 11);
  auto dead = Slave("Cat", 12, 12);
  // Kept only to compare addresses after the object is gone; it must not be dereferenced.
  TBaseObject* gone = dead.get();
  dead.reset();  // no longer a live object; its entry stays
  ASSERT_EQ(po->m_SlaveList.size(), 3u);
  EXPECT_TRUE(Check(kSlaveCount, {"=", "3", ""}));  // no name: every entry
  // A name forces a look at each entry, which drops the dead one and leaves the two dogs. The
  // count without a name above took the raw list size of 3.
  EXPECT_TRUE(Check(kSlaveCount, {"=", "2", "dog"}));
  EXPECT_EQ(po->m_SlaveList.size(), 2u);
  EXPECT_EQ(std::count(po->m_SlaveList.begin(), po->m_SlaveList.end(), gone), 0);
  EXPECT_FALSE(Check(kSlaveInRange, {"Dog", "3"}));  // the first one decides
  near->m_sCharName = "Wolf";
  EXPECT_TRUE(Check(kSlaveInRange, {"Dog", "3"}));
  EXPECT_TRUE(Check(kSlaveName, {"dog12"}));  // names cut before their digits
  log.Clear();
  EXPECT_FALSE(Check(kSlaveName, {""}));
  EXPECT_TRUE(log.Contains("CHECKSLAVENAME", TLogChannel::Script));
  // The slaves die at the end of this scope but the player does not, so the borrowed pointers have
  // to go first.
  po->m_SlaveList.clear();
}

TEST_F(SocialConds, CastleDaysGatesAndMaps) {
  TzScope tz8("CST-8");
  clock.SetUnixMs(LocalToUnix(2026, 1, 31, 10, 0, 0) * 1000);
  log.Clear();
  EXPECT_FALSE(Check(kCastleChangeDay, {"=", "30"}));  // not installed: false (logged once per process)
  TCondCastle castle;
  // Whole calendar days are counted: from 23:00 on the 1st to 10:00 on the 31st only 29 days and
  // 11 hours pass, yet the answer is 30.
  castle.nChangeDate = LocalToUnix(2026, 1, 1, 23, 0, 0);
  castle.nWarDate = LocalToUnix(2026, 3, 1);
  castle.main = {true, true, false};
  castle.left = {true, false, true};
  bool hasCastle = true;
  TCondReads reads;
  // Captured by reference, so the test can take the castle away later without installing the reads
  // again.
  reads.NpcCastle = [&](TNormNpc&, TCondCastle& out) {
    out = castle;
    return hasCastle;
  };
  reads.NpcCastleRelation = [](TNormNpc&, const ICreatureGuild&, TCondCastleRel rel) {
    return rel == TCondCastleRel::Defense;
  };
  reads.InCastleWarSecret = [](TPlayObject&) { return false; };
  reads.InCastleWarPalace = [](TPlayObject&) { return true; };
  SetCondReads(reads);
  struct Case {
    const char* what;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"31 January less 1 January", CondLine(kCastleChangeDay, {"=", "30"}), true},
      {"a date ahead counts 0", CondLine(kCastleWarDay, {"=", "0"}), true},
      {"gate 7 is the main gate", CondLine(kCastleDoor, {"损坏", "0", "7"}), true},
      {"the left gate is open", CondLine(kCastleDoor, {"开启", "0", "1"}), true},
      {"the main gate is closed", CondLine(kCastleDoor, {"关闭", "0", "0"}), true},
      {"palace, not secret", CondLine(kWarSecret, {}), false},
      {"palace", CondLine(kWarPalace, {}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.line), c.want) << c.what;
  // An unknown gate number, an English state word and a negative second parameter are each refused
  // and reported, not just answered with false.
  for (const auto& line : {CondLine(kCastleDoor, {"开启", "0", "2"}), CondLine(kCastleDoor, {"open", "0", "0"}),
                           CondLine(kCastleDoor, {"开启", "-1", "0"})}) {
    log.Clear();
    EXPECT_FALSE(Check(line)) << line.sParam1 << " " << line.sParam2 << " " << line.sParam3;
    EXPECT_TRUE(log.Contains("CHECKCASTLEDOOR", TLogChannel::Script));
  }
  hasCastle = false;
  log.Clear();
  EXPECT_FALSE(Check(kCastleChangeDay, {"=", "30"}));
  EXPECT_TRUE(log.Contains("CASTLECHANGEDAY", TLogChannel::Script));
  // A player without a guild: false, nothing reported.
  log.Clear();
  EXPECT_FALSE(Check(kIsDefenseGuild, {}));
  EXPECT_FALSE(log.Contains("ISDEFENSEGUILD", TLogChannel::Script));
  // With a guild, an NPC without a castle is a bad line, each named as the
  // script log has always named it.
  class OpenGuild final : public ICreatureGuild {
   public:
    bool IsClosed() const override { return false; }
  } guild;
  // The player borrows a local object, so the pointer is cleared again before the guild goes out
  // of scope.
  po->m_MyGuild = &guild;
  const std::pair<std::int32_t, const char*> sides[] = {{80, "Cmd:ISATTACKGUILD NPC名称:"},
                                                        {81, "Cmd:ISDEFENSEGUILD; 错误:无科瓦斯行会 NPC名称:"},
                                                        {89, "Cmd:ISATTACKALLYGUILD NPC名称:"},
                                                        {90, "Cmd:ISDEFENSEALLYGUILD NPC名称:"}};
  for (const auto& [code, word] : sides) {
    log.Clear();
    EXPECT_FALSE(Check(code, {})) << word;
    EXPECT_TRUE(log.Contains(word, TLogChannel::Script)) << word;
  }
  po->m_MyGuild = nullptr;
}

TEST_F(SocialConds, PetsFollowTheSwitchAndTheCount) {
  TCondReads reads;
  reads.PetCount = [](TPlayObject&) { return 2; };
  reads.CurPetIdx = [](TPlayObject&) { return 1; };
  // Two pets exist, index 0 with flag 3 and index 1 with flag 7. "X" in either case stands for the
  // current pet, index 1, and so matches 7.
  reads.Pet = [](TPlayObject&, std::int32_t idx, std::int32_t& state, std::int32_t& flag) {
    if (idx < 0 || idx >= 2) return false;
    state = 1;
    flag = idx == 1 ? 7 : 3;
    return true;
  };
  SetCondReads(reads);
  g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = false; });
  EXPECT_FALSE(Check(kPetAttackEff, {"X", "7"}));
  g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = true; });
  EXPECT_TRUE(Check(kPetAttackEff, {"x", "7"}));
  EXPECT_TRUE(Check(kPetAttackEff, {"0", "3"}));
  EXPECT_FALSE(Check(kPetAttackEff, {"5", "3"}));
  EXPECT_TRUE(Check(kPetExist, {"1"}));
  log.Clear();
  // With two pets the last valid index is 1. Index 2 is a plain no, while a negative one is a bad
  // line and is logged.
  EXPECT_FALSE(Check(kPetExist, {"2"}));  // at the count
  EXPECT_FALSE(log.Contains("CHECKPETEXIST", TLogChannel::Script));
  EXPECT_FALSE(Check(kPetExist, {"-1"}));
  EXPECT_TRUE(log.Contains("CHECKPETEXIST", TLogChannel::Script));
}

}  // namespace
}  // namespace quarn::test
