// Message 1110 reloads the command table from Command.ini, and nothing else.
#include <gtest/gtest.h>

#include <atomic>

#include "config/ConfigStore.h"
#include "engine/StartupPartsDouble.h"
#include "engine/startup/MainRunThread.h"
#include "foundation/IniDoc.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

TEST(MainRunThreadReloadCommand, RunsTheCommandLoaderOnly) {
  test::TempDir dir;
  g_DataConfig.Create(dir.path().string());
  std::atomic<int> loads{0};
  g_DataConfig.SetCommandLoader([&](TIniDoc& doc) {
    ++loads;
    doc.Set("Command", "Kick", "Kick");
    return true;
  });
  test::PartsDouble p;
  TMainRunThread::THooks hooks;
  hooks.SendHeartbeat = [] {};
  hooks.UsedMemory = [] { return std::uint64_t{0}; };
  hooks.ServerType = [] { return 0; };
  TMainRunThread run(p.parts, hooks);
  run.StartRun();
  run.PostMsg(TM_RELOADCOMMAND);
  run.Stop();
  g_DataConfig.SetCommandLoader({});
  EXPECT_EQ(loads.load(), 1);
  EXPECT_NE(dir.Read("Command.ini").find("Kick=Kick"), std::string::npos);
  // It used to fall through into the cross-server link's end.
  EXPECT_LT(p.trail.IndexOf("Links.KuafuEnd 0"), 0);
}

// Message 996 reloads the castle and says so in the log once.
TEST(MainRunThreadReloadCastle, ReloadsTheCastleAndLogsItOnce) {
  test::CaptureLog log;
  test::PartsDouble p;
  TMainRunThread::THooks hooks;
  hooks.SendHeartbeat = [] {};
  hooks.UsedMemory = [] { return std::uint64_t{0}; };
  hooks.ServerType = [] { return 0; };
  TMainRunThread run(p.parts, hooks);
  run.StartRun();
  run.PostMsg(TM_RELOADCASTLE);
  run.Stop();
  EXPECT_GE(p.trail.IndexOf("Other.ReloadCastle"), 0);
  std::size_t lines = 0;
  for (const auto& l : log.Lines()) lines += l.text.find("重新加载科瓦斯配置信息完成") != std::string::npos;
  EXPECT_EQ(lines, 1u);
}

}  // namespace
}  // namespace quarn
