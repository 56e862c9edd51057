// The sample world with hostile Lua scripts in the copy's Envir: the
// strict-globals idiom on every Lua NPC (reading an undeclared global
// raises) and a merchant label that tries C library calls that would never
// return. The server starts, serves a second login, ends those calls with
// Lua errors, and stops on SIGTERM within the stop grace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldLuaSafety = SampleWorldE2E;

constexpr const char* kLuaSafetyStrict =
    "\nsetmetatable(_G, {__index = function(t, k) error('undeclared ' .. tostring(k), 2) end})\n";

void LuaSafetyAppend(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

TEST_F(SampleWorldLuaSafety, StrictGlobalsAndEndlessCCallsLeaveTheServerServingAndStoppable) {
  const auto market = world.dir.path() / "Envir" / "Market_Def";
  LuaSafetyAppend(market / "LuaFunc-0.lua", kLuaSafetyStrict);
  LuaSafetyAppend(market / "LuaCond-0.lua", kLuaSafetyStrict);
  // The merchant's "@luanote" now tries the calls, each in its own pcall,
  // and tells the player what each gave. The pattern would compare bytes
  // for hours (a back reference to every length of a 200,000-byte capture,
  // at every start); its cost passes the step bound within a few counted
  // steps, so the refusal comes at once, far within the run's time budget
  // even on the slowest build.
  LuaSafetyAppend(market / "LuaShop-0.lua",
                  "\nfunction luanote(actor)\n"
                  "  local a = pcall(string.rep, '', 1 << 60)\n"
                  "  local b = pcall(function() return string.rep('a', 200000):find('(.*)%1b') end)\n"
                  "  local c = pcall(function() return io.read() end)\n"
                  "  sendmsg(actor, 1, 'Lua bounds: ' .. tostring(a) .. ',' .. tostring(b) .. ',' .. tostring(c))\n"
                  "end\n" +
                      std::string(kLuaSafetyStrict));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server)) << world.Logs();
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  const std::string index = std::to_string(merchant);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luanote\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SYSMESSAGE && m.text.find("Lua bounds: false,false,false") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  // A second player logs in on the same world thread.
  ASSERT_TRUE(EnterAs("u2", "acc2", "Second", 8, 100, 22, 20)) << world.Logs();

  server->Signal(SIGTERM);
  int status = -1;
  // The stop grace of a stuck world thread, and as long again for the saves.
  ASSERT_TRUE(server->WaitExit(status, std::chrono::milliseconds(2 * kWorldStopGraceMs + kWorldWaitMs)))
      << world.Logs();
  EXPECT_EQ(status, 0) << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("Lua panic"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("did not end within"), std::string::npos) << logs;
}

// A world thread stuck in a C call that never returns (opening a named
// pipe that no one writes to blocks in the C library, where no time budget
// reaches): SIGTERM still ends the process. The close stops waiting for
// that thread's player past the stop grace, the stop lets the thread go and
// saves what it can, and the process ends.
TEST_F(SampleWorldLuaSafety, AWorldThreadStuckInACCallDoesNotKeepTheProcessAlive) {
  const auto market = world.dir.path() / "Envir" / "Market_Def";
  ASSERT_EQ(::mkfifo((market / "stuck.pipe").c_str(), 0600), 0);
  LuaSafetyAppend(market / "LuaShop-0.lua",
                  "\nfunction luanote(actor)\n"
                  "  sendmsg(actor, 1, 'Lua pipe: opening')\n"
                  "  io.open('Market_Def/stuck.pipe', 'r')\n"
                  "end\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server)) << world.Logs();
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  const std::string index = std::to_string(merchant);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luanote\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SYSMESSAGE && m.text.find("Lua pipe: opening") != std::string::npos;
    });
  })) << Dump() << world.Logs();

  server->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(server->WaitExit(status, std::chrono::milliseconds(3 * kWorldStopGraceMs + kWorldWaitMs)))
      << world.Logs();
  EXPECT_EQ(status, 0) << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_NE(logs.find("have not run for more than"), std::string::npos) << logs;
  EXPECT_NE(logs.find("did not end within"), std::string::npos) << logs;
  EXPECT_NE(logs.find("a stuck world thread was left behind"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
