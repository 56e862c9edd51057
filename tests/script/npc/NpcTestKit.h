/*
 * Lets a test build an NPC with script pages in memory, run it against a recording player and then
 * inspect plain public fields. MakeNpc, AddBlock and AddPage create the script, and
 * NpcTestCommands answers the conditions and actions met while it runs. Pages, events and status
 * changes end up in NpcTestPlayer. The commands and the run settings are registered globally
 * through pointers to local objects, so NpcTestCommands and RunEnvScope must stay alive while a
 * script runs.
 */
#pragma once
// Doubles for the NPC script interpreter's tests: a player (a world player
// with the real variable store, a message queue and the pages it got),
// scriptable conditions and actions, and builders of script blocks.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/globals/SysVars.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayScriptHost.h"
#include "player/PlayVar.h"
#include "script/compile/ScriptRecords.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "world/thread/WorldPlayer.h"

namespace quarn::test {

// One object serves both interfaces, so a write through one view, such as SetEnvir(), is seen
// through the other. Most setters just store their argument or append it to a list for the test to
// read.
class NpcTestPlayer final : public IWorldPlayer, public IScriptPlayer {
 public:
  explicit NpcTestPlayer(std::string name = "Hero") : m_name(std::move(name)) {}

  // ---- IWorldPlayer ----
  TPlayObject* AsPlayObject() override { return nullptr; }
  const std::string& UserID() const override { return m_name; }
  const std::string& CharName() const override { return m_name; }
  const std::string& Account() const override { return m_name; }
  const std::string& IPaddr() const override { return m_name; }
  bool Ghost() const override { return gone; }
  void QueueMsg(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::string_view,
                std::int32_t) override {}
  void SendDefMessage(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                      std::string_view) override {}
  void DoSaveSelf() override {}
  TEnvirnoment* Envir() const override { return envir; }
  void SetEnvir(TEnvirnoment* e) override { envir = e; }
  void Run() override {}
  bool MakeSaveRcd(THumDataInfo&) override { return true; }
  void MakeGhost() override { gone = true; }

  // ---- IScriptPlayer ----
  bool IsValid() override { return !gone && ValidPlayer(this); }
  std::string Name() override { return m_name; }
  IWorldPlayer* WorldPlayer() override { return this; }
  TEnvirnoment* Envir() override { return envir; }
  std::string IdentText() override { return "ID-" + m_name; }
  // This and the next accessors return references, so the caller's assignments land directly in
  // the fields and stay visible to the test after the run.
  IWorldNpc*& NPC() override { return npc; }
  const void*& Script() override { return script; }
  std::int32_t& ScriptGotoCount() override { return gotoCount; }
  std::string& ScriptCurrLable() override { return currLabel; }
  std::string& ScriptGoBackLable() override { return backLabel; }
  // Valid numbers are 1 to 1024 and index the array directly; 0, negative or larger numbers read
  // as 0.
  std::int32_t QuestFlag(std::int32_t n) override { return n >= 1 && n <= kFlags ? flags[n] : 0; }
  IPlayerVarStore* Vars() override { return &vars; }
  // Null unless the test sets withActor, so the variable lookup can be exercised with and without
  // an actor.
  IVarActor* VarActor() override { return withActor ? &actor : nullptr; }
  void ClearSysVar(bool boSave) override { vars.ClearSysVar(boSave); }
  bool OffLinePlay() override { return offline; }
  // Keeps both forms of a page: lastPage holds only the newest text, while pages collects the JSON
  // of each one in order.
  void SendPage(IWorldNpc*, std::int32_t, const std::string& sText, const std::string& sJson) override {
    lastPage = sText;
    pages.push_back(sJson);
    redPoint = true;
  }
  void ProcessDiyMsg(const std::string& sEvent, const std::string& sJson) override {
    events.push_back(sEvent + " " + sJson);
  }
  void SetLuaResult(const TScriptValue& v) override { luaResult = v; }
  bool& ChangeItemNameFlag() override { return changeNameFlag; }
  // A slot without an entry gives null, as slot 2 does when only 1 and 150 are worn. The pointers
  // are borrowed from the test.
  TUserItem* UseItem(int slot) override {
    auto it = worn.find(slot);
    return it == worn.end() ? nullptr : it->second;
  }
  // Stores the address, not a copy, so a test can check that exactly its own item was sent. The
  // item must outlive the list's use.
  void SendUpdateItem(const TUserItem& item) override { updated.push_back(&item); }
  void EndTempStatusAndAppear(int n) override { endedStatus.push_back(n); }
  void QueueMsg(TBaseObject*, std::int32_t wIdent, std::int64_t nParam1, std::int64_t nParam2,
                std::int64_t nParam3) override {
    // TakeQueue() locks the same mutex, so messages may be queued from a thread other than the one
    // draining them. The target object is not recorded.
    std::lock_guard<std::mutex> g(mu);
    queue.push_back({wIdent, nParam1, nParam2, nParam3});
  }

  // ---- widened script view ----
  TBaseObject* OtherMonster() override { return otherMonster; }
  IWorldPlayer* OtherPlayer() override { return otherPlayer; }
  IWorldPlayer* PosePlayer() override { return posePlayer; }
  IWorldPlayer* HeroPlayer() override { return hero; }
  IWorldPlayer* MasterPlayer() override { return master; }
  void SetOtherObject(IScriptPlayer* other) override { otherSetTo = other; }
  void SetQuestFlag(std::int32_t n, std::int32_t v) override {
    // Counts attempts, including out-of-range ones: SetQuestFlag(2000, 1) raises flagWrites but
    // changes no flag. In range, any nonzero value is stored as 1.
    ++flagWrites;
    if (n >= 1 && n <= kFlags) flags[n] = v != 0;
  }
  std::int32_t QuestUnitOpen(std::int32_t n) override { return n >= 1 && n <= kFlags ? unitOpen[n] : 0; }
  // Unlike the flag and unit setters, this one leaves flagWrites alone.
  void SetQuestUnitOpen(std::int32_t n, std::int32_t v) override {
    if (n >= 1 && n <= kFlags) unitOpen[n] = v != 0;
  }
  std::int32_t QuestUnit(std::int32_t n) override { return n >= 1 && n <= kFlags ? unit[n] : 0; }
  void SetQuestUnit(std::int32_t n, std::int32_t v) override {
    ++flagWrites;
    if (n >= 1 && n <= kFlags) unit[n] = v != 0;
  }
  std::uint16_t Level() override { return level; }
  void SetLevel(std::uint16_t v) override { level = v; }
  void HasLevelUp(std::int32_t old) override { levelUps.push_back(old); }
  std::int64_t Exp() override { return exp; }
  void SetExp(std::int64_t v) override { exp = v; }
  std::int64_t MaxExp() override { return maxExp; }
  std::int32_t PkPoint() override { return pk; }
  void SetPkPoint(std::int32_t v) override { pk = v; }
  // The non-const overload belongs to the script view and gives "acc-Hero", while the const one of
  // the world view gives "Hero". The differing answers show which interface a caller went through.
  std::string Account() override { return "acc-" + m_name; }
  std::string IPaddr() override { return "10.0.0.1"; }
  // The same guild through either interface.
  std::string GuildName() override { return guild; }
  std::string GuildName() const override { return guild; }
  void SetRandomNo(std::int32_t v) override { randomNo = v; }
  void SetStopFlag() override { stopFlag = true; }
  void SetOutValue(std::int32_t v) override { outValue = v; }
  // Stored as 0 or 1 so that the initial -1 still tells "never called" apart from "called with
  // false".
  void SetHasOutValue(bool b) override { hasOutValue = b ? 1 : 0; }
  void ClearDelayTime(const std::string& sLabel) override { delayCleared.push_back(sLabel); }
  void SendNpcClose(const std::string& sNpcUserID) override { closes.push_back(sNpcUserID); }
  void SendDefMessage(std::int32_t wIdent, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                      const std::string&) override {
    defMsgs.push_back(wIdent);
  }
  // A second call for the same index replaces the value and its end time.
  void SetTempAbil(int idx, std::int64_t value, std::uint32_t until) override {
    tempAbil[idx] = {value, until};
  }
  using IWorldPlayer::SysMsg;
  void SysMsg(const std::string& sMsg) override { sysMsgs.push_back(sMsg); }
  void ScriptDie(bool noItem, TBaseObject* hiter) override { deaths.push_back({noItem, hiter}); }
  void SetKickFlag(std::uint8_t code) override { kick = code; }

  // The variables of the player for scoped and numbered names.
  struct Actor final : IVarActor {
    explicit Actor(NpcTestPlayer& p) : owner(p) {}
    IPlayerVarStore* VarOwner() override { return &owner.vars; }
    IGuildVarStore* VarGuild() override { return nullptr; }
    NpcTestPlayer& owner;
  };

  struct Queued {
    std::int32_t wIdent;
    std::int64_t p1, p2, p3;
  };
  // Hands the queued messages to fn (the player's own thread would).
  std::vector<Queued> TakeQueue() {
    // Empties the queue and returns its contents in one locked step, so no message is lost or
    // returned twice. A second call yields only what was queued since.
    std::lock_guard<std::mutex> g(mu);
    return std::exchange(queue, {});
  }

  std::string m_name;
  // Ghost() and IsValid() both read this, and a test may set it directly or through MakeGhost().
  // IsValid() also needs ValidPlayer(this) to agree.
  bool gone = false;
  bool offline = false;
  TEnvirnoment* envir = nullptr;
  IWorldNpc* npc = nullptr;
  const void* script = nullptr;
  std::int32_t gotoCount = 0;
  std::string currLabel, backLabel;
  static constexpr int kFlags = 1024;
  std::int32_t flags[kFlags + 1] = {};
  std::int32_t unitOpen[kFlags + 1] = {};
  std::int32_t unit[kFlags + 1] = {};
  int flagWrites = 0;
  // Bound to this very object; the mutex member rules out copying the player, so the reference
  // can't end up naming another one. Only VarOwner() touches vars, which is constructed later.
  Actor actor{*this};
  bool withActor = false;  // scoped and numbered names read through VarActor
  TBaseObject* otherMonster = nullptr;
  IWorldPlayer* otherPlayer = nullptr;
  IWorldPlayer* posePlayer = nullptr;
  IWorldPlayer* hero = nullptr;
  IWorldPlayer* master = nullptr;
  IScriptPlayer* otherSetTo = nullptr;
  std::uint16_t level = 1;
  std::vector<std::int32_t> levelUps;
  std::int64_t exp = 0, maxExp = 100;
  std::int32_t pk = 0;
  std::string guild;
  std::int32_t randomNo = -1;
  bool stopFlag = false;
  std::int32_t outValue = 0;
  int hasOutValue = -1;  // -1: never set
  std::vector<std::string> delayCleared, closes, sysMsgs;
  std::vector<std::int32_t> defMsgs;
  std::map<int, std::pair<std::int64_t, std::uint32_t>> tempAbil;
  std::vector<std::pair<bool, TBaseObject*>> deaths;
  std::uint8_t kick = 0;
  TPlayVar vars;
  std::string lastPage;
  std::vector<std::string> pages;
  std::vector<std::string> events;
  bool redPoint = false;
  TScriptValue luaResult;
  std::mutex mu;
  std::vector<Queued> queue;
  bool changeNameFlag = false;
  std::map<int, TUserItem*> worn;
  std::vector<const TUserItem*> updated;
  std::vector<int> endedStatus;
};

// Conditions: code 1 holds when sParam1 is "Y". Actions: code 1 records
// sParam1; "STOP" makes the list false, "GOTO x" jumps to label x, "CALL x"
// runs label x nested (no jump count), "CHECK" records whether the P0 of
// the player is set.
class NpcTestCommands final : public INpcCommands {
 public:
  // Registers this object globally, and the destructor sets the global to null rather than to an
  // earlier value. With two alive, ending either one leaves no commands registered.
  NpcTestCommands() { SetNpcCommands(this); }
  ~NpcTestCommands() override { SetNpcCommands(nullptr); }

  bool CheckConditions(TNpcRun&, const std::vector<TQuestConditionInfo>& list, bool boLabel) override {
    // An empty list holds in both modes, which is why a page built without conditions shows its
    // normal text.
    if (list.empty()) return true;
    for (const auto& c : list) {
      const bool r = c.sParam1 == "Y";
      // With boLabel one true condition is enough; without it all must be true. For "N", "Y" the
      // result is true with boLabel, found at the second entry, and false without it, found at the
      // first.
      if (boLabel && r) return true;
      if (!boLabel && !r) return false;
    }
    // Reached when nothing decided earlier: all were true without boLabel, or none was true with
    // it.
    return !boLabel;
  }
  bool RunActions(TNpcRun& run, std::vector<TQuestActionInfo>& list) override {
    for (auto& a : list) {
      // Recorded before it is acted on, so the list A, STOP, B leaves "A", "STOP" in done. Nested
      // runs append to the same vector.
      done.push_back(a.sParam1);
      if (a.sParam1 == "STOP") return false;
      // The loop goes on after a jump, so later actions in this list still run. Only the result of
      // the latest jump is kept.
      if (a.sParam1 == "GOTO") lastJump = JmpToLable(run.npc, run.player, a.sParam2);
      if (a.sParam1 == "CALL") GotoLable(run.npc, run.player, a.sParam2);
      // Called after the built-in handling and never for STOP. The hook may edit the action but
      // must not resize the list being iterated.
      if (hook) hook(run, a);
    }
    return true;
  }

  std::vector<std::string> done;
  // Starts true, so it says something about a jump only once a GOTO has run.
  bool lastJump = true;
  std::function<void(TNpcRun&, TQuestActionInfo&)> hook;
};

// Any text other than "Y" makes the condition fail, not just "N".
inline TQuestConditionInfo Cond(const std::string& yn) {
  TQuestConditionInfo c;
  c.nCMDCode = 1;
  c.sParam1 = yn;
  return c;
}
// p2 matters for GOTO and CALL, where it names the label.
inline TQuestActionInfo Act(const std::string& p1, const std::string& p2 = {}) {
  TQuestActionInfo a;
  a.nCMDCode = 1;
  a.sParam1 = p1;
  a.sParam2 = p2;
  return a;
}

// Every member has a default, so trailing ones can be left out: {{}, "hello"} is a procedure with
// no conditions that says "hello".
struct ProcSpec {
  std::vector<std::string> conds = {};  // "Y" / "N"
  std::string say = {};
  std::vector<TQuestActionInfo> acts = {};
  std::string elseSay = {};
  std::vector<TQuestActionInfo> elseActs = {};
};

// Appends a block to the NPC's script.
inline TScript& AddBlock(TNormNpc& npc) {
  auto& list = NpcScripts(npc).m_ScriptList;
  list.push_back(std::make_unique<TScript>());
  // The block lives on the heap, so this reference stays valid when more blocks are appended and
  // the vector reallocates.
  return *list.back();
}

inline TSayingRecord& AddPage(TScript& s, const std::string& label, std::vector<ProcSpec> procs,
                              bool boExtJmp = false) {
  auto rec = std::make_unique<TSayingRecord>();
  rec->sLabel = label;
  rec->boExtJmp = boExtJmp;
  for (auto& p : procs) {
    auto proc = std::make_unique<TSayingProcedure>();
    for (auto& c : p.conds) proc->ConditionList.push_back(Cond(c));
    proc->sSayMsg = p.say;
    proc->ActionList = p.acts;
    proc->sElseSayMsg = p.elseSay;
    proc->ElseActionList = p.elseActs;
    rec->ProcedureList.push_back(std::move(proc));
  }
  // The reference is taken before the move because rec is null afterwards. It is valid only as
  // long as the script keeps the record.
  TSayingRecord& r = *rec;
  s.AddRecord(std::move(rec));
  return r;
}

// A text NPC with no script yet.
inline std::unique_ptr<TNormNpc> MakeNpc(const std::string& name = "Guide", std::int32_t idx = 77) {
  auto n = std::make_unique<TNormNpc>();
  n->m_sCharName = name;
  n->m_sMapName = "3";
  n->m_nIdx = idx;
  // The user ID is the index in decimal, so the default NPC has index 77 and ID "77". Tests that
  // need several NPCs told apart should pass different indexes.
  n->m_sUserID = std::to_string(idx);
  return n;
}

// The runner's settings for one test.
class RunEnvScope {
 public:
  // The override points at env, which is fully built before this body runs. The destructor body
  // withdraws it before env is destroyed.
  RunEnvScope() { SetNpcRunEnvOverride(&env); }
  ~RunEnvScope() { SetNpcRunEnvOverride(nullptr); }
  TNpcRunEnv env;
};

}  // namespace quarn::test
