// The back-office command set (TConsoleCmd) in the running server: what its
// commands reach (players on their own threads, the SQL worker's queries
// and offline grants, the ban lists, the guilds, the data loader, the world
// and main-loop threads and the settings), and the player rows that the
// commands queue (30012, 30013, 31212).
#include "app/AppConsoleCmd.h"

#include "app/AppConsoleMoves.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "database/sql/SqlDialect.h"
#include "database/worker/DbBans.h"
#include "database/worker/DbCharRequests.h"
#include "database/worker/DbThread.h"
#include "engine/startup/MainRunThread.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EnginePlayer.h"
#include "engine/user/UserEngine.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Profiler.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "player/PlayJournal.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "script/actions/SkillActions.h"
#include "script/npc/SystemNpcs.h"
#include "services/console/ConsoleCmd.h"
#include "services/web/WendrixApi.h"
#include "world/thread/PlayManager.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildManager.h"
#include "social/titles/TitleMgr.h"
#include "world/abil/MyAbil.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

// AppGameDb.cpp: the running SQL worker (nullptr when none).
TDbThread* AppGameDbThread();

namespace {

// The player's online-time counter among its system values.
constexpr std::int32_t kConsoleCmdOnlineTimeVal = 45;

// The make index text of the bag (else worn) item the back office names:
// its text as it stands, or its number (see AppCmdOpDeleteItem); empty
// when the player has none.
std::string AppCmdItemToDelete(TPlayObject& p, const std::string& sMakeIndex, bool kuafu);
// Deletes it now (bag first, worn next); false when neither holds it.
bool AppCmdDeleteNow(TPlayObject& p, const std::string& mi, bool kuafu);

// The player as the commands see it, on its own thread.
class TAppCmdPlayer final : public IConsoleCmdPlayer {
 public:
  explicit TAppCmdPlayer(TPlayObject& p) : m_p(p) {}
  void MoveMoney(const TCmdMoney& m, std::function<void(TCmdMoved)> done) override {
    AppConsoleMoveMoney(m_p, m, std::move(done));
  }
  // The item leaves the record at once, as one move of the ledger: given
  // back unless it commits; a player without a record here (a cross
  // server's) deletes it the old way.
  void DeleteItem(const std::string& sKey, const std::string& sSig, const std::string& sMakeIndex,
                  std::function<void(TCmdMoved)> done) override {
    const TGameConfig* c = g_DataConfig.Get();
    const bool kuafu = c && c->nKuafuServer != 0;
    const std::string mi = AppCmdItemToDelete(m_p, sMakeIndex, kuafu);
    if (mi.empty()) return done(TCmdMoved::Refused);
    if (!CanNoteMove(m_p, kMoveConsole)) return done(AppCmdDeleteNow(m_p, mi, kuafu) ? TCmdMoved::Done : TCmdMoved::Refused);
    const std::string key = sKey.empty() ? NewMoveId() : sKey;
    if (MoveNoted(m_p, key)) return done(TCmdMoved::NotNow);
    const TUserItem* item = m_p.Bagt().GetItems(mi);
    if (!item) item = m_p.Bodyt().GetItem(mi);
    if (!item) return done(TCmdMoved::Refused);
    TMoveSide side;
    side.out.push_back(MoveItemText(*item));
    if (!AppCmdDeleteNow(m_p, mi, kuafu)) return done(TCmdMoved::Refused);
    if (AppConsoleBeginMove(m_p, key, sSig, side, std::move(done))) return;
    TRecordMove held;
    held.sId = key;
    held.sKind = kMoveConsole;
    held.sSide = MoveSideText(side);
    UndoMove(m_p, held);
  }
  std::int64_t QueryMoney(std::int32_t nId) override { return m_p.QueryMoney(nId); }
  std::int32_t Level() override { return m_p.Abil().m_WAbil.Level; }
  std::int64_t OnlineTime() override { return m_p.GetSysVal(kConsoleCmdOnlineTimeVal); }
  std::int32_t BagItemCount(std::int32_t nItemIndex) override {
    return static_cast<std::int32_t>(std::min<std::int64_t>(m_p.Bagt().GetItemCount(nItemIndex, 0, 0), 0x7fffffff));
  }
  std::int32_t CurrTitle() override {
    TTitleMgr* t = FindTitleMgr(m_p);
    const std::int32_t idx = t ? t->CurrTitleIdx() : 0;
    return idx > 0 ? idx : -1;
  }
  void Kick(const std::string& sNote) override {
    if (!sNote.empty()) m_p.SendDefMessage(SM_BINDHUM, 0, 0, 0, 0, sNote);
    m_p.SendDefMessage(SM_KICKOFF, 0, 0, 0, 0, {});
    // The player's own close handling acts on these.
    IEnginePlayer& e = m_p;
    e.m_boKickFlag = 31;
    e.m_boEmergencyClose = 31;
    e.m_SetNoOffLine = 1;
    e.m_boOffLinePlay = false;
  }

 private:
  TPlayObject& m_p;
};

// The make index text of the one bag (or, with `worn`, worn) item whose
// make index number is n; empty when none, or when items of several
// servers share that number (logged: the back office must name the text).
std::string AppCmdMakeIndexOfNumber(TPlayObject& p, std::int64_t n, bool worn) {
  std::vector<std::string> found;
  if (!worn) {
    TBagt& bag = p.Bagt();
    for (std::int32_t i = 0, k = bag.Count(); i < k; ++i)
      if (const TUserItem* it = bag.GetItemByIndex(i); it && it->btWhere < 0 && it->GetMakeIndex() == n)
        found.push_back(it->MakeIndexEx());
  } else {
    TBody::TPageView all = p.Bodyt().Getpm_AllUseItems();
    for (int i = 0; i < kBodyAllSlots; ++i)
      if (const TUserItem* it = all[i].get(); it && it->GetMakeIndex() == n) found.push_back(it->MakeIndexEx());
  }
  if (found.size() > 1) {
    OutErrorLog("delitem: " + std::to_string(found.size()) + " items of " + p.m_sUserID + " carry make index number " +
                std::to_string(n) + "; none deleted");
    return {};
  }
  return found.empty() ? std::string() : found.front();
}

// The back office names the item by its make index number, while an item
// carries its make index as text with the number of the server that made
// it in front: a number that names no item as it stands names the item of
// that number (on a cross server only a worn one).
std::string AppCmdItemToDelete(TPlayObject& p, const std::string& sMakeIndex, bool kuafu) {
  std::string mi = sMakeIndex;
  if (mi.empty()) return {};
  if ((!kuafu && p.Bagt().GetItems(mi)) || p.Bodyt().GetItem(mi)) return mi;
  const std::int64_t n = StrToInt64Def(mi, -1);
  if (n < 0 || std::to_string(n) != mi) return {};
  std::string text = kuafu ? std::string() : AppCmdMakeIndexOfNumber(p, n, false);
  if (text.empty()) text = AppCmdMakeIndexOfNumber(p, n, true);
  return text;
}

bool AppCmdDeleteNow(TPlayObject& p, const std::string& mi, bool kuafu) {
  if (!kuafu && p.Bagt().GetItems(mi)) {
    p.Bagt().DelItem1(mi, 1, true, "", 0, true, 0, "11唯一ID删除");
  } else if (p.Bodyt().GetItem(mi)) {
    p.Bodyt().Delitem(mi, true, "21唯一ID删除");
  } else {
    return false;
  }
  p.WeightChanged();
  return true;
}

// RM_CMD_DELETEITEMBYID: the bag item of that make index, else the worn one
// (on a cross server only the worn one).
bool AppCmdOpDeleteItem(TPlayObject& p, TProcessMessage& msg) {
  const TGameConfig* c = g_DataConfig.Get();
  const bool kuafu = c && c->nKuafuServer != 0;
  const std::string mi = AppCmdItemToDelete(p, msg.sMsg, kuafu);
  if (!mi.empty()) AppCmdDeleteNow(p, mi, kuafu);
  return true;
}

// RM_GETVERIFYCODE: 0 and 1 send the messenger binding request with that
// bind flag; 2 and 3 (the binding code's request and its release) have no
// sender here and are logged.
bool AppCmdOpVerifyCode(TPlayObject& p, TProcessMessage& msg) {
  if (msg.wParam == 0 || msg.wParam == 1) {
    TStateActionWorld w = StateActionWorld();
    if (!w.BindWeChat) {
      OutErrorLog("RM_GETVERIFYCODE: no binding request service; dropped for " + p.m_sUserID);
      return true;
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(BindWeChatJson(p, 0), nullptr, false);
    if (!j.is_object()) return true;
    j["bind"] = std::to_string(msg.wParam);
    w.BindWeChat(j.dump());
    return true;
  }
  OutDebugLog("RM_GETVERIFYCODE " + std::to_string(msg.wParam) + " for " + p.m_sUserID + ": nothing sends it here");
  return true;
}

bool AppCmdOpPurchase(TPlayObject& p, TProcessMessage&) {
  p.FuncNpcCall("@OnPurchase");
  return true;
}

}  // namespace

class TAppConsoleCmdHost final : public IConsoleCmdHost {
 public:
  explicit TAppConsoleCmdHost(TServiceParts& parts) : m_parts(parts) {}

  TCmdPresence FindPlayer(const std::string& sUserID) override {
    IEnginePlayer* e = Users() ? Users()->GetPlayObject(sUserID) : nullptr;
    if (!e) return TCmdPresence::None;
    TPlayObject* p = e->AsPlayObject();
    return p && !e->Ghost() && ValidCret(p) ? TCmdPresence::Online : TCmdPresence::Found;
  }
  bool OnPlayer(const std::string& sUserID, std::function<void(IConsoleCmdPlayer&)> fn) override {
    TPlayObject* p = Online(sUserID);
    if (!p) return false;
    p->RunOnOwnerThread([fn = std::move(fn)](TBaseObject* o) {
      auto* pp = static_cast<TPlayObject*>(o);
      if (pp->Ghost()) return;  // gone: the command's time-out answers
      TAppCmdPlayer view(*pp);
      fn(view);
    });
    return true;
  }
  bool QueueMsg(const std::string& sUserID, std::int32_t nIdent, std::int64_t nParam,
                const std::string& sText) override {
    TPlayObject* p = Online(sUserID);
    if (!p) return false;
    p->QueueMsg(nIdent, nParam, 0, 0, 0, sText, 0);
    return true;
  }
  bool SendDefMessage(const std::string& sUserID, std::int32_t nIdent) override {
    TPlayObject* p = Online(sUserID);
    if (!p) return false;
    p->SendDefMessage(nIdent, 0, 0, 0, 0, {});
    return true;
  }
  void SendWorldBroadcast(std::int32_t nIdent) override {
    if (TUserEngine* u = Users()) u->SendWorldBaroadCast(nIdent, 0, 0, 0, 0, {});
  }
  void KickUserAllOffLine(const std::string& sUserID) override {
    if (TUserEngine* u = Users()) u->KickUserAllOffLine(sUserID);
  }
  void KickOffAll() override {
    if (TUserEngine* u = Users()) u->KickOffAll();
  }

  bool PostDbQuery(std::int32_t nIdent, std::int64_t nParam, const std::string& sUserID) override {
    TDbThread* db = AppGameDbThread();
    if (!db) return false;
    auto m = std::make_unique<TThreadMsg>();
    m->sParam = sUserID;
    db->PostMsg(static_cast<std::uint32_t>(nIdent), static_cast<std::uint64_t>(nParam), m.release());
    return true;
  }
  std::optional<bool> PollDbReply(std::int32_t nIdent, const std::string& sUserID, std::int64_t& value) override {
    TDbThread* db = AppGameDbThread();
    if (!db) return false;
    return db->PollDBRetMsg(static_cast<std::uint32_t>(nIdent), sUserID, value);
  }
  void ClearDbReply() override {
    if (TDbThread* db = AppGameDbThread()) db->TakeMoneyMsg();
  }
  bool PostDb(std::int32_t nIdent) override {
    TDbThread* db = AppGameDbThread();
    if (!db) return false;
    db->PostMsg(static_cast<std::uint32_t>(nIdent));
    return true;
  }
  std::int64_t StartAssistOffline(const std::string& sUserID, std::int32_t nId, std::int32_t nCount,
                                  const std::string& sKey, const std::string& sSig) override {
    TDbThread* db = AppGameDbThread();
    const TGameConfig* c = g_DataConfig.Get();
    // A cross server carries out no offline grants.
    if (!db || (c && c->nKuafuServer != 0)) return -1;
    // A standalone world's character rows are a copy beside the database
    // server's records, written again from them at each login: a grant
    // there would be answered as done and then lost.
    if (db->Dialect().Kind() == TSqlKind::Sqlite) {
      OutErrorLog("assist: the offline grant of " + sUserID + " is refused: this game database holds a copy of the "
                  "character rows, not the database server's records");
      return -1;
    }
    // Nothing of the character may be on its way (a login loading it, its
    // last save, a recovered record to be sent): the grant would be
    // overwritten by it.
    IEngineLinks* links = m_parts.Links.get();
    if (!links || !links->HoldCharacterRecord(sUserID)) {
      OutErrorLog("assist: the offline grant of " + sUserID + " is refused now: the character is logging in or "
                  "playing, a save of it is on its way to the database server, or its record from a recovery "
                  "file is still to be sent");
      return -1;
    }
    auto ticket = std::make_shared<TAssistMoneyTicket>();
    const std::int64_t h = m_nextTicket++;
    m_tickets[h] = ticket;
    m_held[h] = sUserID;
    db->PostMsg(static_cast<std::uint32_t>(TM_ASSISTMONEYOFFLINE), 0,
                new TAssistMoneyParam(sUserID, nId, nCount, std::move(ticket), sKey, sSig));
    return h;
  }
  TCmdAssistState AssistState(std::int64_t handle) override {
    const auto it = m_tickets.find(handle);
    if (it == m_tickets.end()) return TCmdAssistState::Failed;
    switch (it->second->state.load()) {
      case TAssistMoneyTicket::Granted: return TCmdAssistState::Granted;
      case TAssistMoneyTicket::Failed:
      case TAssistMoneyTicket::Cancelled: return TCmdAssistState::Failed;
      default: return TCmdAssistState::Pending;
    }
  }
  bool CancelAssist(std::int64_t handle) override {
    const auto it = m_tickets.find(handle);
    return it == m_tickets.end() || it->second->Cancel();
  }
  // The grant is over (written or not): the character's logins go on.
  void EndAssist(std::int64_t handle) override {
    m_tickets.erase(handle);
    const auto it = m_held.find(handle);
    if (it == m_held.end()) return;
    if (IEngineLinks* links = m_parts.Links.get()) links->ReleaseCharacterRecord(it->second);
    m_held.erase(it);
  }

  // The ban lists are the back-office ban lists' (installed with them).
  bool AddChatBlack(std::int32_t nChannel, std::int32_t nMinutes, const std::string& sUserID,
                    const std::string& sNote) override {
    if (!m_bans.AddChatBlack) return NoBans();
    return m_bans.AddChatBlack(nChannel, nMinutes, sUserID, sNote);
  }
  bool DelChatBlack(std::int32_t nChannel, const std::string& sUserID) override {
    if (!m_bans.DelChatBlack) return NoBans();
    return m_bans.DelChatBlack(nChannel, sUserID);
  }
  bool AddBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIp,
                const std::string& sNote, std::int32_t nMinutes) override {
    if (!m_bans.AddBlack) return NoBans();
    return m_bans.AddBlack(sAccount, sUserID, sIp, sNote, nMinutes);
  }
  bool DelBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIp) override {
    if (!m_bans.DelBlack) return NoBans();
    return m_bans.DelBlack(sAccount, sUserID, sIp);
  }

  bool HasGuilds() override { return GuildManager() != nullptr; }
  std::optional<std::string> GuildNameOfId(const std::string& sGuildID) override {
    TGuildManager* m = GuildManager();
    TGUild* g = m ? m->FindGuildById(sGuildID) : nullptr;
    if (!g) return std::nullopt;
    return g->sGuildName;
  }
  bool GuildExists(const std::string& sGuildName) override {
    TGuildManager* m = GuildManager();
    return m && m->FindGuildFromName(sGuildName);
  }
  bool DelGuild(const std::string& sGuildName) override {
    TGuildManager* m = GuildManager();
    return m && m->DELGUILD(sGuildName, false);
  }
  void SetGuildNotice(bool byId, const std::string& sGuild, const std::string& sNotice, bool tell,
                      std::function<void(bool)> done) override {
    TGUild* g = Guild(byId, sGuild);
    if (!g) return done(false);
    g->SetNoticeFromConsole(sNotice, tell, std::move(done));
  }
  std::optional<std::string> GuildMembers(const std::string& sGuildID) override {
    TGUild* g = Guild(true, sGuildID);
    if (!g) return std::nullopt;
    return g->MemListToServerConsole();
  }
  void ChangeGuildLeader(bool byId, const std::string& sGuild, const std::string& sLeader,
                         std::function<void(TCmdLeader)> done) override {
    TGUild* g = Guild(byId, sGuild);
    if (!g) return done(TCmdLeader::NoGuild);
    if (!g->IsMember(sLeader)) return done(TCmdLeader::NotMember);
    g->ChangeLeaderFromConsole(sLeader, [done = std::move(done)](bool ok) {
      done(ok ? TCmdLeader::Done : TCmdLeader::Refused);
    });
  }

  int ReloadExcle(int n) override {
    if (!m_parts.Loader) {
      OutErrorLog("reloadxls: no data loader");
      return -1;
    }
    return m_parts.Loader->ReloadExcle(n);
  }
  void PostReloadNpc(std::int32_t nKind, std::int64_t nNpcId, bool firstOnly) override {
    for (TEnvirThread* t : EnvirThreadList().List()) {
      if (firstOnly && t->Tid() != 0) continue;
      void* rec = nullptr;
      if (nKind == 3) {
        auto m = new TThreadMsg();
        m->nParam = static_cast<std::int32_t>(nNpcId);
        rec = m;
      }
      t->PostMsg(TM_RELOADNPC, static_cast<std::uint64_t>(nKind), rec);
      if (firstOnly) return;
    }
  }
  bool RobotNpcExists() override { return RobotNpc() != nullptr; }
  void PostMainLoop(std::int32_t nIdent) override {
    if (TMainRunThread* m = MainRunThread)
      m->PostMsg(static_cast<std::uint32_t>(nIdent));
    else
      OutErrorLog("backend command: no main-loop thread for message " + std::to_string(nIdent));
  }
  bool ReloadSettings() override {
    const bool ok = g_DataConfig.LoadConfig(true);
    if (TSkillCfgManager* s = g_SkillCfgManager.load()) s->ReLoadConfig();
    return ok;
  }
  void SetProfiling(bool on) override {
    if (on)
      TProfilingMgr::InitProfile();
    else
      TProfilingMgr::Stop();
  }
  void PostReloadScript(const std::string& sLabel, const std::string& p1, const std::string& p2,
                        const std::string& p3) override {
    TEnvirThread* first = EnvirThreadList().First();
    if (!first) return;
    auto mail = std::make_unique<TMailInfo>();
    mail->sLable = sLabel;
    mail->sUserID = p1;
    mail->sSendName = p2;
    mail->sMemo = p3;
    first->WorkerPool()->PostMsg(TM_RELOADSCRIPT, 0, mail.release());
  }
  void StartWendrixTitle() override {
    if (m_parts.Other) m_parts.Other->FetchTitles();
  }
  void SetOpenWendrixTile(bool on) override { g_DataConfig->Runtime().boOpenWendrixTile.store(on); }
  void SetBindPlayHum(bool on, std::int32_t nTime) override {
    g_DataConfig.Modify([&](TGameConfig& c) {
      c.boBindPlayHum = on;
      c.nBindPlayHumTime = nTime;
    });
  }
  void SetLogNpcGive(std::uint32_t nLow, std::uint32_t nHigh) override {
    g_DataConfig.Modify([&](TGameConfig& c) {
      c.nLogNpcGiveLow = nLow;
      c.nLogNpcGiveHigh = nHigh;
    });
  }
  std::string ReloadCommandKey() override {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? Md5Hex(c->sServerName) : std::string();
  }
  std::string ProgramDir() override { return GetProgramDir().string(); }

  TAppCmdBans m_bans;

 private:
  static bool NoBans() {
    static std::once_flag once;
    std::call_once(once, [] { OutErrorLog("backend command: no ban lists; the ban commands answer 0"); });
    return false;
  }
  TUserEngine* Users() { return m_parts.Links ? m_parts.Links->Users() : nullptr; }
  TPlayObject* Online(const std::string& sUserID) {
    IEnginePlayer* e = Users() ? Users()->GetPlayObject(sUserID) : nullptr;
    TPlayObject* p = e ? e->AsPlayObject() : nullptr;
    return p && !e->Ghost() && ValidCret(p) ? p : nullptr;
  }
  static TGUild* Guild(bool byId, const std::string& key) {
    TGuildManager* m = GuildManager();
    if (!m) return nullptr;
    return byId ? m->FindGuildById(key) : m->FindGuildFromName(key);
  }

  TServiceParts& m_parts;
  std::map<std::int64_t, std::shared_ptr<TAssistMoneyTicket>> m_tickets;  // main window's thread
  std::map<std::int64_t, std::string> m_held;  // grants holding their character's record
  std::int64_t m_nextTicket = 1;
};

// The back office's ban lists (g_NewBlackList), looked up at each call.
TAppCmdBans AppCmdBans() {
  TAppCmdBans b;
  b.AddChatBlack = [](std::int32_t ch, std::int32_t minutes, const std::string& uid, const std::string& note) {
    IBanLists* l = BanLists();
    if (l) l->AddChatBlack(ch, minutes, uid, note);
    return l != nullptr;
  };
  b.DelChatBlack = [](std::int32_t ch, const std::string& uid) {
    IBanLists* l = BanLists();
    if (l) l->DelChatBlack(ch, uid);
    return l != nullptr;
  };
  b.AddBlack = [](const std::string& acc, const std::string& uid, const std::string& ip, const std::string& note,
                  std::int32_t minutes) {
    IBanLists* l = BanLists();
    if (l) l->AddBlack(acc, uid, ip, note, minutes);
    return l != nullptr;
  };
  b.DelBlack = [](const std::string& acc, const std::string& uid, const std::string& ip) {
    IBanLists* l = BanLists();
    if (l) l->DelBlack(acc, uid, ip);
    return l != nullptr;
  };
  return b;
}

std::unique_ptr<TAppConsoleCmd> MakeAppConsoleCmd(TServiceParts& parts) {
  auto out = std::make_unique<TAppConsoleCmd>();
  out->host = std::make_unique<TAppConsoleCmdHost>(parts);
  out->host->m_bans = AppCmdBans();
  TMainWindowLoop* loop = parts.MainWindow;
  out->cmd = std::make_unique<TConsoleCmd>(*out->host, [loop](std::function<void()> fn) {
    if (loop) loop->Post(std::move(fn));
  });
  return out;
}

TAppConsoleCmd::TAppConsoleCmd() = default;
TAppConsoleCmd::~TAppConsoleCmd() {
  cmd.reset();
  host.reset();
}

void WireAppConsoleCmd() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(RM_CMD_DELETEITEMBYID, "RM_CMD_DELETEITEMBYID", &AppCmdOpDeleteItem);
    RegisterPlayOperate(RM_GETVERIFYCODE, "RM_GETVERIFYCODE", &AppCmdOpVerifyCode);
    RegisterPlayOperate(RM_ONPURCHASE, "RM_ONPURCHASE", &AppCmdOpPurchase);
  });
}

}  // namespace quarn
