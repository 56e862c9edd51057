// GotoLable and its entry points.
#include "script/npc/LabelRunner.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/LauncherLink.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/NpcTextScan.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayScriptPay.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/LuaLabel.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/SystemNpcs.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/LabelTrail.h"

namespace quarn {

namespace {

// Both pointers are borrowed, and null means the default source. The release stores pair with the
// acquire loads, so a reader sees the object as it was filled in before it was set.
std::atomic<const TNpcRunEnv*> g_runEnvOverride{nullptr};
std::atomic<INpcCommands*> g_commands{nullptr};
// The page hook in force; hooks replaced are kept (they are few: the
// start-up's and the tests'), so a run that read one may still use it.
std::mutex g_varTextMu;
std::vector<std::unique_ptr<const TNpcVariableTextEx>> g_varTexts;
std::atomic<const TNpcVariableTextEx*> g_varText{nullptr};

// Label runs in progress on this thread (all NPCs).
thread_local int t_runDepth = 0;

// The skill setting that makes a click on an NPC end the skill's transparency.
constexpr std::uint16_t kSkillClickReveal = 121;
constexpr std::uint16_t kSettingClickReveal = 3;

// Diagnostic counters of codes 1..10000.
constexpr int kCalcCodes = 10001;
// The code is the index itself, so slot 0 stays unused and 10001 entries let code 10000 in. Count
// and ticks are separate atomics, so a reader may catch a call's count before its ticks.
struct TCalcTable {
  std::atomic<std::uint64_t> count[kCalcCodes];
  std::atomic<std::uint64_t> ticks[kCalcCodes];
};
TCalcTable& CalcTable(bool boVariable) {
  static TCalcTable tables[2];
  return tables[boVariable ? 1 : 0];
}

// The depth counters of one run: every way out of the run gives them back.
class TRunDepthGuard {
 public:
  // One counter belongs to the NPC, the other to the thread across all NPCs: with A running B
  // running A, the thread stands at 3 and A at 2.
  explicit TRunDepthGuard(TNpcScriptState& st) : m_st(st) {
    ++m_st.m_LoopCount;
    ++t_runDepth;
  }
  ~TRunDepthGuard() {
    --m_st.m_LoopCount;
    --t_runDepth;
  }
  // A copy would give the counters back a second time.
  TRunDepthGuard(const TRunDepthGuard&) = delete;
  TRunDepthGuard& operator=(const TRunDepthGuard&) = delete;

 private:
  TNpcScriptState& m_st;
};

bool RunValid(IScriptPlayer* p) { return p && p->IsValid(); }

// The function NPC that takes the manager's and robot manager's labels:
// the calling world thread's own; off the world threads, the first one's.
TNormNpc* RunRedirectTarget(const TNormNpc& npc) {
  if (npc.m_nIdx != kManageNpcIdx && npc.m_nIdx != kRobotNpcIdx) return nullptr;
  if (!NpcRunEnv().boCombineQFQM) return nullptr;
  TEnvirThread* t = dynamic_cast<TEnvirThread*>(TThreadPool::CurrentPool());
  if (!t) t = EnvirThreadList().First();
  TNormNpc* f = t ? AsNormNpc(t->FunctionNPC) : nullptr;
  // Returning the NPC itself would make GotoLableCore call itself without end, as it redirects
  // before any depth is counted.
  return f != &npc ? f : nullptr;
}

// The quest-state guard of a block (CheckQuestStatus).
bool RunQuestStatus(IScriptPlayer* p, const TScript& s) {
  if (!s.boQuest) return true;
  const bool valid = RunValid(p);
  for (const TScriptQuestInfo& q : s.QuestInfo) {
    // The line goes on only when the draw is 0, and the first line that fails settles the whole
    // block.
    if (q.nRandRage > 0 && GameRandom(q.nRandRage) != 0) return false;
    // Without a valid player every flag reads as 0, so only lines that want 0 hold.
    const std::int32_t flag = valid ? p->QuestFlag(q.wFlag) : 0;
    if (flag != q.btValue) return false;
  }
  return true;
}

// Step 11: the block of the NPC's script that applies to the player.
TScript* RunChooseBlock(TNormNpc& npc, TNpcScriptState& st, IScriptPlayer* p, const std::string& sUpper) {
  const bool valid = RunValid(p);
  auto& list = st.m_ScriptList;
  TScript* chosen = nullptr;
  // The main label takes the first block that has it, whatever its quest state, and the player is
  // tied to that block for the labels that follow.
  if (sUpper == "@MAIN") {
    for (auto& s : list) {
      if (s && s->FindRecord(sUpper)) {
        chosen = s.get();
        if (valid) {
          p->Script() = chosen;
          p->NPC() = &npc;
        }
        break;
      }
    }
  }
  // The remembered block is only compared by address with this NPC's list and not read, so a
  // pointer to a block that is not in the list is simply passed over.
  if (!chosen && valid && p->Script()) {
    for (std::size_t i = list.size(); i-- > 0;)
      if (list[i].get() == p->Script()) {
        chosen = list[i].get();
        break;
      }
  }
  if (!chosen) {
    // There is no break: the walk goes from last to first and each match overwrites the one
    // before, so the lowest index wins. If blocks 0 and 2 both pass, the player is given 2 and
    // then 0.
    for (std::size_t i = list.size(); i-- > 0;) {
      TScript* s = list[i].get();
      if (!s || !RunQuestStatus(p, *s)) continue;
      chosen = s;
      if (valid) {
        p->Script() = s;
        p->NPC() = &npc;
      }
    }
  }
  return chosen;
}

void SendMerChantSayMsg(TNpcRun& run, const std::string& sMsg) {
  IScriptPlayer* p = run.player;
  if (!RunValid(p) || p->OffLinePlay()) return;
  // Tags are replaced once, on the whole gathered page, so they see the values left by all the
  // actions that have run.
  const std::string text = NpcLineVariableText(run.npc, p, sMsg);
  nlohmann::ordered_json j;
  j["UserID"] = run.npc.m_sUserID;
  j["index"] = run.npc.m_nIdx;
  j["Name"] = run.npc.m_sCharName;
  j["sMsg"] = text;
  // The replace handler keeps dump from throwing when a name or the text holds bytes that are not
  // valid UTF-8.
  p->SendPage(&run.npc, run.npc.m_nIdx, text, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RunSlowReport(TNormNpc& npc, IScriptPlayer* p, const std::string& sLabel, Tick start) {
  const Tick elapsed = GetTickCount64() - start;
  // The limit itself still passes: 20 ms is not logged, 21 ms is.
  if (elapsed <= kSlowRunMs) return;
  const unsigned npcTid = CurrentOsThreadId();
  if (RunValid(p)) {
    TEnvirnoment* e = p->Envir();
    IEnvirThread* t = e ? e->m_ehr : nullptr;
    TThreadPool* pool = t ? t->WorkerPool() : nullptr;
    // -1 stands for a player whose map, world thread or worker pool is not there at this moment.
    const long long playTid = pool ? static_cast<long long>(pool->ThreadId()) : -1;
    OutScriptLogF("NPC:%s ID:%d 脚本执行 %s player:%s 耗时:%llu; NpcThreadId:%u, CurPlayThreadId:%lld\r\nC(T/C)=\r\nA(T/C)=",
                  npc.m_sCharName.c_str(), npc.m_nIdx, sLabel.c_str(), p->Name().c_str(),
                  static_cast<unsigned long long>(elapsed), npcTid, playTid);
  } else {
    OutScriptLogF("NPC:%s ID:%d 脚本执行 %s 耗时：%llu; NpcThreadId:%u", npc.m_sCharName.c_str(), npc.m_nIdx,
                  sLabel.c_str(), static_cast<unsigned long long>(elapsed), npcTid);
  }
}

// None runs a label by its name; Check and Run take ready-made lines and share only the guards at
// the head of GotoLableCore.
enum class TListMode { None, Check, Run };

bool GotoLableCore(TNormNpc& npc, IScriptPlayer* player, const std::string& sLabel, bool boExtJmp, TListMode mode,
                   const std::vector<TQuestConditionInfo>* conds, std::vector<TQuestActionInfo>* acts) {
  // Once the server is leaving nothing runs, and a condition list reads as not fulfilled.
  if (g_boExitServer.load(std::memory_order_relaxed)) return false;
  // Done ahead of the counters, so that depth and first label are kept on the NPC that really runs
  // the label.
  if (TNormNpc* f = RunRedirectTarget(npc)) return GotoLableCore(*f, player, sLabel, boExtJmp, mode, conds, acts);
  // The thread's count is still that of the runs outside this one: at 399 the 400th run goes
  // ahead, at 400 the next is refused.
  if (t_runDepth >= kMaxThreadRunDepth) {
    OutScriptLogF("[%s]TNormNpc.GotoLable 嵌套过深,已拒绝-%s[%d]", npc.m_sCharName.c_str(), sLabel.c_str(),
                  t_runDepth + 1);
    return false;
  }
  // A run that starts with none in progress on the thread begins the
  // player's jump count afresh (clicks, selections, events, timers).
  if (t_runDepth == 0 && RunValid(player)) player->ScriptGotoCount() = 0;
  TNpcScriptState& st = NpcScripts(npc);
  // Has to come before the guard raises the count; nested runs find it above 0 and leave the
  // outermost label in place.
  if (st.m_LoopCount == 0) st.m_sFirstLabel = sLabel;
  TRunDepthGuard depth(st);
  // What the run takes from a player may pay for a mail it sends.
  TScriptRunScope payRun;
  // Tested for equality so that a descent reports once on reaching 50 and once on reaching 300,
  // not at every level below.
  if (st.m_LoopCount == kLoopWarnDepth) {
    OutScriptLogF("[%s]TNormNpc.GotoLable 死循环-%s[%d]", npc.m_sCharName.c_str(), sLabel.c_str(), st.m_LoopCount);
  } else if (st.m_LoopCount == kLoopAlarmDepth) {
    SendGameCenterMsg(SG_QuarnERRLOG, StrFormat("[%s]TNormNpc.GotoLable 死循环-%s[%d]", npc.m_sCharName.c_str(),
                                                sLabel.c_str(), st.m_LoopCount));
  }

  // List mode leaves before the memo, the current label and the player's block are touched, so a
  // list run from inside a label does not disturb them. Text gathered in its page is not sent.
  if (mode != TListMode::None) {
    TNpcRun run{npc, player, sLabel, {}};
    if (mode == TListMode::Check) return NpcCommands().CheckConditions(run, *conds, false);
    NpcCommands().RunActions(run, *acts);
    return false;
  }

  st.m_sMemo.clear();
  st.m_sCurLabel = sLabel;
  const Tick start = GetTickCount64();
  // Text labels are compared in upper case, which is how the "@main" of Click meets the "@MAIN"
  // test in RunChooseBlock. Lua labels keep their case.
  const std::string label = npc.m_boLua ? sLabel : UpperAscii(sLabel);
  // The player comes from another NPC: the block remembered there is dropped and variables 0 to 99
  // are emptied, so values of one conversation do not carry into the next.
  if (RunValid(player) && player->NPC() != static_cast<IWorldNpc*>(&npc)) {
    player->Script() = nullptr;
    if (IPlayerVarStore* v = player->Vars())
      for (int i = 0; i < 100; ++i) v->SetVar(i, 0, {});
  }
  if (npc.m_boLua) {
    // Lua labels leave here, without the choice of a block and without the slow-run report.
    RunLuaLabel(npc, st, player, sLabel, boExtJmp);
    return false;
  }

  if (TScript* block = RunChooseBlock(npc, st, player, label)) {
    TSayingRecord* rec = block->FindRecord(label);
    // A label missing from the chosen block runs nothing; the other blocks are not searched for
    // it.
    if (rec && (!boExtJmp || rec->boExtJmp)) {
      // The run holds the label by reference, so this local string must outlive it.
      TNpcRun run{npc, player, label, {}};
      INpcCommands& cmds = NpcCommands();
      for (auto& proc : rec->ProcedureList) {
        if (!proc) continue;
        bool ok;
        if (cmds.CheckConditions(run, proc->ConditionList, proc->boLabel)) {
          // The text is added before the actions run, so a procedure whose actions stop the label
          // still shows its own text.
          run.page += proc->sSayMsg;
          ok = cmds.RunActions(run, proc->ActionList);
        } else {
          run.page += proc->sElseSayMsg;
          ok = cmds.RunActions(run, proc->ElseActionList);
        }
        if (!ok) break;
      }
      // A page that is empty or just "{" is not sent, so such a label leaves the client's window
      // as it is.
      if (!run.page.empty() && run.page != "{") SendMerChantSayMsg(run, run.page);
    }
  }
  // The time includes labels run from within this one, so one slow inner label can have the outer
  // ones logged too.
  RunSlowReport(npc, player, label, start);
  return false;
}

}  // namespace

// An override replaces all the settings at once, and without a loaded configuration the struct's
// defaults hold. The result is a copy, so a caller keeps the values it read even if the settings
// change.
TNpcRunEnv NpcRunEnv() {
  if (const TNpcRunEnv* o = g_runEnvOverride.load(std::memory_order_acquire)) return *o;
  TNpcRunEnv env;
  if (const TGameConfig* cfg = g_DataConfig.Get()) {
    env.boCombineQFQM = cfg->boCombineQFQM;
    env.boQuarnOutErrorLog = cfg->boQuarnOutErrorLog;
    env.nScriptGotoCountLimit = cfg->nScriptGotoCountLimit;
  }
  return env;
}

void SetNpcRunEnvOverride(const TNpcRunEnv* env) { g_runEnvOverride.store(env, std::memory_order_release); }

void SetNpcCommands(INpcCommands* commands) { g_commands.store(commands, std::memory_order_release); }

INpcCommands& NpcCommands() {
  INpcCommands* c = g_commands.load(std::memory_order_acquire);
  return c ? *c : ScriptNpcCommands();
}

void SetNpcVariableTextEx(TNpcVariableTextEx fn) {
  std::lock_guard<std::mutex> g(g_varTextMu);
  // An empty function only withdraws the hook; those installed before stay in the list for runs
  // still using them.
  if (!fn) {
    g_varText.store(nullptr, std::memory_order_release);
    return;
  }
  // The hook is stored first and published after, since the atomic pointer refers to the object
  // the list owns.
  g_varTexts.push_back(std::make_unique<const TNpcVariableTextEx>(std::move(fn)));
  g_varText.store(g_varTexts.back().get(), std::memory_order_release);
}

void SetNpcVariableText(TNpcVariableText fn) {
  if (!fn) {
    SetNpcVariableTextEx(nullptr);
    return;
  }
  SetNpcVariableTextEx([fn = std::move(fn)](TNormNpc& npc, IScriptPlayer* player, std::string& text,
                                            const std::string& sTag) {
    // The plain hook does not say whether it did anything, so the text is compared before and
    // after; a tag replaced by the very same text counts as unchanged.
    const std::string before = text;
    fn(npc, player, text, sTag);
    return text != before;
  });
}

std::string NpcLineVariableText(TNormNpc& npc, IScriptPlayer* player, const std::string& sText) {
  // Text without a tag returns before the hook is looked up, and so does not raise the note about
  // missing text variables either.
  if (sText.find("<$") == std::string::npos) return sText;
  const TNpcVariableTextEx* fn = g_varText.load(std::memory_order_acquire);
  if (!fn) {
    NotPresent("NPC text variables", "tags are kept as written");
    return sText;
  }
  return ParseNpcTextEx(
      sText, [&](std::string& t, const std::string& tag) { return (*fn)(npc, player, t, tag); }, npc.m_sCharName);
}

bool GotoLable(TNormNpc& npc, IScriptPlayer* player, const std::string& sLabel, bool boExtJmp) {
  return GotoLableCore(npc, player, sLabel, boExtJmp, TListMode::None, nullptr, nullptr);
}

bool GotoLableCheck(TNormNpc& npc, IScriptPlayer* player, const std::vector<TQuestConditionInfo>& list) {
  return GotoLableCore(npc, player, {}, false, TListMode::Check, &list, nullptr);
}

void GotoLableRun(TNormNpc& npc, IScriptPlayer* player, std::vector<TQuestActionInfo>& list) {
  GotoLableCore(npc, player, {}, false, TListMode::Run, nullptr, &list);
}

void Click(TNormNpc& npc, IScriptPlayer* player) {
  if (!RunValid(player)) return;
  // A click ends the transparency of skill 121 when its setting asks so.
  if (SkillCfg(kSkillClickReveal, kSettingClickReveal, 1) == 1) player->EndTempStatusAndAppear(TEMP_TRANSPARENT);
  // A click starts the navigation over: with both labels empty, a following "@back" has no earlier
  // page to lead to.
  player->ScriptGotoCount() = 0;
  player->ScriptGoBackLable().clear();
  player->ScriptCurrLable().clear();
  GotoLable(npc, player, "@main");
  nlohmann::ordered_json j;
  j["map_id"] = npc.m_sMapName;
  j["npc_name"] = npc.m_sCharName;
  // The event goes out after "@main" has run, so its handler meets whatever the label has already
  // changed.
  player->ProcessDiyMsg("_click_npc_", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void UserSelect(TNormNpc& /*npc*/, IScriptPlayer* player, const std::string& sData) {
  if (!player) return;
  player->ScriptGotoCount() = 0;
  if (sData.empty() || sData[0] != '@') return;
  // Only the part before the carriage return names the label: "@buy\r5" gives "@buy", and without
  // one the whole text is taken.
  const std::string label = sData.substr(0, sData.find('\r'));
  std::string& curr = player->ScriptCurrLable();
  // Choosing the current label again must not move it into the back label, or the way back would
  // lead to the same page.
  if (label == curr) return;
  // From empty, "@a" then "@b" leaves current "@b" and back "@a". A first "@back" empties the
  // current label and keeps "@a"; a second one empties the back label too.
  if (label != "@back") {
    player->ScriptGoBackLable() = curr;
    curr = label;
  } else if (!curr.empty()) {
    curr.clear();
  } else {
    player->ScriptGoBackLable().clear();
  }
}

void RunUserSelect(TNormNpc& npc, IScriptPlayer* player, const std::string& sData) {
  if (!RunValid(player)) return;
  UserSelect(npc, player, sData);
  if (sData.empty() || sData[0] != '@') return;
  // Runs even when UserSelect returned early for a repeated label, so choosing the same entry
  // twice runs it twice.
  GotoLable(npc, player, sData.substr(0, sData.find('\r')));
}

bool JmpToLable(TNormNpc& npc, IScriptPlayer* player, const std::string& sLabel) {
  if (RunValid(player)) {
    std::int32_t& count = player->ScriptGotoCount();
    ++count;
    // With a limit of 1500 the 1500th jump still runs and the 1501st is refused. The count only
    // builds up in jumps made from inside a run, because GotoLable sets it to 0 when none is in
    // progress on the thread.
    if (count > NpcRunEnv().nScriptGotoCountLimit) return false;
  }
  // Recorded before the run, so the trail already holds the label while it runs; refused jumps are
  // not recorded.
  recordGotoCall(sLabel);
  GotoLable(npc, player, sLabel);
  // True means the jump was allowed, not that the label was found, as GotoLable's result is not
  // looked at.
  return true;
}

void recordGotoCall(const std::string& sLabel) { CurrentLabelTrail().Record(sLabel); }

std::string recordcsstr() { return CurrentLabelTrail().Text(); }

void CalcCallActionProcess(std::int32_t avcode, std::uint64_t avtick) {
  // The code is used as an array index below, so this range test is what keeps the access inside
  // the table.
  if (avcode < 1 || avcode > 10000) return;
  TCalcTable& t = CalcTable(false);
  t.count[avcode].fetch_add(1, std::memory_order_relaxed);
  t.ticks[avcode].fetch_add(avtick, std::memory_order_relaxed);
}

void CalcGetVariableText(std::int32_t avcode, std::uint64_t avtick) {
  if (avcode < 1 || avcode > 10000) return;
  TCalcTable& t = CalcTable(true);
  t.count[avcode].fetch_add(1, std::memory_order_relaxed);
  t.ticks[avcode].fetch_add(avtick, std::memory_order_relaxed);
}

void CalcCounters(bool boVariable, std::int32_t avcode, std::uint64_t& count, std::uint64_t& ticks) {
  // Zeroed first, so a code out of range reads as 0 and not as what the caller had in the
  // variables.
  count = ticks = 0;
  if (avcode < 1 || avcode > 10000) return;
  TCalcTable& t = CalcTable(boVariable);
  count = t.count[avcode].load(std::memory_order_relaxed);
  ticks = t.ticks[avcode].load(std::memory_order_relaxed);
}

void ClearCalcCounters() {
  for (bool v : {true, false}) {
    TCalcTable& t = CalcTable(v);
    for (auto& c : t.count) c.store(0, std::memory_order_relaxed);
    for (auto& c : t.ticks) c.store(0, std::memory_order_relaxed);
  }
}

// List-mode checks and actions count as runs here too, since they pass the same depth guard.
int ThreadRunDepth() { return t_runDepth; }

}  // namespace quarn
