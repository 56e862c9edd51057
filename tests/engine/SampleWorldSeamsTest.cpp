// The seams the start-up installs, seen through the gate link of the
// running sample server: the grocer's guild action and the guild level
// tag, its pet condition and its HUMVARRANK over the stored variables, and
// the world notice of the scarecrow's announced potion. Along the way no
// stand-in speaks: no "not present" line at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

// The "not present" lines of the logs: every subsystem is built, so the
// sample's start and play show none.
std::string SeamsStandInLines(const std::string& logs) {
  std::string out;
  std::size_t start = 0;
  while (start < logs.size()) {
    std::size_t end = logs.find('\n', start);
    if (end == std::string::npos) end = logs.size();
    const std::string line = logs.substr(start, end - start);
    start = end + 1;
    if (line.find("not present") != std::string::npos) out += line + "\n";
  }
  return out;
}

class SampleWorldSeams : public SampleWorldE2E {
 protected:
  // Opens the grocer's page and runs one of its labels; true once the page
  // holding `text` came.
  bool GrocerSays(const std::string& label, const std::string& text) {
    if (grocer == 0 && !AwaitNpcAt(18, 22, "杂货商", grocer)) return false;
    const std::string index = std::to_string(grocer);
    SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"" + label + "\"}");
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.head.Ident == SM_MERCHANTSAY && m.text.find(text) != std::string::npos;
      });
    });
  }
  std::int32_t grocer = 0;
};

TEST_F(SampleWorldSeams, TheGrocersGuildActionLevelTagAndStoredVariableRank) {
  // Three characters hold SCORE; the client's (u1) is the second largest.
  ASSERT_TRUE(SeedGameDb({
      "INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_LEVEL) VALUES ('u1', 'Hero', 5)",
      "INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_LEVEL) VALUES ('u2', 'Mate', 5)",
      "INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_LEVEL) VALUES ('u3', 'Third', 5)",
      "INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES ('u1', 'SCORE', 0, '50')",
      "INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES ('u2', 'SCORE', 0, '80')",
      "INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES ('u3', 'SCORE', 0, '10')",
  }));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  // The guild founded by "@guildmail" starts at level 1; the grocer's
  // action adds three build points to it.
  ASSERT_TRUE(GrocerSays("@guildmail", "行会已建")) << Dump() << world.Logs();
  ASSERT_TRUE(GrocerSays("@guildlevel", "行会等级：1，建设度：3")) << Dump() << world.Logs();
  ASSERT_TRUE(GrocerSays("@scorerank", "积分排名：2")) << Dump() << world.Logs();
  const std::string stray = SeamsStandInLines(world.Logs());
  EXPECT_TRUE(stray.empty()) << stray;
}

TEST_F(SampleWorldSeams, TheGrocerSeesThePetOfAClientThatHatchedOne) {
  constexpr int kPetEggIndex = 102;
  constexpr std::int64_t kEggMake = 900125;
  const std::string makeIndex = MakeIndexText(0, kEggMake);
  editRecord = [&](THumData& r) {
    THumanDBExtObj ext;
    ext.Initiailize();
    auto egg = std::make_unique<TUserItem>();
    egg->_wIndex = kPetEggIndex;
    egg->_MakeIndex = kEggMake;
    egg->btWhere = -1;
    egg->_nOverLap = 1;
    egg->SetsMakeIndex(makeIndex);
    ext.BagItems.Add(std::move(egg));
    r.AppendString = ext.asstring(true);
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(GrocerSays("@petcheck", "你没有宠物")) << Dump() << world.Logs();
  SendClient(CM_EAT_NEW, 0, 0, 1, nlohmann::json{{"SMakeIndex", makeIndex}}.dump());
  ASSERT_TRUE(AwaitIdent(SM_USERPETSINFO)) << Dump() << world.Logs();
  ASSERT_TRUE(GrocerSays("@petcheck", "你有宠物")) << Dump() << world.Logs();
  const std::string stray = SeamsStandInLines(world.Logs());
  EXPECT_TRUE(stray.empty()) << stray;
}

TEST_F(SampleWorldSeams, TheScarecrowsAnnouncedPotionReachesEveryClient) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(23, 20)) << world.Logs();
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) { return IsMonsterAt(m, 26, 20); });
  })) << Dump();
  ASSERT_TRUE(Step(24, 20, 2)) << Dump();
  ASSERT_TRUE(Step(25, 20, 2)) << Dump();
  // The potion's definition carries property 13: its drop by the world is
  // announced to every client as a coded system line of type 15.
  auto announced = [](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SYSMESSAGE && m.text.find("\"Type\":15") != std::string::npos &&
             m.text.find("金创药") != std::string::npos;
    });
  };
  bool heard = false;
  for (int blows = 0; blows < 40 && !heard; ++blows) {
    SendClient(CM_HIT, (20 << 16) | 25, 0, 2, "");
    heard = Await(announced, 900);
  }
  ASSERT_TRUE(heard) << Dump() << world.Logs();
  const std::string stray = SeamsStandInLines(world.Logs());
  EXPECT_TRUE(stray.empty()) << stray;
}

}  // namespace
}  // namespace quarn::test
