// The sample's grocer blesses the player through its script ("@bless"):
// fifty hit points (HUMANHP), a hundred experience (CHANGEEXP) and three
// more DC for a minute (CHANGEHUMABILITY). The client sees the health
// change, the experience message and the higher DC in the ability record;
// the quitting save holds the experience.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/records/AbilNetRecord.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

bool BlessAbilOf(const WorldMsg& m, TAbilNet& out) {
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

// The DC lower bound of the last ability record from position `from` on
// (-1: none).
std::int64_t BlessLastDc(const std::vector<WorldMsg>& v, std::size_t from = 0) {
  std::int64_t dc = -1;
  for (std::size_t i = from; i < v.size(); ++i)
    if (TAbilNet a{}; BlessAbilOf(v[i], a)) dc = a.dc1;
  return dc;
}

TEST_F(SampleWorldE2E, TheGrocerBlessesThePlayer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) { r.Abil.HP = 5; })) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  ASSERT_TRUE(AwaitIdent(SM_ABILITY)) << Dump();
  const std::int64_t dcBefore = BlessLastDc(got);
  ASSERT_GE(dcBefore, 0) << Dump();

  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@bless"), std::string::npos) << Last(SM_MERCHANTSAY)->text;
  const std::size_t mark = got.size();

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@bless\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("愿你平安") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  ASSERT_TRUE(Await([mark](const std::vector<WorldMsg>& v) {
    bool health = false, exp = false;
    for (std::size_t i = mark; i < v.size(); ++i) {
      health = health || v[i].head.Ident == SM_HEALTHSPELLCHANGED;
      exp = exp || v[i].head.Ident == SM_WINEXP;
    }
    return health && exp;
  })) << Dump() << world.Logs();
  ASSERT_TRUE(Await([mark, dcBefore](const std::vector<WorldMsg>& v) { return BlessLastDc(v, mark) >= dcBefore + 3; }))
      << "DC before " << dcBefore << "\n" << Dump();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_GE(saved.Abil.Exp, 100);
  const std::string logs = world.Logs();
  for (const char* missing : {"HUMANHP not present", "CHANGEEXP not present", "CHANGEHUMABILITY not present",
                              "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
