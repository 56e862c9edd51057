// The sample's grocer shows what the player wears and carries and the light
// of the hour ("@worn": "<$G_WEAPON>", "<$BAGUSERCOUNT>", "<$LIGHTTIME>"):
// a player wearing the wooden sword with two stacks of potions in the bag
// reads the sword's name, the count 2 and one of the four light phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

constexpr int kTagsWoodenSword = 10;  // cfg_item.xls

// The wooden sword in the weapon slot and two stacks of potions in the bag.
void TagsSwordAndPotions(THumData& r) {
  THumanDBExtObj ext;
  auto sword = std::make_unique<TUserItem>();
  sword->SetwIndex(kTagsWoodenSword);
  sword->ResetMakeIndex(7710001, 1);
  sword->DuraMax = 5000;
  sword->SetDura(5000);
  sword->btWhere = U_WEAPON;
  ext.AllUseItems.Add(std::move(sword));
  for (std::int64_t make : {7710002, 7710003}) {
    auto potion = std::make_unique<TUserItem>();
    potion->SetwIndex(kPotionIndex);
    potion->ResetMakeIndex(make, 1);
    potion->SetnOverLap(3);
    ext.BagItems.Add(std::move(potion));
  }
  r.AppendString = ext.asstring(true);
}

TEST_F(SampleWorldE2E, TheGrocerShowsTheWornSwordTheBagAndTheLight) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, &TagsSwordAndPotions)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@worn"), std::string::npos) << Last(SM_MERCHANTSAY)->text;

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@worn\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("武器：") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  const auto page = std::find_if(got.rbegin(), got.rend(), [](const WorldMsg& m) {
    return m.head.Ident == SM_MERCHANTSAY && m.text.find("武器：") != std::string::npos;
  });
  const std::string& text = page->text;
  EXPECT_NE(text.find("武器：木剑\\"), std::string::npos) << text;
  EXPECT_NE(text.find("背包物品：2件\\"), std::string::npos) << text;
  const char* const lights[] = {"白天", "黑夜", "日出", "傍晚"};
  const bool light = std::any_of(std::begin(lights), std::end(lights), [&text](const char* name) {
    return text.find(std::string("天色：") + name) != std::string::npos;
  });
  EXPECT_TRUE(light) << text;
  EXPECT_EQ(text.find("<$"), std::string::npos) << text;
}

}  // namespace
}  // namespace quarn::test
