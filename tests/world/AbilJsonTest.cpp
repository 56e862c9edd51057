// The coded ability record of a filled block, turned into the platform's JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/records/AbilJson.h"
#include "world/abil/MyAbil.h"

namespace quarn {
namespace {

// Supplies the part of the record that comes from the owner and not from the ability block, such
// as job, sex and the extra text. The non-ASCII text has to survive both the coding and the JSON
// step unchanged.
class JsonOwner : public IAbilOwner {
 public:
  void GetAbilNetInfo(TAbilNetOwnerInfo& info) const override {
    info.btJob = 1;
    info.btGender = 1;
    info.wReLevel = 2;
    info.nSuperExp = 70;
    info.nMaxSuperExp = 80;
    info.boMagicShield = true;
    info.sInfoEx = "说明";
  }
};

// Follows the whole path: GetAbil fills the record and codes it as text, ConverAbil turns that
// text into JSON, and the parser reads it back.
TEST(AbilJson, GetAbilThenConverAbil) {
  JsonOwner owner;
  MyAbil a(&owner);
  a.m_Abil.Level = 52;
  a.m_Abil.Exp = 5000000000LL;
  a.m_Abil.MaxExp = 9000000000LL;
  // initAbil copies m_Abil over the working record and resets the derived values, so the setters
  // and attribute ids must come after it or their values would be lost.
  a.initAbil();
  a.SetAc1(1);
  a.SetAc2(2);
  a.SetMAc1(3);
  a.SetMAc2(4);
  a.SetDc1(5);
  a.SetDc2(6);
  a.SetMc1(7);
  a.SetMc2(8);
  a.SetSc1(9);
  a.SetSc2(10);
  a.SetHp(300);
  a.SetMp(200);
  a.SetMaxHp(310);
  a.SetMaxMp(210);
  a.m_WAbil.Weight = 11;
  a.m_WAbil.MaxWeight = 120;
  a.m_WAbil.HandWeight = 13;
  a.AddAbilFromID(15, 4);     // antimagic
  a.AddAbilFromID(13, 20);    // hitPoint
  a.AddAbilFromID(14, 21);    // SpeedPoint
  a.AddAbilFromID(20, 3);     // HitSpeed
  a.AddAbilFromID(21, 500);   // BjRate
  a.AddAbilFromID(22, 60);    // BjPoint
  a.AddAbilFromID(25, 125);   // Abil25
  a.AddAbilFromID(39, -2);    // Abil39 (luck)
  a.AddAbilFromID(88, 188);   // Abil88
  a.AddAbilFromID(90, 190);   // Abil90
  a.AddAbilFromID(63, 630);   // GedangRate
  a.AddAbilFromID(64, 640);   // GedangPower
  // 5000000003 - 4294967296 = 705032707, the number expected for Abil103 below.
  a.AddAbilFromID(103, 5000000003LL);  // element attack 3: low half in JSON
  a.AddAbilFromID(117, 17);
  a.AddAbilFromID(200, 1);
  a.AddAbilFromID(299, -9);

  // ordered_json keeps the keys in the order of the text. The plain json type sorts them, and the
  // order check below would then mean nothing.
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(ConverAbil(a.GetAbil(false, "u1")));

  const std::vector<std::string> head = {"job", "sex", "relevel", "level", "ac1", "ac2", "mac1",
                                         "mac2", "dc1", "dc2", "mc1", "mc2", "sc1", "sc2", "hp",
                                         "mp", "maxhp", "maxmp", "exp", "maxexp", "weight"};
  auto it = j.begin();
  for (const std::string& k : head) {
    // Stops the test before a missing key makes the loop read past the end.
    ASSERT_NE(it, j.end());
    EXPECT_EQ(it.key(), k);
    ++it;
  }
  // The groups add up to 195 keys. The total catches a lost or extra key that neither list names.
  EXPECT_EQ(j.size(), 3u + 17 + 18 + 33 + 20 + 100 + 4);
  EXPECT_EQ(std::prev(j.end()).key(), "InfoEx");

  // Values nobody set, such as wearweight and Abil108, must still be present as 0.
  const std::vector<std::pair<const char*, std::int64_t>> expected = {
      {"job", 1},         {"sex", 1},           {"relevel", 2},       {"level", 52},
      {"ac1", 1},         {"ac2", 2},           {"mac1", 3},          {"mac2", 4},
      {"dc1", 5},         {"dc2", 6},           {"mc1", 7},           {"mc2", 8},
      {"sc1", 9},         {"sc2", 10},          {"hp", 300},          {"mp", 200},
      {"maxhp", 310},     {"maxmp", 210},       {"exp", 5000000000LL}, {"maxexp", 9000000000LL},
      {"weight", 11},     {"maxweight", 120},   {"wearweight", 0},    {"handweight", 13},
      {"antimagic", 4},   {"hitPoint", 20},     {"SpeedPoint", 21},   {"HitSpeed", 3},
      {"SuperExp", 70},   {"MaxSuperExp", 80},  {"BjRate", 500},      {"BjPoint", 60},
      {"Abil25", 125},    {"Abil39", -2},       {"Abil88", 188},      {"Abil90", 190},
      {"Abil103", 705032707}, {"Abil108", 0},   {"Abil117", 17},      {"Abil200", 1},
      {"Abil299", -9},    {"GedangRate", 630},  {"GedangPower", 640}, {"MagicShield", 1},
  };
  for (const auto& [key, value] : expected) {
    // The object is const, and operator[] on a const object requires the key to exist, so presence
    // is asserted first.
    ASSERT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j[key].get<std::int64_t>(), value) << key;
  }
  EXPECT_EQ(j["InfoEx"].get<std::string>(), "说明");
}

}  // namespace
}  // namespace quarn
