// The back-office console and the recharge orders in the running server.
// g_QuarnConsole is made at service start and listens on a home server at
// "ConsolePort"; its requests run on the main window's loop. The recharge
// worker (ChargeThread) is made with the workers of the start timer on a
// home server; the start-up's settings load, the main loop's broadcast,
// the player's log-on check, its RM_PAYLIST row and its log-off reach it
// through the seams installed here.
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/AppConsoleCmd.h"
#include "config/ConfigStore.h"
#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "engine/startup/MainRunThread.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EnginePlayer.h"
#include "engine/user/UserEngine.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "links/gamelog/ClientLogger.h"
#include "database/worker/DbMoves.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayMoney.h"
#include "script/loaders/FrmDB.h"
#include "services/console/ConsoleCmd.h"
#include "services/console/ServerConsole.h"
#include "services/gift/GiftCodes.h"
#include "services/gift/GiftServices.h"
#include "services/recharge/ChargeThread.h"
#include "services/recharge/PayGrant.h"
#include "services/recharge/PayListResult.h"
#include "world/abil/MyAbil.h"
#include "world/thread/PlayManager.h"

namespace quarn {

std::string AppWendrixConsole(std::int32_t msgid, const std::string& text);  // AppTrading.cpp
bool AppPostMoveRecord(std::uint32_t ident, void* record);  // AppMoves.cpp
TDbThread* AppGameDbThread();  // AppGameDb.cpp: the running SQL worker (nullptr when none)
// AppNotices.cpp: the console's notice request.
std::string AppSystemNotice(const std::string& text);

namespace {

// The console's writes to a player, carried out on the player's own thread
// (messages of this program's own, never sent to a client).
constexpr std::int32_t RM_CONSOLE_WECHAT = 31290;  // text: {"code","openid","nickname","type"}
constexpr std::int32_t RM_CONSOLE_ADDATT = 31291;  // text: [[id, value], ...]
// The command set's poll of its waits on the main window's loop.
constexpr const char* kConsoleCmdTimer = "ConsoleCmd";
constexpr std::uint64_t kConsoleCmdTickMs = 20;

// g_payList and the recharge worker of the running server.
TPayList& AppPayList() {
  static TPayList list;
  return list;
}
// The worker as every other thread reaches it: kept alive while one posts
// to it (a save's on-stored step runs on the database-server link's thread,
// and may come while the stop releases the worker).
TChargeSlot& AppChargeSlot() {
  static TChargeSlot slot;
  return slot;
}

std::shared_ptr<TChargeThread> AppCharge() { return AppChargeSlot().Get(); }

// Posts a record to the recharge worker; false (the record freed) when
// there is none.
bool AppChargePost(std::int32_t ident, std::uint64_t lParam, std::unique_ptr<TThreadMsg> msg) {
  return AppChargeSlot().Post(static_cast<std::uint32_t>(ident), lParam, std::move(msg));
}

// Recharge settings a grant can credit by: a JSON array with entries.
bool AppRechargeSettingsUsable() {
  const nlohmann::json j = nlohmann::json::parse(RechargeConfig(), nullptr, false);
  return j.is_array() && !j.empty();
}

// The grant's move (kMoveRecharge): keyed by the order, its body the order
// and the mark its transaction writes; the role's credit its side.
std::string PayMoveKey(std::int32_t nType, std::int64_t nOrderId) {
  return std::string("pay.") + (nType == 1 ? "diypay" : "pay") + "." + std::to_string(nOrderId);
}

// The player as the grant of a recharge list sees it.
class TAppPayPlayer final : public IPayPlayer {
 public:
  explicit TAppPayPlayer(TPlayObject& p) : m_p(p) {}
  bool Alive() const override { return ValidCret(&m_p) && !m_p.Ghost(); }
  std::string CharName() const override { return m_p.m_sCharName; }
  std::string UserID() const override { return m_p.m_sUserID; }
  std::int32_t Level() const override { return m_p.Abil().GetLevel(); }
  // False only when nothing is begun: no usable settings, or no record to
  // note the move in (the order goes back). A grant that failed part-way
  // may have done some of it: it counts as granted (its move marks the
  // order drawn), so that it is never granted twice.
  bool Grant(const TPayGrant& g) override {
    if (!AppRechargeSettingsUsable()) return false;
    if (!CanNoteMove(m_p, kMoveRecharge)) {
      OutErrorLog(StrFormat("recharge order %lld of %s: no record here to note its grant in; given back",
                            static_cast<long long>(g.nOrderId), m_p.m_sUserID.c_str()));
      return false;
    }
    std::vector<std::pair<std::int32_t, std::int64_t>> credits;
    if (!m_p.Charge(std::to_string(g.nOrderId), g.nProductId, g.nGold, g.nExtId, g.sOrderNo, &credits))
      OutErrorLog(StrFormat("recharge order %lld of %s failed part-way (see TPlayObject.Charge Err); it counts as "
                            "granted and is marked drawn: check what it credited",
                            static_cast<long long>(g.nOrderId), m_p.m_sUserID.c_str()));
    TMoveSide side;
    side.money = std::move(credits);
    side.sWhy = "充值";
    TRecordMove move;
    move.sId = PayMoveKey(g.nType, g.nOrderId);
    move.sKind = kMoveRecharge;
    move.sBody = nlohmann::json{{"t", g.nType},   {"id", g.nOrderId},      {"level", Level()},
                                {"flag", g.nRoleFlag}, {"wide", g.bAccountWide ? 1 : 0}}
                     .dump();
    if (BeginMove(m_p, std::move(move), side)) return true;
    OutErrorLog(StrFormat("recharge order %lld of %s was granted but its move cannot be begun: nothing credited, it "
                          "stays claimed and is offered again",
                          static_cast<long long>(g.nOrderId), m_p.m_sUserID.c_str()));
    AppPayList().Remove(g.nOrderId);
    return true;
  }
  void LogAct3(std::int32_t nActId, std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4,
               std::int32_t n5, std::int32_t n6, const std::string& s) override {
    if (TClientLogger* l = g_Quarnlog.load(std::memory_order_acquire))
      l->LogAct3(LogObjOf(&m_p), nActId, n1, n2, n3, n4, n5, n6, s);
  }

 private:
  TPlayObject& m_p;
};

// The grant's transaction: the order's mark (only while it is still
// claimed for the role) beside the role's credit row. Its end takes the
// order out of g_payList; a mark the database refused leaves the claim,
// which goes back; an order found granted before (its key there: an
// operator offered it again) is marked drawn again, not granted.
bool AppSettleRecharge(const std::string& sUserID, const TRecordMove& move) {
  const nlohmann::json b = nlohmann::json::parse(move.sBody, nullptr, false);
  if (!b.is_object()) return false;
  const std::int32_t type = b.value("t", 0);
  const std::int64_t id = b.value("id", std::int64_t{0});
  const std::int64_t level = b.value("level", std::int64_t{0});
  const std::int32_t flag = b.value("flag", 0);
  const bool wide = b.value("wide", 0) != 0;
  std::unique_ptr<TMoveStep> step = NewMoveStep(sUserID, move);
  step->run = [type, id, level, flag](TDbThread& db, TMoveStep& s) {
    const TPayMarkSql m = PayGrantMarkSql(db.Dialect(), type, id, level, flag, s.sUserID, GetUnixTime());
    std::int64_t changed = 0;
    const TSqlStatus st = db.Exec(m.sql, std::span<const TSqlValue>(m.params), {}, &changed);
    if (st == TSqlStatus::Ok && changed != 1) {
      OutErrorLog(StrFormat("recharge order %lld (%s) of %s is no longer claimed for it; not granted",
                            static_cast<long long>(id), type == 1 ? "diypay" : "pay", s.sUserID.c_str()));
      s.bDeclined = true;
    }
    return st;
  };
  step->done = [type, id, level, flag, wide](TMoveStep& s, TMoveOutcome o) {
    AppPayList().Remove(id);
    if (o == TMoveOutcome::Committed) {
      OutDataLog(StrFormat("更新充值订单成功，userid：%s id：%lld", s.sUserID.c_str(), static_cast<long long>(id)));
      return;
    }
    auto m = std::make_unique<TThreadMsg>();
    m->nPlayer = id;
    m->sParam = s.sUserID;
    if (o == TMoveOutcome::Before) {
      OutErrorLog(StrFormat("recharge order %lld (%s) of %s was granted before (the move ledger holds it); marked "
                            "drawn again, not granted",
                            static_cast<long long>(id), type == 1 ? "diypay" : "pay", s.sUserID.c_str()));
      m->nParam = static_cast<std::int32_t>(level);
      AppChargePost(type == 1 ? TM_DIYPAYUPDATE_ID : TM_PAYUPDATE_ID, static_cast<std::uint64_t>(flag), std::move(m));
    } else if (o == TMoveOutcome::Refused) {
      m->nParam = wide ? 1 : 0;
      AppChargePost(static_cast<std::int32_t>(kChargeGiveBackOrder), static_cast<std::uint64_t>(type), std::move(m));
    }
  };
  TMoveStep* raw = step.release();
  if (AppPostMoveRecord(kMoveStepRequest, raw)) return true;
  delete raw;
  return false;
}

// On the player's thread once the credit is in: the client is told.
void AppAnsweredRecharge(TPlayObject& p, const TRecordMove&, TMoveOutcome o) {
  if (o == TMoveOutcome::Committed) p.SendDefMessage(SM_PAYRESULT, 0, 0, 0, 0, {});
}

// RM_PAYLIST: word parameter the table, first parameter the list's ticket.
bool AppOpPayList(TPlayObject& p, TProcessMessage& msg) {
  std::shared_ptr<TChargeThread> c = AppCharge();
  if (!c) {
    OutErrorLog("RM_PAYLIST without a recharge worker: list dropped");
    return true;
  }
  TAppPayPlayer pay(p);
  OnPayListResult(pay, msg.sMsg, static_cast<std::int32_t>(msg.wParam), static_cast<std::uint64_t>(msg.nParam1), *c,
                  AppPayList());
  return true;
}

bool AppOpConsoleWeChat(TPlayObject& p, TProcessMessage& msg) {
  const nlohmann::json j = nlohmann::json::parse(msg.sMsg, nullptr, false);
  if (!j.is_object()) return true;
  p.m_sReWeChatKey = j.value("code", "");
  p.m_sOpenId = j.value("openid", "");
  p.m_sNickName = j.value("nickname", "");
  p.m_sWeChatType = j.value("type", "");
  p.QueueMsg(RM_RWECHATCODE, 0, 0, 0, 0, {}, 0);
  return true;
}

bool AppOpConsoleAddAtt(TPlayObject& p, TProcessMessage& msg) {
  if (p.Ghost()) return true;
  const nlohmann::json j = nlohmann::json::parse(msg.sMsg, nullptr, false);
  if (!j.is_array()) return true;
  std::vector<TAddExInfo> list;
  for (const nlohmann::json& e : j)
    if (e.is_array() && e.size() == 2) list.push_back({e[0].get<std::int64_t>(), e[1].get<std::int64_t>()});
  p.Abil().m_arrWendrixAbil = std::move(list);
  p.SetRecal();
  return true;
}

// The log-on's recharge check (CheckCharge): the account's orders, and the
// grants an earlier version noted in the record just loaded, by which the
// claims it left are settled.
void AppChargeLogon(TPlayObject& p) {
  if (!AppCharge() || p.m_boDummyObject) return;
  auto m = std::make_unique<TThreadMsg>();
  m->sParam = nlohmann::json{{"uid", p.m_sUserID},
                             {"uaccount", p.m_sAccount},
                             {"level", p.Abil().GetLevel()},
                             {"paid", PayJournalEntries(p.m_sAttrJson)}}
                  .dump();
  AppChargePost(TM_CHARGECHECK, 0, std::move(m));
}

// A player that leaves: lists it did not handle give their claims back.
void AppChargeLogonOut(TPlayObject& p) {
  auto m = std::make_unique<TThreadMsg>();
  m->sParam = p.m_sUserID;
  AppChargePost(static_cast<std::int32_t>(kChargeGiveBackUser), 0, std::move(m));
}

class TAppChargeHost final : public IChargeHost {
 public:
  explicit TAppChargeHost(IEngineLinks* links) : m_links(links) {}
  bool QueuePayList(const std::string& sUserID, std::int32_t kind, std::uint64_t ticket, const std::string& list,
                    std::string& sCharName) override {
    TUserEngine* u = m_links ? m_links->Users() : nullptr;
    IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
    if (!e || e->Ghost()) return false;
    sCharName = e->CharName();
    e->QueueMsg(RM_PAYLIST, kind, static_cast<std::int64_t>(ticket), 0, 0, list, 0);
    return true;
  }
  void SetRechargeConfig(const std::string& sJson) override { quarn::SetRechargeConfig(sJson); }
  bool HasRechargeConfig() override { return AppRechargeSettingsUsable(); }
  void BroadcastRechargeConfig() override {
    if (TMainRunThread* m = MainRunThread) m->PostMsg(TM_RECHARGECONFIG);
  }

 private:
  IEngineLinks* m_links;
};

class TAppConsoleWorld final : public IConsoleWorld {
 public:
  explicit TAppConsoleWorld(TServiceParts& parts) : m_parts(parts), m_links(parts.Links.get()) {}
  bool FindPlayer(const std::string& sUserID, TConsolePlayer& out) override {
    return Fill(Users() ? Users()->GetPlayObject(sUserID) : nullptr, out);
  }
  bool FindPlayerByToken(const std::string& sToken, TConsolePlayer& out) override {
    return Fill(Users() ? Users()->GetPlayObjectFromToken(sToken) : nullptr, out);
  }
  std::int32_t LineCount() override {
    const std::int32_t n = Users() ? Users()->GetRealOnlineHumCount() : 0;
    if (TClientLogger* l = g_Quarnlog.load(std::memory_order_acquire)) l->SetRealOLCount(n);
    return n;
  }
  void KickPlayer(const std::string& sUserID) override {
    if (TUserEngine* u = Users()) u->KickPlayObjectEx(sUserID, 2);
  }
  bool BindWeChat(const std::string& sUserID, const std::string& sCode, const std::string& sOpenId,
                  const std::string& sNickName, const std::string& sType) override {
    IEnginePlayer* e = Users() ? Users()->GetPlayObject(sUserID) : nullptr;
    if (!e || e->Ghost()) return false;
    const nlohmann::json j{{"code", sCode}, {"openid", sOpenId}, {"nickname", sNickName}, {"type", sType}};
    e->QueueMsg(RM_CONSOLE_WECHAT, 0, 0, 0, 0, j.dump(), 0);
    return true;
  }
  void AddAtt(const std::string& sUserID, std::vector<std::pair<std::int64_t, std::int64_t>> att) override {
    IEnginePlayer* e = Users() ? Users()->GetPlayObject(sUserID) : nullptr;
    if (!e || e->Ghost()) return;
    nlohmann::json j = nlohmann::json::array();
    for (const auto& [id, v] : att) j.push_back({id, v});
    e->QueueMsg(RM_CONSOLE_ADDATT, 0, 0, 0, 0, j.dump(), 0);
  }
  void PayNotice(std::int32_t ident, const std::string& sRoleId) override {
    auto m = std::make_unique<TThreadMsg>();
    m->sParam = sRoleId;
    if (!AppChargePost(ident, 0, std::move(m))) OutErrorLog("console pay notice: no recharge worker runs");
  }
  void ReChargeConfig() override {
    if (std::shared_ptr<TChargeThread> c = AppCharge()) OnReChargeConfig(*c);
  }
  // The game database worker has no handling for these; said once each.
  void PostDbThread(std::int32_t ident) override {
    static std::once_flag once4417, once4418;
    std::call_once(ident == 4417 ? once4417 : once4418, [ident] {
      OutDebugLog("[Console] the game database worker has nothing to do for message " + std::to_string(ident));
    });
  }
  std::string ServerName() override {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? c->sServerName : std::string();
  }
  std::string ProgramDir() override { return GetProgramDir().string(); }
  // The platform's trading requests (AppTrading.cpp).
  std::optional<std::string> Trading(std::int32_t msgid, const std::string& text) override {
    return AppWendrixConsole(msgid, text);
  }
  bool HandleCommandLater(const std::string& text, TConsoleReply reply) override {
    if (!m_cmd) return false;
    m_cmd->HandleCommand(text, std::move(reply));
    return true;
  }
  void SetCommands(TConsoleCmd* cmd) { m_cmd = cmd; }
  // CAM_Notice: the timed notices' additions and deletions.
  std::optional<std::string> SystemNotice(const std::string& text) override { return AppSystemNotice(text); }
  // CAM_ReLoadGiftList: one request at a time; the table is emptied and
  // asked for anew through the gift services (which clear the flag when
  // no gift worker runs, or when the answer has been handled).
  std::optional<bool> ReloadGiftList() override {
    bool idle = false;
    if (!g_boGetGiftList.compare_exchange_strong(idle, true)) return false;
    ServerGiftList().Clear();
    if (m_parts.Other) {
      m_parts.Other->RequestGiftList();
    } else {
      g_boGetGiftList = false;
    }
    return true;
  }

 private:
  TConsoleCmd* m_cmd = nullptr;  // main window's thread
  TServiceParts& m_parts;
  TUserEngine* Users() { return m_links ? m_links->Users() : nullptr; }
  static bool Fill(IEnginePlayer* e, TConsolePlayer& out) {
    if (!e || e->Ghost()) return false;
    out.sUserID = e->UserID();
    out.sCharName = e->CharName();
    out.sAccount = e->Account();
    out.sToken = e->Token();
    return true;
  }
  IEngineLinks* m_links;
};

class TAppConsoleServices final : public TOtherServicesRelay {
 public:
  TAppConsoleServices(std::unique_ptr<IOtherServices> inner, TServiceParts& parts)
      : TOtherServicesRelay(std::move(inner)), m_parts(parts), m_host(parts.Links.get()), m_world(parts) {}
  ~TAppConsoleServices() override {
    FreeConsole();
    FreeCharge();
  }

  void Create(std::string_view object) override {
    if (object == "script tables") {
      // g_payList, the granted orders whose drawn mark is pending, is made
      // with the script tables; the scripts' own tables come next.
      AppPayList().Clear();
      return TOtherServicesRelay::Create(object);
    }
    if (object != "g_QuarnConsole") return TOtherServicesRelay::Create(object);
    FreeConsole();
    TMainWindowLoop* loop = m_parts.MainWindow;
    if (!loop) {
      OutErrorLog("back-office console: no main window loop to serve its requests");
      return;
    }
    m_cmds = MakeAppConsoleCmd(m_parts);
    m_world.SetCommands(m_cmds->cmd.get());
    // The commands' waits (player reports, the SQL worker's replies, the
    // offline grants) are polled on the main window's loop.
    loop->SetTimer(kConsoleCmdTimer, kConsoleCmdTickMs, [cmd = m_cmds->cmd.get()] { cmd->Tick(); });
    loop->Enable(kConsoleCmdTimer, true);
    m_console = std::make_unique<TServerConsole>(m_world, [loop](std::function<void()> fn) { loop->Post(std::move(fn)); });
  }
  void Free(std::string_view object) override {
    if (object != "g_QuarnConsole") return TOtherServicesRelay::Free(object);
    FreeConsole();
  }
  bool ConsoleStart(int port) override {
    if (!m_console) return false;
    m_console->Port = port;
    if (port <= 0) return false;  // off: the start says so
    // Never a console without a secret: the settings' one, or one the
    // server keeps for itself in a file only its user can read.
    std::string secret;
    if (const TGameConfig* c = g_DataConfig.Get()) secret = c->sConsoleSecret;
    if (secret.empty()) secret = ConsoleSecretFromFile(ProgramPath(kConsoleSecretFile).string());
    m_console->Secret = secret;
    return m_console->Start();
  }
  void ConsoleServerBegin() override {
    if (m_console) m_console->ServerBegin();
  }
  void ConsoleStop() override {
    if (m_console) m_console->Stop();
  }
  // The recharge worker runs on a home server only.
  void StartWorkers() override {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (cfg && cfg->nKuafuServer == 0 && !m_charge) {
      m_charge = std::make_shared<TChargeThread>(
          []() -> std::unique_ptr<ISqlConnection> {
            auto c = g_DataConfig.Pin();
            return MakeGameDbConnection(*c, GetProgramDir());
          },
          m_host, AppPayList());
      m_charge->StartRun();
      AppChargeSlot().Set(m_charge);
    }
    TOtherServicesRelay::StartWorkers();
  }
  void StopWorkers() override {
    TOtherServicesRelay::StopWorkers();
    FreeCharge();
  }

 private:
  void FreeConsole() {
    if (m_console) {
      m_console->Stop();
      m_console.reset();
    }
    if (m_cmds) {
      if (TMainWindowLoop* loop = m_parts.MainWindow) {
        loop->Enable(kConsoleCmdTimer, false);
        loop->SetTimer(kConsoleCmdTimer, kConsoleCmdTickMs, [] {});
      }
      m_world.SetCommands(nullptr);
      m_cmds.reset();
    }
  }
  // Out of the slot and stopped; freed by the last thread that still
  // holds it (a post on its way is dropped, logged, by the stopped worker).
  void FreeCharge() {
    if (!m_charge) return;
    m_charge.reset();
    AppChargeSlot().Release();
  }

  TServiceParts& m_parts;
  TAppChargeHost m_host;
  TAppConsoleWorld m_world;
  std::unique_ptr<TAppConsoleCmd> m_cmds;
  std::unique_ptr<TServerConsole> m_console;
  std::shared_ptr<TChargeThread> m_charge;
};

}  // namespace

// The player's rows and steps and the start-up's settings load; once per process.
void WireAppConsole() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(RM_PAYLIST, "RM_PAYLIST", &AppOpPayList);
    RegisterPlayOperate(RM_CONSOLE_WECHAT, "RM_CONSOLE_WECHAT", &AppOpConsoleWeChat);
    RegisterPlayOperate(RM_CONSOLE_ADDATT, "RM_CONSOLE_ADDATT", &AppOpConsoleAddAtt);
    WireAppConsoleCmd();
    RegisterPlayStep(TPlayStepKind::Logon, "recharge check (TM_CHARGECHECK)", &AppChargeLogon);
    RegisterPlayStep(TPlayStepKind::LogonOut, "recharge lists given back", &AppChargeLogonOut);
    SetLoaderReChargeConfig([]() -> int {
      std::shared_ptr<TChargeThread> c = AppCharge();
      if (!c) return 0;  // a cross server keeps no recharge settings
      return c->LoadReChargeConfig(false) ? 1 : 0;
    });
  });
}

void AppInstallRechargeMoves() { RegisterMoveKind(kMoveRecharge, TMoveKind{&AppSettleRecharge, &AppAnsweredRecharge}); }

std::unique_ptr<IOtherServices> MakeConsoleServices(std::unique_ptr<IOtherServices> inner, TServiceParts& parts) {
  return std::make_unique<TAppConsoleServices>(std::move(inner), parts);
}

}  // namespace quarn
