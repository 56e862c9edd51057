// The sample's grocer keeps a visitor book: "@visit" declares, raises and
// saves a character variable into visits.ini beside its script. Selected
// twice, the character's section holds 2; the start log has none of the
// variable actions' error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using SampleWorldVisitBook = SampleWorldE2E;

TEST_F(SampleWorldVisitBook, TwoVisitsAreCountedInTheCharactersSection) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // The start's own line on the cross-server variable list names variables
  // too, and may or may not be written yet: left out of the check.
  std::string startLog = world.Logs();
  for (std::size_t at; (at = startLog.find("读取跨服变量列表成功")) != std::string::npos;)
    startLog.erase(at, std::string_view("读取跨服变量列表成功").size());
  for (const char* line : {"变量", "脚本错误", "script key/value stores", "script INI files", "ADDTEXTLISTEX",
                           "Normnpc.ActionOfCreateFile"})
    EXPECT_EQ(startLog.find(line), std::string::npos) << line << "\n" << startLog;
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@visit"), std::string::npos) << Last(SM_MERCHANTSAY)->text;
  auto pages = [](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("来访已登记") != std::string::npos;
    });
  };
  for (long n = 1; n <= 2; ++n) {
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@visit\"}");
    ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return pages(v) >= n; })) << Dump() << world.Logs();
  }
  std::string text;
  ASSERT_TRUE(WaitUntil([&] {
    text = world.dir.Read("Envir/Market_Def/visits.ini");
    return text.find("VISITS=2") != std::string::npos;
  })) << text << world.Logs();
  EXPECT_NE(text.find("[Hero]"), std::string::npos) << text;
  const std::string logs = world.Logs();
  for (const char* missing : {"VAR not present", "CALCVAR not present", "SAVEVAR not present"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
