// The game-log client in the running server: g_Quarnlog is made and
// started by the service start on a home server whose settings name a log
// server; the stop frees it after its connection had its time to send. The layers that record events reach it
// through their seams, installed here once: the bag's item and gold
// records, the death world's gold, boss and player deaths, the chat
// processor's "mt" 1 lines, the script's activity and custom-message
// records, the commands' activity records, a character's start point and
// the login and logout steps.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chat/ChatServices.h"
#include "chat/CmdGmCommands.h"
#include "config/ConfigStore.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/user/EnginePlayer.h"
#include "engine/user/UserEngine.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "items/bag/BagOwner.h"
#include "links/gamelog/ClientLogger.h"
#include "links/gamelog/LogIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayerParts.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/NpcScripts.h"
#include "world/creature/BaseObject.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

TClientLogger* AppGameLog() { return g_Quarnlog.load(std::memory_order_acquire); }

std::int32_t AppGameLogCut32(std::int64_t v) { return static_cast<std::int32_t>(v); }

// The bag's item and gold records.
class TAppItemGoldLog final : public IItemLog, public IGoldLog {
 public:
  void ItemUse(const TItemLogRec& r) override {
    if (TClientLogger* l = AppGameLog())
      l->ItemUse(r.nIdent, LogObjOf(r.Actor), AppGameLogCut32(r.nMakeIndex), r.nItemIdx, AppGameLogCut32(r.nCount),
                 AppGameLogCut32(r.nTotal), r.sReason, r.sMakeIndex, LogObjOf(r.Related), r.sLabel);
  }
  void GoldUse(const TGoldLogRec& r) override {
    if (TClientLogger* l = AppGameLog())
      l->GoldUse(r.nMoneyId, LogObjOf(r.Owner), r.nCode, static_cast<std::int64_t>(r.nAmount),
                 static_cast<std::int64_t>(r.nBalance), r.sSign, r.sReason, TLogObj{}, "");
  }
};

// The chat processor's record of a line.
class TAppChatLog final : public IChatLog {
 public:
  void Chat(std::int32_t nChannel, IWorldPlayer* speaker, IWorldPlayer* receiver, const std::string& sText,
            const std::string& sTargetName, bool boFlag) override {
    TClientLogger* l = AppGameLog();
    if (!l) return;
    auto obj = [](IWorldPlayer* p) { return p ? LogObjOf(dynamic_cast<TBaseObject*>(p)) : TLogObj{}; };
    l->Chat(nChannel, obj(speaker), obj(receiver), sText, sTargetName, boFlag);
  }
};

TAppItemGoldLog& AppItemGoldLog() {
  static TAppItemGoldLog log;
  return log;
}
TAppChatLog& AppChatLog() {
  static TAppChatLog log;
  return log;
}

// The activity record of scripts and commands: five numbers and a text.
void AppGameLogAct(TPlayObject& p, std::int32_t nAct, const std::vector<std::int64_t>& numbers,
                   const std::string& sText) {
  TClientLogger* l = AppGameLog();
  if (!l) return;
  std::int32_t n[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 5 && i < numbers.size(); ++i) n[i] = AppGameLogCut32(numbers[i]);
  l->LogAct(LogObjOf(&p), nAct, n[0], n[1], n[2], n[3], n[4], sText);
}

// A character sent to its start point: activity 6 with the point and the
// level.
constexpr std::int32_t kNewHumanLogAct = 6;
void AppGameLogNewHuman(TPlayObject& p, std::int32_t nX, std::int32_t nY, std::int32_t nLevel) {
  if (TClientLogger* l = AppGameLog()) l->LogAct2(LogObjOf(&p), kNewHumanLogAct, nX, nY, nLevel, 0, 0, "");
}

// A custom message of the player: its account, client, the log's app id,
// address and this server's number and name.
void AppGameLogDiyMsg(TPlayObject& p, const std::string& sMsg) {
  TClientLogger* l = AppGameLog();
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!l || !cfg) return;
  const TLogObj o = LogObjOf(&p);
  l->LogDiyMsg(sMsg, p.m_sAccount, o.sDevice, "", "", cfg->Runtime().sLogAppid.Get(), o.sChannel, p.m_sIPaddr,
               std::to_string(cfg->nServerId), cfg->sServerName);
}

// Only a real player's log-on and log-off are records (no dummy, hero or
// bare player).
bool AppGameLogPlayer(TPlayObject& p) { return p.CheckPlayer() && !p.m_boDummyObject && !p.IsNonePlayObject(); }

void AppGameLogLogon(TPlayObject& p) {
  TClientLogger* l = AppGameLog();
  if (!l || !AppGameLogPlayer(p)) return;
  const TLogObj o = LogObjOf(&p);
  l->Login(p.m_sUserID, p.m_sCharName, p.m_sMapName, o.nLevel, 0, 0, p.m_sSDKID, p.m_sAccount, "", p.m_sIPaddr, "",
           0, LogDetailsOf(o));
}

void AppGameLogLogonOut(TPlayObject& p) {
  TClientLogger* l = AppGameLog();
  if (!l || !AppGameLogPlayer(p)) return;
  const TLogObj o = LogObjOf(&p);
  const std::int64_t online = p.m_dLogonTime > 0 ? GetUnixTime() - p.m_dLogonTime : 0;
  const std::string flags = StrFormat("%d/%d/%d", static_cast<int>(p.m_boEmergencyClose.load()),
                                      static_cast<int>(p.m_boKickFlag.load()), static_cast<int>(p.m_boSoftClose.load()));
  l->Logout(p.m_sUserID, p.m_sCharName, p.m_sMapName, o.nLevel, 0, AppGameLogCut32(online), p.m_sSDKID, p.m_sAccount,
            "", p.m_sIPaddr, flags, 0, LogDetailsOf(o));
}

// An NPC's memo and the label of its outermost run.
bool AppGameLogNpcText(TBaseObject* obj, std::string& sMemo, std::string& sFirstLabel) {
  auto* npc = dynamic_cast<TNormNpc*>(obj);
  if (!npc) return false;
  if (const TNpcScriptState* st = FindNpcScripts(*npc)) {
    sMemo = st->m_sMemo;
    sFirstLabel = st->m_sFirstLabel;
  }
  return true;
}

class TAppGameLogServices final : public TOtherServicesRelay {
 public:
  TAppGameLogServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links)
      : TOtherServicesRelay(std::move(inner)), m_links(links) {}
  ~TAppGameLogServices() override { FreeLogger(); }

  // The client exists only where it runs: on a home server whose settings
  // name a log server. Elsewhere (the cross server, or no log server)
  // g_Quarnlog stays empty and every seam records nothing, without a
  // worker thread that would never start.
  void Create(std::string_view object) override {
    if (object != "g_Quarnlog") return TOtherServicesRelay::Create(object);
    FreeLogger();
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg || cfg->nKuafuServer != 0) return;
    if (cfg->sLogDBIpAddr.empty() || cfg->nLogDBPort <= 0) {
      OutDebugLog("[Startup] no log server in the settings (Logger-Service): game-log records are not kept");
      return;
    }
    m_logger = std::make_unique<TClientLogger>();
    IEngineLinks* links = m_links;
    m_logger->SetOnlineLookup([links](const std::string& sUserID) {
      TUserEngine* u = links ? links->Users() : nullptr;
      return u && u->GetPlayObject(sUserID) != nullptr;
    });
    m_logger->Host = cfg->sLogDBIpAddr;
    m_logger->Port = cfg->nLogDBPort;
    m_logger->Start();
    g_Quarnlog.store(m_logger.get(), std::memory_order_release);
  }
  void Free(std::string_view object) override {
    if (object != "g_Quarnlog") return TOtherServicesRelay::Free(object);
    FreeLogger();
  }

 private:
  void FreeLogger() {
    if (!m_logger) return;
    g_Quarnlog.store(nullptr, std::memory_order_release);
    m_logger->Shutdown();  // the connection sends what it can first
    m_logger.reset();
  }

  IEngineLinks* m_links;
  std::unique_ptr<TClientLogger> m_logger;
};

}  // namespace

IChatLog* AppGameChatLog() { return &AppChatLog(); }

// The seams every layer records through; once per process.
void WireAppGameLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetItemLog(&AppItemGoldLog());
    SetGoldLog(&AppItemGoldLog());
    SetLogNpcText(&AppGameLogNpcText);
    TScriptActLog act;
    act.LogAct = &AppGameLogAct;
    act.LogDiyMsg = &AppGameLogDiyMsg;
    SetScriptActLog(std::move(act));
    SetCmdActLog(&AppGameLogAct);
    SetNewHumanStartLog(&AppGameLogNewHuman);
    RegisterPlayStep(TPlayStepKind::Logon, "game-log login record", &AppGameLogLogon);
    RegisterPlayStep(TPlayStepKind::LogonOut, "game-log logout record", &AppGameLogLogonOut);
  });
}

std::unique_ptr<IOtherServices> MakeGameLogServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links) {
  return std::make_unique<TAppGameLogServices>(std::move(inner), links);
}

}  // namespace quarn
