#pragma once
// The back-office command set of the running server (AppConsoleCmd.cpp):
// made with the console, served on the main window's loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quarn {

struct TServiceParts;
class TConsoleCmd;
class TAppConsoleCmdHost;

// The ban lists' operations the commands use (minutes; -1 no end).
struct TAppCmdBans {
  std::function<bool(std::int32_t channel, std::int32_t minutes, const std::string& userId, const std::string& note)>
      AddChatBlack;
  std::function<bool(std::int32_t channel, const std::string& userId)> DelChatBlack;
  std::function<bool(const std::string& account, const std::string& userId, const std::string& ip,
                     const std::string& note, std::int32_t minutes)>
      AddBlack;
  std::function<bool(const std::string& account, const std::string& userId, const std::string& ip)> DelBlack;
};
// The running server's ban lists.
TAppCmdBans AppCmdBans();

struct TAppConsoleCmd {
  TAppConsoleCmd();
  ~TAppConsoleCmd();
  std::unique_ptr<TAppConsoleCmdHost> host;
  std::unique_ptr<TConsoleCmd> cmd;
};

std::unique_ptr<TAppConsoleCmd> MakeAppConsoleCmd(TServiceParts& parts);
// The player rows the commands queue; once per process.
void WireAppConsoleCmd();

}  // namespace quarn
