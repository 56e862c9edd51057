#pragma once
// Entry point of the back-office console's request fuzz target: the bytes
// a local process sends, taken as one whole request (GBK, as on the wire)
// through the main window's half of the console (the secret, the parse,
// the log copies, the handlers and the backend command set behind them),
// then the log copy and the handlers alone, as for a request that carried
// the secret. A crash, a sanitizer report or a failed check (abort) is a
// finding: a request without the secret is never served, and a text
// nested past the bound is never walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/TextCoding.h"
#include "services/console/ConsoleCmd.h"
#include "services/console/ServerConsole.h"

namespace quarn::fuzz {

inline constexpr const char* kConsoleFuzzSecret = "fuzz-secret";

inline void ConsoleCheck(bool ok) {
  if (!ok) std::abort();
}

// A player whose every change succeeds (committed at once).
struct ConsoleFuzzPlayer final : IConsoleCmdPlayer {
  void MoveMoney(const TCmdMoney&, std::function<void(TCmdMoved)> done) override { done(TCmdMoved::Done); }
  void DeleteItem(const std::string&, const std::string&, const std::string&,
                  std::function<void(TCmdMoved)> done) override {
    done(TCmdMoved::Done);
  }
  std::int64_t QueryMoney(std::int32_t) override { return 1; }
  std::int32_t Level() override { return 1; }
  std::int64_t OnlineTime() override { return 1; }
  std::int32_t BagItemCount(std::int32_t) override { return 1; }
  std::int32_t CurrTitle() override { return 1; }
  void Kick(const std::string&) override {}
};

// The game as the command set sees it: "r1" online, its work run at once;
// no SQL worker, no guilds; files under a private temporary folder.
struct ConsoleFuzzCmdHost final : IConsoleCmdHost {
  std::string dir;
  ConsoleFuzzPlayer player;
  TCmdPresence FindPlayer(const std::string& uid) override {
    return uid == "r1" ? TCmdPresence::Online : TCmdPresence::None;
  }
  bool OnPlayer(const std::string& uid, std::function<void(IConsoleCmdPlayer&)> fn) override {
    if (uid != "r1") return false;
    fn(player);
    return true;
  }
  bool QueueMsg(const std::string& uid, std::int32_t, std::int64_t, const std::string&) override { return uid == "r1"; }
  bool SendDefMessage(const std::string& uid, std::int32_t) override { return uid == "r1"; }
  void SendWorldBroadcast(std::int32_t) override {}
  void KickUserAllOffLine(const std::string&) override {}
  void KickOffAll() override {}
  bool PostDbQuery(std::int32_t, std::int64_t, const std::string&) override { return false; }
  std::optional<bool> PollDbReply(std::int32_t, const std::string&, std::int64_t&) override { return std::nullopt; }
  void ClearDbReply() override {}
  bool PostDb(std::int32_t) override { return false; }
  std::int64_t StartAssistOffline(const std::string&, std::int32_t, std::int32_t, const std::string&,
                                  const std::string&) override {
    return -1;
  }
  TCmdAssistState AssistState(std::int64_t) override { return TCmdAssistState::Failed; }
  bool CancelAssist(std::int64_t) override { return true; }
  void EndAssist(std::int64_t) override {}
  bool AddChatBlack(std::int32_t, std::int32_t, const std::string&, const std::string&) override { return true; }
  bool DelChatBlack(std::int32_t, const std::string&) override { return true; }
  bool AddBlack(const std::string&, const std::string&, const std::string&, const std::string&, std::int32_t) override {
    return true;
  }
  bool DelBlack(const std::string&, const std::string&, const std::string&) override { return true; }
  bool HasGuilds() override { return false; }
  std::optional<std::string> GuildNameOfId(const std::string&) override { return std::nullopt; }
  bool GuildExists(const std::string&) override { return false; }
  bool DelGuild(const std::string&) override { return false; }
  void SetGuildNotice(bool, const std::string&, const std::string&, bool, std::function<void(bool)> done) override {
    done(false);
  }
  std::optional<std::string> GuildMembers(const std::string&) override { return std::nullopt; }
  void ChangeGuildLeader(bool, const std::string&, const std::string&, std::function<void(TCmdLeader)> done) override {
    done(TCmdLeader::NoGuild);
  }
  int ReloadExcle(int) override { return 1; }
  void PostReloadNpc(std::int32_t, std::int64_t, bool) override {}
  bool RobotNpcExists() override { return false; }
  void PostMainLoop(std::int32_t) override {}
  bool ReloadSettings() override { return true; }
  void SetProfiling(bool) override {}
  void PostReloadScript(const std::string&, const std::string&, const std::string&, const std::string&) override {}
  void StartWendrixTitle() override {}
  void SetOpenWendrixTile(bool) override {}
  void SetBindPlayHum(bool, std::int32_t) override {}
  void SetLogNpcGive(std::uint32_t, std::uint32_t) override {}
  std::string ReloadCommandKey() override { return "0123456789abcdef0123456789abcdef"; }
  std::string ProgramDir() override { return dir; }
};

// The console's world: "r1" online, the command set above behind it.
struct ConsoleFuzzWorld final : IConsoleWorld {
  std::string dir;
  TConsoleCmd* cmd = nullptr;
  bool FindPlayer(const std::string& uid, TConsolePlayer& out) override {
    if (uid != "r1") return false;
    out = {"r1", "name", "acc", "tok"};
    return true;
  }
  bool FindPlayerByToken(const std::string& token, TConsolePlayer& out) override { return FindPlayer(token, out); }
  std::int32_t LineCount() override { return 1; }
  void KickPlayer(const std::string&) override {}
  bool BindWeChat(const std::string& uid, const std::string&, const std::string&, const std::string&,
                  const std::string&) override {
    return uid == "r1";
  }
  void AddAtt(const std::string&, std::vector<std::pair<std::int64_t, std::int64_t>>) override {}
  void PayNotice(std::int32_t, const std::string&) override {}
  void ReChargeConfig() override {}
  void PostDbThread(std::int32_t) override {}
  std::string ServerName() override { return "fuzz"; }
  std::string ProgramDir() override { return dir; }
  bool HandleCommandLater(const std::string& text, TConsoleReply reply) override {
    std::optional<std::string> out;
    cmd->HandleCommand(text, [&out](std::string a) { out = std::move(a); });
    reply(out.value_or(std::string()));
    return true;
  }
  std::optional<std::string> SystemNotice(const std::string&) override { return std::string(); }
  std::optional<std::string> Trading(std::int32_t, const std::string&) override { return std::string(); }
  std::optional<bool> ReloadGiftList() override { return true; }
};

struct ConsoleFuzzRig {
  ConsoleFuzzWorld world;
  ConsoleFuzzCmdHost host;
  std::unique_ptr<TConsoleCmd> cmd;
  std::unique_ptr<TServerConsole> console;
  ConsoleFuzzRig() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "quarn-console-fuzz-XXXXXX").string();
    ConsoleCheck(::mkdtemp(tmpl.data()) != nullptr);
    world.dir = host.dir = tmpl;
    cmd = std::make_unique<TConsoleCmd>(host, [](std::function<void()> fn) { fn(); });
    world.cmd = cmd.get();
    console = std::make_unique<TServerConsole>(world, [](std::function<void()> fn) { fn(); });
    console->Secret = kConsoleFuzzSecret;
    console->ServerBegin();
  }
  ~ConsoleFuzzRig() {
    console.reset();
    cmd.reset();
    std::error_code ec;
    std::filesystem::remove_all(world.dir, ec);
  }
};

inline void ConsoleRequestTarget(const std::uint8_t* data, std::size_t size) {
  static ConsoleFuzzRig rig;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = GbkToUtf8(bytes);
  bool deferred = false;
  std::optional<std::string> later;
  const std::optional<std::string> answer =
      rig.console->Serve(text, "127.0.0.1:1", [&later](std::string a) { later = std::move(a); }, deferred);
  if (text.find(kConsoleFuzzSecret) == std::string::npos) ConsoleCheck(!answer && !deferred && !later);
  const bool deep = ConsoleJsonDepth(text, kConsoleMaxDepth) > kConsoleMaxDepth;
  if (deep) ConsoleCheck(!answer && !deferred);
  // The handlers and the log copy alone, as behind a good secret.
  (void)rig.console->ProcessCommand(text);
  const std::string masked = MaskConsoleText(text);
  if (deep) ConsoleCheck(masked == "(" + std::to_string(text.size()) + " bytes)");
  (void)Utf8ToGbk(answer.value_or(later.value_or(std::string())));
  rig.cmd->Tick();  // the command set's waits end
}

}  // namespace quarn::fuzz
