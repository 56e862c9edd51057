// A hero's items end to end: a new hero comes with its starter items; its
// master moves a potion into the hero's bag, the hero drinks it, puts on
// its starter sword and clothes and takes the sword off again, and the
// master sees each new look of its hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldHeroItems = SampleWorldE2E;

constexpr int kHeroItemsPotionIndex = 1151;  // the sample's starter potion

THumData NewHeroRecord() {
  THumData h = MakeHumRecord("u1", "acc", "Ajax");
  h.boIsHero = true;
  h.sCurMap.Set("0");
  h.wCurX = 20;
  h.wCurY = 21;
  h.btJob = 0;
  h.Abil.Level = 0;  // a new hero: its starter items come with the summon
  return h;
}

// The text make indexes ("server_number") in a coded bag list, in list
// order: a new hero's starter items are its light, its potion, its sword
// and its clothes.
std::vector<std::string> MakeIndexesOf(const WorldMsg& m) {
  std::string bytes(m.raw.size(), '\0');
  bytes.resize(DecodeBuffer(m.raw, bytes.data(), bytes.size()));
  std::vector<std::string> out;
  static const std::regex kText("[0-9]+_[0-9]{3,}");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), kText); it != std::sregex_iterator(); ++it)
    if (std::find(out.begin(), out.end(), it->str()) == out.end()) out.push_back(it->str());
  return out;
}

TEST_F(SampleWorldHeroItems, TheMasterGivesAPotionTheHeroDrinksItAndWearsItsSword) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  world.db.PutHeroRecord(NewHeroRecord());
  ASSERT_TRUE(Enter(20, 20, [&](THumData& r) {
    // One starter potion (StdMode 0) in the master's bag.
    THumanDBExtObj ext;
    auto potion = std::make_unique<TUserItem>();
    potion->SetwIndex(kHeroItemsPotionIndex);
    potion->ResetMakeIndex(3'000'001, 1);
    potion->SetnOverLap(1);
    ext.BagItems.Add(std::move(potion));
    r.AppendString = ext.asstring(true);
    r.sHeroChrName.Set("Ajax");
    r.sHeroUid.Set("h1");
  })) << world.Logs();

  SendClient(CM_RECALLHERO, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_HEROBAGITEMS)) << Dump() << world.Logs();
  const std::vector<std::string> starters = MakeIndexesOf(*Last(SM_HEROBAGITEMS));
  ASSERT_EQ(starters.size(), 4u) << Last(SM_HEROBAGITEMS)->head.Param << " items\n" << world.Logs();
  const std::string sword = starters[2];
  ASSERT_TRUE(AwaitIdent(SM_HERORELAX)) << Dump();

  // The master's potion joins the hero's starter potions (one stack).
  const std::string potion = "{\"SMakeIndex\":\"1_3000001\"}";
  SendClient(CM_HUMBAGITEMTOHEROBAG_NEW, 0, 0, 0, potion);
  ASSERT_TRUE(AwaitIdent(SM_HEROUPDATEITEM)) << Dump() << world.Logs();
  const std::string stack = starters[1];
  EXPECT_NE(Last(SM_HEROUPDATEITEM)->text.find("\"SMakeIndex\":\"" + stack + "\""), std::string::npos)
      << Last(SM_HEROUPDATEITEM)->text;
  EXPECT_TRUE(AwaitIdent(SM_DELITEM_NEW)) << "the potion left the master's bag";

  got.clear();
  SendClient(CM_HEROEAT_NEW, 0, 1, 0, "{\"SMakeIndex\":\"" + stack + "\"}");
  ASSERT_TRUE(AwaitIdent(SM_HEROEAT_OK_NEW)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_HEROEAT_OK_NEW)->text.find(stack), std::string::npos);
  ASSERT_TRUE(AwaitIdent(SM_HEROUPDATEITEM)) << "one potion left\n" << Dump();

  got.clear();
  SendClient(CM_HEROTAKEONITEM_NEW, 0, 1, 0, "{\"SMakeIndex\":\"" + sword + "\"}");
  ASSERT_TRUE(AwaitIdent(SM_HEROTAKEON_OK)) << Dump() << world.Logs();
  const WorldMsg* worn = Last(SM_HEROADDITEM);
  ASSERT_NE(worn, nullptr) << Dump();
  EXPECT_EQ(worn->head.Recog, 1);

  // What the hero wears shows: its master sees each look change of the hero
  // (a look kind with its effect kind), the weapon's right after the summon.
  const std::string clothes = starters[3];
  struct LookStep {
    std::int32_t ident, slot;
    std::string makeIndex;
    std::int32_t reply, kind, effectKind;
    bool bare;  // the slot is empty afterwards: its look is 0
  };
  const LookStep steps[] = {
      {-1, 1, sword, SM_HEROTAKEON_OK, 1, 51, false},  // already sent above
      {CM_HEROTAKEONITEM_NEW, 0, clothes, SM_HEROTAKEON_OK, 0, 50, false},
      {CM_HEROTAKEOFFITEM_NEW, 1, sword, SM_HEROTAKEOFF_OK, 1, 51, true},
  };
  for (const LookStep& s : steps) {
    if (s.ident >= 0) {
      got.clear();
      SendClient(s.ident, 0, s.slot, 0, "{\"SMakeIndex\":\"" + s.makeIndex + "\"}");
      ASSERT_TRUE(AwaitIdent(s.reply)) << s.slot << "\n" << Dump() << world.Logs();
    }
    for (std::int32_t kind : {s.kind, s.effectKind}) {
      EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
        return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
          return m.head.Ident == SM_FEATURECHANGED && m.head.Recog == kind &&
                 m.text.find("\"UserID\":\"h1\"") != std::string::npos;
        });
      })) << "slot " << s.slot << " kind " << kind << ": the hero's look reaches its master\n" << Dump();
    }
    if (!s.bare) continue;
    const auto look = std::find_if(got.begin(), got.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_FEATURECHANGED && m.head.Recog == s.kind;
    });
    if (look != got.end()) EXPECT_EQ(look->head.Param, 0) << "slot " << s.slot;
  }

  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("did not fit the bag"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("removed for a caller"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
