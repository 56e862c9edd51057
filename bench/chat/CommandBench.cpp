// "@" switch lines on one thread with 200 user commands listed: the JSON
// line, the split into word and parameters, the walk of the user command
// list (no match), the debug line and the compare order down to the switch
// rows (25 to 42), and the switch's answer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "chat/AssistThread.h"
#include "chat/ChatDoubles.h"
#include "chat/CommandDispatch.h"
#include "chat/GameCommand.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "player/PlayObject.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

void BM_SwitchLinesWith200UserCommands(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  PublishGameCommand(std::make_shared<TGameCommand>());
  test::ChatWorldDouble world;
  TChatManage chat(world);
  TLockedStringList userCmds;
  std::vector<std::string> entries;
  for (int i = 0; i < 200; ++i) entries.push_back("UserWord" + std::to_string(i) + "=" + std::to_string(i));
  userCmds.Assign(entries);
  TCommandLinks links;
  links.UserCmds = [&userCmds] { return &userCmds; };
  TCommandDispatcher dispatch(world, links);
  chat.SetCommandRunner([&dispatch](IWorldPlayer* p, const std::string& w, const std::vector<std::string>& prm,
                                    std::uint8_t lv) { dispatch.Run(p, w, prm, lv); });
  // A real player: the switch flips its flag and sends its answer (to no
  // client here).
  auto speaker = std::make_unique<TPlayObject>();
  speaker->m_sCharName = "Speaker";
  speaker->m_sUserID = "U_Speaker";
  const std::vector<std::string> lines = {
      R"({"ChannelId":1,"Msg":"@AllowMsg"})",        R"({"ChannelId":1,"Msg":"@LetShout"})",
      R"({"ChannelId":1,"Msg":"@lettrade"})",        R"({"ChannelId":1,"Msg":"@BanGuildChat"})",
      R"({"ChannelId":1,"Msg":"@LETGUILD"})",        R"({"ChannelId":1,"Msg":"@AllowGuildRecall"})",
      R"({"ChannelId":1,"Msg":"@AllowDearRecall"})",
  };
  std::size_t i = 0;
  for (auto _ : state) {
    chat.PlaySay(speaker.get(), lines[i++ % lines.size()]);
  }
  benchmark::DoNotOptimize(speaker->m_boHearWhisper);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  speaker.reset();
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_SwitchLinesWith200UserCommands);

}  // namespace
}  // namespace quarn
