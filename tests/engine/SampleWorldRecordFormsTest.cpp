// The records a database server sends, through the built server: a
// character, its hero and its pet, each with and without an extension text,
// in both forms a load answer may take (the record as it is, which without
// an extension is exactly the record and ends in zero bytes of its own, and
// the record as a text body with one zero byte behind). In every form the
// character enters with its bag, its pet comes back and its hero answers
// the recall.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/records/PetData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

constexpr int kRecordFormsPuppy = 14;  // cfg_monster.xls, a pet of cfg_petlevel.xls

TEST_F(SampleWorldE2E, EveryLoadAnswerFormOfACharacterItsHeroAndItsPetLogsIn) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  struct Case {
    bool withExt;
    bool asText;
  };
  const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    SCOPED_TRACE(testing::Message() << "extension " << c.withExt << ", trailing zero " << c.asText);
    const std::string uid = "f" + std::to_string(n), acc = "facc" + std::to_string(n);
    const std::string heroName = "Hf" + std::to_string(n);

    THumData hero = MakeHumRecord(uid, acc, heroName);
    hero.boIsHero = true;
    hero.sCurMap.Set("0");
    hero.wCurX = static_cast<std::uint16_t>(16 + 2 * n);
    hero.wCurY = 20;
    hero.Abil.Level = 3;
    hero.Abil.HP = hero.Abil.MaxHP = 40;
    hero.Abil.MP = hero.Abil.MaxMP = 10;
    TPetData pet;
    pet.sOwnerUserID.Set(uid);
    pet.sPetGUID.Set(std::string(31, 'a') + std::to_string(n));
    pet.sPetName.Set("小狗");
    pet.nMonID = kRecordFormsPuppy;
    pet.nLevel = 3;
    if (c.withExt) {
      THumanDBExtObj heroExt;
      heroExt.HighGold = 7;
      hero.AppendString = heroExt.asstring(true);
      TPetDBExtObj petExt;
      petExt.VarStr = "k=" + std::to_string(n);
      pet.AppendString = petExt.asstring(true);
    }
    ASSERT_EQ(hero.asstring().size() == kHumDataSize, !c.withExt);
    ASSERT_EQ(pet.asstring().size() == kPetDataSize, !c.withExt);
    world.db.PutHeroRecord(hero);
    world.db.PutPet(pet);
    world.db.SetRecordsAsText(c.asText);

    const std::size_t from = got.size();
    ASSERT_TRUE(EnterAs(uid, acc, "Form" + std::to_string(n), 20 + n, 100 * n, 16 + 2 * n, 20, [&](THumData& r) {
      r.sHeroChrName.Set(heroName);
      r.sHeroUid.Set("h" + uid);
      if (c.withExt) PotionsInTheBag(910000 + n, 2)(r);
    })) << world.Logs();
    const std::int32_t mine = sock;
    auto after = [from, mine](std::int32_t ident, const std::string& part) {
      return [from, mine, ident, part](const std::vector<WorldMsg>& v) {
        return std::any_of(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(), [&](const WorldMsg& m) {
          return m.socket == mine && m.head.Ident == ident && m.text.find(part) != std::string::npos;
        });
      };
    };
    // The bag the extension holds (none without one).
    const auto bag = std::find_if(got.begin() + static_cast<std::ptrdiff_t>(from), got.end(),
                                  [mine](const WorldMsg& m) { return m.socket == mine && m.head.Ident == SM_BAGITEMS; });
    ASSERT_NE(bag, got.end()) << Dump();
    EXPECT_EQ(bag->head.Recog, c.withExt ? 1 : 0);
    // The stored pet comes back.
    EXPECT_TRUE(Await(after(SM_USERPETSINFO, std::to_string(kRecordFormsPuppy) + ",")))
        << Dump() << world.Logs();
    // The hero's record loads at the recall.
    SendClient(CM_RECALLHERO, 0, 0, 0, "");
    EXPECT_TRUE(Await(after(SM_HERONAME, heroName))) << Dump() << world.Logs();
  }
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("refused (damaged)"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
