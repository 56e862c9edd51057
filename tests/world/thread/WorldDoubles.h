/*
 * Stands in for the players, NPCs and subsystems that the world thread works with, so a test can
 * drive passes by hand and then check what was called and in which order. The doubles do almost no
 * game work: they write short text entries to a CallLog, keep message arguments in public lists
 * and answer queries from public fields that the test sets beforehand. Constructing
 * RecordingSubsystems installs it as the process-wide subsystems, so it has to exist before world
 * code asks for them and outlive that use. ScopedWorldState does the same kind of set and reset
 * for the global flags and settings.
 */
#pragma once
// Doubles for the world-thread tests: a player, an NPC, recording
// subsystems and a world thread whose hooks the test can call directly.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigStore.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/SharedRecords.h"
#include "support/MapFiles.h"
#include "world/maps/Envir.h"

namespace quarn::test {

// A shared, ordered record of what was called.
class CallLog {
 public:
  void Add(const std::string& s) {
    std::lock_guard<std::mutex> g(m_mu);
    m_calls.push_back(s);
  }
  // Returns a copy made under the lock, so a test can walk the entries while another thread is
  // still adding to the log.
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> g(m_mu);
    return m_calls;
  }
  // Counts whole-string matches only: "u1:Run" does not count "u1:RunNotice".
  int Count(const std::string& s) const {
    std::lock_guard<std::mutex> g(m_mu);
    int n = 0;
    for (auto& c : m_calls) n += c == s;
    return n;
  }
  // Takes no lock itself because Count does, and std::mutex must not be locked twice by one
  // thread.
  bool Has(const std::string& s) const { return Count(s) > 0; }
  void Clear() {
    std::lock_guard<std::mutex> g(m_mu);
    m_calls.clear();
  }

 private:
  // Mutable so that the const readers can lock it too.
  mutable std::mutex m_mu;
  std::vector<std::string> m_calls;
};

// A player whose state is plain public fields. Calls that matter for order go to the log as
// "id:Step", for example "u1:Run"; message calls are kept in the lists below instead. Tests derive
// from it to override single steps.
class FakeWorldPlayer : public IWorldPlayer {
 public:
  // The name is copied from m_id, not from id, which has been moved from by then. This relies on
  // m_id being declared before m_name, since members are initialised in declaration order.
  explicit FakeWorldPlayer(std::string id, CallLog* log = nullptr) : m_id(std::move(id)), m_name(m_id), m_log(log) {
    m_nRunTime = -1;  // every pass
  }

  TPlayObject* AsPlayObject() override { return nullptr; }
  const std::string& IPaddr() const override { return m_ip; }
  void DoSaveSelf() override {}
  const std::string& UserID() const override { return m_id; }
  const std::string& CharName() const override { return m_name; }
  const std::string& Account() const override { return m_account; }
  bool IsHero() const override { return hero; }
  TEnvirnoment* Envir() const override { return envir; }
  void SetEnvir(TEnvirnoment* e) override { envir = e; }
  std::int32_t CurrX() const override { return x; }
  std::int32_t CurrY() const override { return y; }
  bool Ghost() const override { return ghost; }
  bool Death() const override { return death; }
  bool DummyObject() const override { return dummy; }
  std::uint8_t Permission() const override { return permission; }
  bool FilterGlobalMsg() const override { return filterGlobal; }
  bool ListensToShout() const override { return listens; }
  bool AuctionOpen() const override { return auctionOpen; }
  std::string VipChatPrefix() const override { return vip; }
  const void* Guild() const override { return guild; }
  std::string GuildName() const override { return guildName; }

  // Also keeps the id of the calling thread, so a test can check which thread did the
  // initialising.
  void Init() override { Note("Init"), initThread = std::this_thread::get_id(); }
  // With confirmNotice false the flag is left as it was, which lets a test hold a player at the
  // unconfirmed notice.
  void RunNotice() override {
    Note("RunNotice");
    if (confirmNotice) m_boLoginNoticeOK = true;
  }
  // The log entry is written before the hook runs, so anything the hook logs comes after
  // "UserLogon".
  void UserLogon() override {
    Note("UserLogon");
    if (onLogon) onLogon();
  }
  bool VarsReady() override { return varsReady; }
  void Initialize() override { Note("Initialize"); }
  void SearchViewRangeNew() override { ++searches; }
  // Logged before the throw, so a run that fails still appears in the log.
  void Run() override {
    Note("Run");
    if (throwInRun) throw std::runtime_error("run failed");
  }
  // Reports success without filling the record in.
  bool MakeSaveRcd(THumDataInfo&) override { return true; }
  void MakeGhost() override {
    Note("MakeGhost");
    ghost = true;
  }
  void SendServerconfig() override { Note("SendServerconfig"); }
  void SetExitServer(int r) override { Note("SetExitServer" + std::to_string(r)); }
  void RefShowName() override { Note("RefShowName"); }
  // Keeps the ident, the next two numbers and the text; the last two numbers are dropped. The text
  // is copied because a string_view does not own its characters.
  void SendDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t, std::int64_t,
                      std::string_view sMsg) override {
    sent.push_back({wIdent, nRecog, nParam, std::string(sMsg)});
  }
  void SysMsg(std::string_view s, int, int type) override {
    sysMsgs.emplace_back(s);
    sysTypes.push_back(type);
  }
  void PlayMoveMsg(std::string_view s) override { moveMsgs.emplace_back(s); }
  // Shares the Sent struct with SendDefMessage but fills it differently: recog holds p1 and param
  // holds p2, while the second argument is not kept.
  void QueueMsg(std::int32_t wIdent, std::int64_t, std::int64_t p1, std::int64_t p2, std::int64_t,
                std::string_view sMsg, std::int32_t) override {
    queued.push_back({wIdent, p1, p2, std::string(sMsg)});
  }
  void SendRefMsg(std::int32_t wIdent, std::int64_t, std::int64_t p1, std::int64_t, std::int64_t,
                  std::string_view) override {
    moves.push_back("Ref:" + std::to_string(wIdent) + ":" + std::to_string(p1));
  }
  // Only records the request; envir, x and y stay as they are. It shares one list with SendRefMsg
  // and MapRandomMove, so the order among the three can be checked.
  void SpaceMove(const std::string& m, std::int32_t mx, std::int32_t my) override {
    moves.push_back("SpaceMove:" + m + ":" + std::to_string(mx) + ":" + std::to_string(my));
  }
  void MapRandomMove(const std::string& m) override { moves.push_back("RandomMove:" + m); }
  // n must be 0, 1 or 2, the slots of custParam.
  void SetCustParam(int n, const std::string& v) override { custParam[static_cast<std::size_t>(n)] = v; }
  std::string custParam[3];
  // Joins the label and its arguments with bars: label "@a" with arguments "x" and "y" is stored
  // as "@a|x|y".
  bool FuncNpcCall(const std::string& label, const std::vector<std::string>& args) override {
    std::string s = label;
    for (auto& a : args) s += "|" + a;
    labels.push_back(s);
    return true;
  }

  struct Sent {
    std::int32_t ident;
    std::int64_t recog, param;
    std::string body;
  };
  std::vector<Sent> sent, queued;
  std::vector<std::string> sysMsgs, moveMsgs, labels, moves;
  std::vector<int> sysTypes;

  // Not owned; the test keeps the map alive for as long as the player points to it.
  TEnvirnoment* envir = nullptr;
  std::int32_t x = 10, y = 10;
  bool hero = false, ghost = false, death = false, dummy = false;
  bool varsReady = true;
  bool filterGlobal = false, listens = true, auctionOpen = false, confirmNotice = true, throwInRun = false;
  std::uint8_t permission = 0;
  std::string vip;
  const void* guild = nullptr;
  std::string guildName;
  int searches = 0;
  std::function<void()> onLogon;  // runs inside UserLogon (an entry that takes time)
  std::thread::id initThread;
  // Changes the name only. Log entries keep the id as their prefix, so they still match after a
  // rename.
  void SetCharName(std::string name) { m_name = std::move(name); }

 private:
  // Does nothing without a log, so a player can be built from an id alone.
  void Note(const std::string& s) {
    if (m_log) m_log->Add(m_id + ":" + s);
  }
  std::string m_id, m_name, m_account = "acc", m_ip = "127.0.0.1";
  CallLog* m_log;
};

// Unlike the player, this double needs a real log, as its script calls use the pointer without a
// check.
class FakeNpc : public IWorldNpc {
 public:
  FakeNpc(std::string name, CallLog* log) : m_name(std::move(name)), m_log(log) {}
  std::string CharName() const override { return m_name; }
  void ClearScript() override { m_log->Add(m_name + ":ClearScript"); }
  void LoadNpcScript(std::uint8_t) override { m_log->Add(m_name + ":LoadNpcScript"); }
  void GotoLable(IWorldPlayer*, const std::string& l) override { m_log->Add(m_name + ":" + l); }
  // Hands the text back unchanged, with no variables replaced.
  std::string GetLineVariableText(IWorldPlayer*, const std::string& t) override { return t; }
  void MakeGhost() override { m_log->Add(m_name + ":MakeGhost"); }

 private:
  std::string m_name;
  CallLog* m_log;
};

// Records every call; a stage named in `throwIn` raises.
class RecordingSubsystems : public IWorldSubsystems {
 public:
  // Registers itself on construction, and the destructor clears the registration instead of
  // bringing back an earlier one, so keep one instance alive at a time.
  RecordingSubsystems() { SetWorldSubsystems(this); }
  ~RecordingSubsystems() override { SetWorldSubsystems(nullptr); }

  CallLog log;
  // Entries must equal the full logged text, including any suffix: "Envir:M" fails the run of map
  // M, while "Envir" alone matches nothing.
  std::set<std::string> throwIn;
  TEnvirnoment* castleMap = nullptr;
  std::vector<std::unique_ptr<TSaveRcd>> saves;
  std::mutex saveMu;
  IWorldPlayer* none = nullptr;
  IPalaceCastle* palace = nullptr;
  bool warArea = false;
  std::map<const void*, TCastleWarSide> warSides;
  std::shared_ptr<const std::vector<std::string>> notices = std::make_shared<const std::vector<std::string>>();
  std::function<std::int32_t(TEnvirnoment*)> objectCount;

  // Logs first and throws second, so a failing stage is still seen as called. throwIn has no lock,
  // so fill it before another thread can get here.
  void Hit(const std::string& s) {
    log.Add(s);
    if (throwIn.count(s)) throw std::runtime_error(s + " failed");
  }

  void RobotRun() override { Hit("Robot"); }
  void GuildManagerRun() override { Hit("Guild"); }
  TEnvirnoment* CastleEnvir() override { return castleMap; }
  void CastleRun() override { Hit("Castle"); }
  void MonManageRun(TEnvirnoment* e) override { Hit("Envir:" + e->sMapName); }
  void MonAssign(TEnvirnoment* e, TEnvirnoment* src) override { Hit("Assign:" + e->sMapName + "<" + src->sMapName); }
  void NpcRefresh(TEnvirnoment* e) override { Hit("NpcRefresh:" + e->sMapName); }
  void NpcUpdate(TEnvirnoment* e) override { Hit("NpcUpdate:" + e->sMapName); }
  void FreeSurplusMonsters(TEnvirnoment* e) override { Hit("Surplus:" + e->sMapName); }
  IPalaceCastle* PalaceCastle(TEnvirnoment*) override { return palace; }
  bool InCastleWarArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return warArea; }
  // Looks up with find, so asking about an unknown guild gives None without adding an entry.
  TCastleWarSide CastleWarSide(const void* g) override {
    auto it = warSides.find(g);
    return it == warSides.end() ? TCastleWarSide::None : it->second;
  }
  // Calling an empty std::function throws, so an unset hook counts as 0 objects.
  std::int32_t EnvirObjectCount(TEnvirnoment* e) override { return objectCount ? objectCount(e) : 0; }
  void SendRefMsgToGates(const TMapRefMsg& m) override { Hit("RefMsg:" + std::to_string(m.wIdent)); }
  void AssistRun() override { Hit("Assist"); }
  bool HasMarrayMgr() override { return true; }
  void MarrayExecute(std::uint64_t) override { Hit("Marray"); }
  void DivorceExecute(std::uint64_t) override { Hit("Divorce"); }
  void GroupExecute() override { Hit("Group"); }
  void NoticeListRun() override { Hit("Notice"); }
  void PileStoneRun() override { Hit("PileStone"); }

  // Takes ownership of the record. The entry, such as "Save:u1:quit", is built before the move,
  // which empties rcd. Holding saveMu over both steps keeps the log's save entries in the same
  // order as saves. It bypasses Hit, so throwIn has no effect here.
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    std::lock_guard<std::mutex> g(saveMu);
    log.Add("Save:" + rcd->sUserID + (rcd->Quit ? ":quit" : ":run"));
    saves.push_back(std::move(rcd));
  }
  IWorldPlayer* NonePlayObject() override { return none; }
  std::shared_ptr<const std::vector<std::string>> LineNotices() override { return notices; }

  void MonGen(TEnvirnoment* e, const TAddAbilInfo& i) override { Hit("MonGen:" + e->sMapName + ":" + i.sParam); }
  // The flag is logged as 1 or 0, as in "ClearMon:Deer:5:1".
  void ClearMon(TEnvirnoment*, const std::string& n, std::int32_t c, bool b) override {
    Hit("ClearMon:" + n + ":" + std::to_string(c) + ":" + std::to_string(b));
  }
  // Records the name and position but creates nothing, so callers get null.
  IWorldNpc* CreateMerchant(TEnvirnoment*, const TNpcSpec& s) override {
    Hit("CreateMerchant:" + s.sCharName + ":" + std::to_string(s.nX) + "," + std::to_string(s.nY));
    return nullptr;
  }
  // Only logs the name; the NPC is not freed and stays with its owner.
  void DelNpc(IWorldNpc* n) override { Hit("DelNpc:" + n->CharName()); }
  bool NpcInit(IWorldNpc* n) override {
    Hit("NpcInit:" + n->CharName());
    return false;
  }
  void CastleHire(bool archer, std::int32_t i, IWorldPlayer*) override {
    Hit(std::string(archer ? "HireArcher:" : "HireGuard:") + std::to_string(i));
  }
  void WendrixCheckItems(std::unique_ptr<TThreadWendrixMsg>) override { Hit("WendrixItems"); }
  void WendrixCheckMoney(std::int32_t k, std::unique_ptr<TThreadWendrixMsg>) override {
    Hit("WendrixMoney:" + std::to_string(k));
  }
  void SendWorldBaroadCast(std::int32_t id) override { Hit("WorldBroadcast:" + std::to_string(id)); }
  std::vector<IWorldPlayer*> OnlinePlayers() override { return online; }
  // Matches the exact name and returns the first hit in list order, or null.
  IWorldPlayer* OnlinePlayerByName(const std::string& sName) override {
    for (IWorldPlayer* p : online)
      if (p->CharName() == sName) return p;
    return nullptr;
  }
  IWorldPlayer* OnlinePlayer(const std::string& sUserID) override {
    for (IWorldPlayer* p : online)
      if (p->UserID() == sUserID) return p;
    return nullptr;
  }
  void SetViewRange(IWorldPlayer* p, std::int32_t r) override { Hit("ViewRange:" + p->UserID() + ":" + std::to_string(r)); }
  // Non-owning pointers; both lookups above read this list, so a player has to be added here to be
  // found.
  std::vector<IWorldPlayer*> online;
  // Drop announcements: every drop is announced with this template.
  std::string throwHint;
  // An empty throwHint turns announcements off, so this one string is both the switch and the
  // template.
  bool DropAnnounced(TCellItem*) override { return !throwHint.empty(); }
  std::string ThrowItemHint() override { return throwHint; }
  void SendBroadCastMsg(const std::string& text) override { Hit("BroadCast:" + text); }
  void AddChatItem(TCellItem*) override { Hit("ChatItem"); }
};

// The world thread with its hooks reachable from the test's own thread.
class TestEnvirThread : public TEnvirThread {
 public:
  using TEnvirThread::TEnvirThread;
  using TEnvirThread::OnBegin;
  using TEnvirThread::OnEnd;
  using TEnvirThread::OnMsg;
  using TEnvirThread::OnRun;
  using TEnvirThread::RunTaskBatch;
};

// Sets boStartReady and a settings edit for one test; restores both.
class ScopedWorldState {
 public:
  ScopedWorldState() { boStartReady = true; }
  // Writes fixed values back, not the ones found at construction. A test that changes a setting
  // not listed here has to reset it itself.
  ~ScopedWorldState() {
    boStartReady = false;
    g_boExitServer = false;
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nKuafuServer = 0;
      c.dwSaveHumanRcdTime = 600000;
      c.dwShowLineNoticeTime = 300000;
    });
  }
  void Kuafu(int v) {
    g_DataConfig.Modify([v](TGameConfig& c) { c.nKuafuServer = v; });
  }
};

// An open map of w x h cells, every cell walkable.
inline std::unique_ptr<TEnvirnoment> MakeOpenEnvir(const std::string& name, int w = 20, int h = 20) {
  // Builds the map bytes in memory and runs them through the parser, so no map file on disk is
  // needed. The caller owns the result.
  TMapFileData d;
  std::string err;
  ParseMapFile(MapFileBytes(OpenMapRows(w, h)), d, err);
  auto e = std::make_unique<TEnvirnoment>();
  e->sMapName = name;
  e->sMapFileName = name;
  e->LoadCells(d);
  return e;
}

}  // namespace quarn::test
