// The sample's grocer spends and takes back upgrade points through its
// script ("@upgpoint", "@cleanpoint") by the rules of the sample's
// Data/cfg_yxjiadian.xls: a hit-point step adds 10 for one point. A
// character holding 4 earned points has nothing to take back at first,
// spends two steps twice, is refused the third time, gets every point back
// with the reset's text, spends again, and the quitting save holds what
// was spent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/records/AbilNetRecord.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

bool UpgAbilOf(const WorldMsg& m, TAbilNet& out) {
  if (m.head.Ident != SM_ABILITY) return false;
  if (m.raw.size() == sizeof out) {
    std::memcpy(&out, m.raw.data(), sizeof out);
    return true;
  }
  const std::string bytes = DecodeBytes(m.raw);
  if (bytes.size() != sizeof out) return false;
  std::memcpy(&out, bytes.data(), sizeof out);
  return true;
}

// The maximum HP of the last ability record from position `from` on (-1: none).
std::int64_t UpgLastMaxHp(const std::vector<WorldMsg>& v, std::size_t from = 0) {
  std::int64_t hp = -1;
  for (std::size_t i = from; i < v.size(); ++i)
    if (TAbilNet a{}; UpgAbilOf(v[i], a)) hp = a.maxhp;
  return hp;
}

TEST_F(SampleWorldE2E, TheGrocerSpendsAndTakesBackUpgradePoints) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) {
    r.Abil.Level = 5;
    THumanDBExtObj ext;
    ext.Initiailize();
    ext.UpgradeObj->CanUseUpgPoint = 4;
    ext.UpgradeObj->MaxUpgPointLevel = 5;
    r.AppendString = ext.asstring(true);
  })) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  ASSERT_TRUE(AwaitIdent(SM_ABILITY)) << Dump();
  const std::int64_t hpBefore = UpgLastMaxHp(got);
  ASSERT_GT(hpBefore, 0) << Dump();

  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@upgpoint"), std::string::npos) << Last(SM_MERCHANTSAY)->text;

  // Selects a label and waits for the page holding `words`, from here on.
  auto select = [&](const std::string& label, const std::string& words) {
    const std::size_t mark = got.size();
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"" + label + "\"}");
    return Await([&](const std::vector<WorldMsg>& v) {
      for (std::size_t i = mark; i < v.size(); ++i)
        if (v[i].head.Ident == SM_MERCHANTSAY && v[i].text.find(words) != std::string::npos) return true;
      return false;
    });
  };
  ASSERT_TRUE(select("@cleanpoint", "你没有可收回的点数")) << Dump() << world.Logs();
  ASSERT_TRUE(select("@main", "欢迎光临小店")) << Dump() << world.Logs();
  std::size_t mark = got.size();
  ASSERT_TRUE(select("@upgpoint", "生命加点20，已用2/4点")) << Dump() << world.Logs();
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return UpgLastMaxHp(v, mark) == hpBefore + 20; }))
      << "max HP before " << hpBefore << "\n" << Dump();
  ASSERT_TRUE(select("@upgpoint", "生命加点40，已用4/4点")) << Dump() << world.Logs();
  ASSERT_TRUE(select("@upgpoint", "你现在不能加点")) << Dump() << world.Logs();

  mark = got.size();
  ASSERT_TRUE(select("@cleanpoint", "点数已收回")) << Dump() << world.Logs();
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    bool told = false;
    for (std::size_t i = mark; i < v.size(); ++i)
      told = told || (v[i].head.Ident == SM_SYSMESSAGE && v[i].text.find("你受到的祝福能力已消失。") != std::string::npos);
    return told && UpgLastMaxHp(v, mark) == hpBefore;
  })) << Dump();
  ASSERT_TRUE(select("@upgpoint", "生命加点20，已用2/4点")) << Dump() << world.Logs();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  ASSERT_TRUE(ext.UpgradeObj);
  EXPECT_EQ(ext.UpgradeObj->CanUseUpgPoint, 4);
  EXPECT_EQ(ext.UpgradeObj->UsedUpgPoint, 2);
  EXPECT_EQ(ext.UpgradeObj->UpgradeMaxHP, 20);
  EXPECT_EQ(ext.UpgradeObj->UpgradeMaxHPCnt, 2);
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.UsedUpgPoint, 2);
  EXPECT_EQ(saved.UpgradeMaxHP, 20);
  const std::string logs = world.Logs();
  for (const char* bad : {"upgrade points is not present", "脚本错误", "cfg_yxjiadian.xls row"})
    EXPECT_EQ(logs.find(bad), std::string::npos) << bad << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
