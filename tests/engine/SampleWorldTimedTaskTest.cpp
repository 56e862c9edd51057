// Timed script calls across a logout, end to end: a grocer page starts a
// saved one (DSFUNCALL with save on) and pauses another
// (CNGDSFUNCALLSTATE 2); the player leaves and comes back; both are there
// again (shown by the page's task tags), the saved variables written after
// the return still hold the entries of before, and the paused one, resumed,
// runs the function script's label with the time it had left. (The tags
// read the task name upper-cased, as every text variable name is: the
// tasks are named in upper case.)
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

constexpr const char* kGrocer = "Envir/Market_Def/Grocer-0.txt";
constexpr const char* kFunction = "Envir/Market_Def/QFunction-0.txt";
constexpr const char* kTaskTags =
    "定时任务：<$GETDSSTATE(DINGSHICF_SAVED)>/<$GETDSSTATE(DINGSHICF_PAUSED)>/<$GETDS(DINGSHICF_PAUSED)>";

class SampleWorldTimedTask : public SampleWorldE2E {
 protected:
  void SetUp() override {
    std::string grocer = world.dir.Read(kGrocer);
    const std::string link = "<计时/@timer>";
    const std::size_t at = grocer.find(link);
    ASSERT_NE(at, std::string::npos);
    grocer.insert(at + link.size(), "  <定时任务/@dstask>  <查看定时任务/@dslook>");
    const std::string look = std::string(kTaskTags) + "\\ \\\r\n<继续/@dsresume>  <再加一个/@dsmore>  <返回/@main>\r\n";
    world.dir.Write(kGrocer, grocer +
                                 "\r\n[@dstask]\r\n#ACT\r\nDSFUNCALL DINGSHICF_SAVED 600000 1 1\r\n"
                                 "DSFUNCALL DINGSHICF_PAUSED 2000 1 0\r\nCNGDSFUNCALLSTATE DINGSHICF_PAUSED 2\r\n"
                                 "#SAY\r\n" + look +
                                 "\r\n[@dslook]\r\n#SAY\r\n" + look +
                                 "\r\n[@dsresume]\r\n#ACT\r\nCNGDSFUNCALLSTATE DINGSHICF_PAUSED 1\r\n"
                                 "#SAY\r\n定时任务继续。\\ \\\r\n<返回/@main>\r\n"
                                 "\r\n[@dsmore]\r\n#ACT\r\nDSFUNCALL DINGSHICF_MORE 600000 1 1\r\n"
                                 "#SAY\r\n又加了一个定时任务。\\ \\\r\n<返回/@main>\r\n");
    world.dir.Write(kFunction, world.dir.Read(kFunction) +
                                   "\r\n[@DINGSHICF_PAUSED]\r\n#ACT\r\nSENDMSG 6 DingShiPausedDone\r\n");
  }
  // The saved variable of the character as the game database file holds it.
  std::string Var(const std::string& name) {
    return GameDbText(world.dir.path(),
                      "SELECT FLD_VAR_VALUE FROM TBL_VAR WHERE FLD_USERID = 'u1' AND FLD_VAR_NAME = '" + name + "'");
  }
  // A page of the grocer with these words, come after message `from`.
  bool PageSaid(std::size_t from, const std::string& words) {
    return Await([&](const std::vector<WorldMsg>& v) {
      for (std::size_t i = from; i < v.size(); ++i)
        if (v[i].head.Ident == SM_MERCHANTSAY && v[i].text.find(words) != std::string::npos) return true;
      return false;
    });
  }
  bool Click() {
    const std::size_t from = got.size();
    SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + grocer + "}");
    return PageSaid(from, "@dslook");
  }
  bool Select(const std::string& act, const std::string& words) {
    const std::size_t from = got.size();
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + grocer + ",\"Act\":\"" + act + "\"}");
    return PageSaid(from, words);
  }
  std::string grocer;
};

TEST_F(SampleWorldTimedTask, SavedAndPausedCallsComeBackAfterALogout) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t id = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", id)) << Dump() << world.Logs();
  grocer = std::to_string(id);
  ASSERT_TRUE(Click()) << Dump() << world.Logs();
  // The calls run on the player's own turn, after this page was made.
  ASSERT_TRUE(Select("@dstask", "定时任务：")) << Dump() << world.Logs();
  ASSERT_TRUE(Click()) << Dump() << world.Logs();
  ASSERT_TRUE(Select("@dslook", "定时任务：1/2/2000")) << Dump() << world.Logs();
  // Both lists are in the game database before the player leaves.
  ASSERT_TRUE(WaitUntil([&] {
    return Var("SYS_P_TIMESTASKCD").find("DINGSHICF_SAVED=") != std::string::npos &&
           Var("SYS_P_TASKREAMINTIME").find("DINGSHICF_PAUSED=2000#0#") != std::string::npos;
  })) << Var("SYS_P_TIMESTASKCD") << " | " << Var("SYS_P_TASKREAMINTIME") << "\n" << world.Logs();
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();

  ASSERT_TRUE(EnterStored("u1", "acc", 7, 100)) << Dump() << world.Logs();
  ASSERT_TRUE(Click()) << Dump() << world.Logs();
  EXPECT_TRUE(Select("@dslook", "定时任务：1/2/2000")) << Dump() << world.Logs();
  // A new saved call writes the list with the entry of before.
  ASSERT_TRUE(Select("@dsmore", "又加了一个定时任务")) << Dump() << world.Logs();
  EXPECT_TRUE(WaitUntil([&] {
    const std::string cd = Var("SYS_P_TIMESTASKCD");
    return cd.find("DINGSHICF_MORE=") != std::string::npos && cd.find("DINGSHICF_SAVED=") != std::string::npos;
  })) << Var("SYS_P_TIMESTASKCD") << "\n" << world.Logs();
  // The paused call resumes with its two seconds and ends with its label.
  ASSERT_TRUE(Click()) << Dump() << world.Logs();
  ASSERT_TRUE(Select("@dslook", "定时任务：")) << Dump() << world.Logs();
  ASSERT_TRUE(Select("@dsresume", "定时任务继续")) << Dump() << world.Logs();
  EXPECT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SYSMESSAGE && m.text.find("DingShiPausedDone") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  EXPECT_TRUE(WaitUntil([&] { return Var("SYS_P_TASKREAMINTIME").find("DINGSHICF_PAUSED") == std::string::npos; }))
      << Var("SYS_P_TASKREAMINTIME");
  const std::string logs = world.Logs();
  for (const char* missing : {"脚本错误", "任务名称"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
