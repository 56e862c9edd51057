// The sample grocer's "@potiontrade": after "@gift" has put two potions in the
// bag, the label sells them to the grocer the player deals with
// (SELLBAGITEM: the sale, the gold and the weight reach the client) and
// gives the player a dress shape for a minute (SETFEATURE: the dress part
// announced); the bag the quitting save holds has no potion left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

TEST_F(SampleWorldE2E, TheGrocerBuysTheBagsPotionsAndDressesThePlayer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  auto count = [this](std::int32_t ident) {
    return std::count_if(got.begin(), got.end(), [ident](const WorldMsg& m) { return m.head.Ident == ident; });
  };
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@potiontrade"), std::string::npos) << Last(SM_MERCHANTSAY)->text;
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@gift\"}");
  ASSERT_TRUE(AwaitIdent(SM_ADDITEM)) << Dump() << world.Logs();
  // Back to the main page, whose links the next selection must be among.
  const auto pages = count(SM_MERCHANTSAY);
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@main\"}");
  ASSERT_TRUE(Await([pages](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [](const WorldMsg& m) { return m.head.Ident == SM_MERCHANTSAY; }) > pages;
  })) << Dump();

  const auto gold = count(SM_GOLDCHANGED), weight = count(SM_WEIGHTCHANGED), sold = count(SM_USERSELLITEM_OK);
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@potiontrade\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("金创药已卖出") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  EXPECT_GT(count(SM_USERSELLITEM_OK), sold) << Dump();
  EXPECT_GT(count(SM_GOLDCHANGED), gold) << Dump();
  EXPECT_GT(count(SM_WEIGHTCHANGED), weight) << Dump();
  const bool dressed = std::any_of(got.begin(), got.end(), [](const WorldMsg& m) {
    return m.head.Ident == SM_FEATURECHANGED && m.head.Recog == 0 && m.head.Param == 88;
  });
  EXPECT_TRUE(dressed) << Dump();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i)) EXPECT_NE(it->GetwIndex(), kPotionIndex) << "a potion left";
  const std::string logs = world.Logs();
  for (const char* missing : {"SELLBAGITEM not present", "SETFEATURE not present", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
