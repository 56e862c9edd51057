#pragma once
// The user engine's services for heroes and dummy players, cross-server
// data and server-wide values, monster drops, definition registries and
// system mails, bound to one TUserEngine: the online table, the login
// queue and the player lookups come from it; the rest of the world (maps,
// world threads, gate slots, guilds, the database-server link, the mail
// worker, the companion and item subsystems) is reached through the links.
//
// Callers: the main loop runs Dummies.ProcessDummy at most every 200 ms,
// Kuafu.KuafuEnd on TM_KUAFUDISCONNECT and Kuafu.SetKuaFuPlayGoHome(false)
// on TM_KUAFUCLOSE; the login pass hands a loaded record marked boDummy to
// Dummies.AddDummyObject; on the cross server the gate link hands
// GM_DATA_KUAFU of a connection without a player to Kuafu.AddKuafuData and
// GM_DATA_SYS_KUAFU to Kuafu.SysKuafuMsg; on a home server the cross-server
// link's receive worker hands system frames to Kuafu.SendKuafuSysMsg and
// world frames to Kuafu.SendKuafuWorldMsg; a dying monster asks
// Drops.IsUseNewItemDrop and then one of the two drop passes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/drops/MonDrops.h"
#include "engine/mail/MailSender.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/KuafuServices.h"
#include "engine/user/UserDummies.h"
#include "engine/user/UserHeroes.h"

namespace quarn {

class TUserEngine;

struct TUserEngineServiceLinks {
  std::function<std::int32_t()> KuafuServer;  // the setting nKuafuServer
  // Cross-server traffic.
  std::function<void(int, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::string_view)>
      SendSysMsg;
  std::function<void(std::uint32_t, std::uint64_t, void*)> PostToWorld0;
  std::function<void(std::uint32_t, std::uint64_t, void*)> PostToFirstWorld;
  std::function<void(std::string_view)> PostToGateSlots;
  std::function<IGuildVarStore*(std::string_view)> FindGuildFromName;
  // Mails.
  std::function<void(std::unique_ptr<TMailInfo>)> StoreMail;
  std::function<bool(const TMailInfo&)> ForwardHome;
  // Heroes and dummies.
  ICompanionFactory* Companions = nullptr;
  std::function<void(std::unique_ptr<TSaveRcd>)> AddToSaveRcdList;
  std::function<void(std::unique_ptr<TDummyLogon>)> AddToLoadDummyRcdList;
  std::function<std::string(const std::string&)> MakeDummyUid;
  std::function<std::vector<std::string>()> DummyNameList;
  std::function<bool()> IDSocketConnected;
  std::function<IPlacementMap*(std::string_view)> FindMap;
  // Drops.
  IDropItems* Items = nullptr;
  TDropRandom Random;  // empty: the process's random numbers
};

struct TUserEngineServiceSettings {
  THeroSettings Heroes;
  TDummySettings Dummies;
  TDropSettings Drops;
};

class TUserEngineServices {
 public:
  TUserEngineServices(TUserEngine& engine, TUserEngineServiceLinks links, TUserEngineServiceSettings settings = {});

  TEngineRegistries Registries;
  TMonDrops Drops;
  THeroService Heroes;
  TDummyService Dummies;
  TKuafuServices Kuafu;
  TMailSender Mail;
};

}  // namespace quarn
