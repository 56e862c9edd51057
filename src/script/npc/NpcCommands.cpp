// QuestCheckCondition and QuestActionProcess: target words, tag
// substitution, the loop commands and the dispatch by code.
#include "script/npc/NpcCommands.h"
#include "script/dispatch/DispatchParts.h"

#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/LauncherLink.h"
#include "foundation/globals/SysVars.h"
#include "monsters/npc/NormNpc.h"
#include "script/conditions/Conditions.h"
#include "script/ScriptWords.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// ---- the tables ----

constexpr std::int32_t kTableCodes = 2004;  // text codes 1..990, the action set 2001..2003

// At most one of proc and ex is set, as registering either clears the other. The group decides on
// which thread's path a proc runs; an ex gets the whole context and is called directly.
struct TActEntry {
  TActionGroup group = TActionGroup::None;
  TNpcProc proc = nullptr;
  TNpcActionFn ex = nullptr;
};
// A registered fn is used whatever the family; the family only tells what to do or report when fn
// is null.
struct TCondEntry {
  TCondFamily family = TCondFamily::None;
  TNpcConditionFn fn = nullptr;
};

// The constructor sets just groups and families from the code lists. The function pointers stay
// null until the Register calls fill them.
struct TCodeTables {
  std::vector<TActEntry> act = std::vector<TActEntry>(kTableCodes);
  std::vector<TCondEntry> cond = std::vector<TCondEntry>(kTableCodes);
  TCodeTables() {
// Each list entry becomes one plain assignment with no range check, so a code in the list must
// stay below kTableCodes.
#define QUARN_ACT(code, g) act[code].group = TActionGroup::g;
#include "script/npc/ActionCodes.inc"
#undef QUARN_ACT
#define QUARN_COND(code, f) cond[code].family = TCondFamily::f;
#include "script/npc/ConditionCodes.inc"
#undef QUARN_COND
  }
};

// Filled at start-up, before the world threads run labels; read without a
// lock afterwards.
TCodeTables& CodeTables() {
  static TCodeTables t;
  return t;
}

// Valid codes are 1 to 2003. Slot 0 exists but is refused, because code 0 marks a line without a
// command.
bool InTable(std::int32_t code) { return code > 0 && code < kTableCodes; }

std::mutex g_worldMu;
TNpcCommandWorld g_world;

// Returns a copy, so the callbacks in it run without g_worldMu held.
TNpcCommandWorld CommandWorld() {
  std::lock_guard<std::mutex> g(g_worldMu);
  return g_world;
}

// Once per (key) for the "no effect" and "no test" reports.
bool FirstTime(const std::string& key) {
  // Keys are kept until the process ends, so a report that was made once stays silent even after
  // scripts are reloaded.
  static std::mutex mu;
  static std::set<std::string> seen;
  std::lock_guard<std::mutex> g(mu);
  return seen.insert(key).second;
}

std::string WordOf(bool cond, std::int32_t code) {
  std::string_view w = CommandWordOf(cond, code);
  return w.empty() ? (cond ? "condition " : "action ") + std::to_string(code) : std::string(w);
}

const char* ConditionOwner(TCondFamily f) {
  switch (f) {
    case TCondFamily::Inline: return "script conditions: inline tests";
    case TCondFamily::ListsTexts: return "script conditions: lists, texts and variables";
    case TCondFamily::WorldMaps: return "script conditions: world, maps, ranges and time";
    case TCondFamily::Items: return "script conditions: items and equipment";
    case TCondFamily::PlayerState: return "script conditions: player state and abilities";
    case TCondFamily::Guilds: return "script conditions: guilds, castle, groups and companions";
    case TCondFamily::Outside: return "script conditions: item owners";
    default: return "script conditions";
  }
}

const char* ActionOwner(TActionGroup g) {
  return g == TActionGroup::Inline ? "script interpreter actions" : "script actions";
}

void ReportMissing(bool cond, std::int32_t code, const char* owner) {
  NotPresent(owner, WordOf(cond, code) + " not present");
}

// Null for an NPC on no map; the callers then skip the progress markers.
IEnvirThread* MarkerThread(TNormNpc& npc) { return npc.m_PEnvir ? npc.m_PEnvir->m_ehr : nullptr; }

// The objects a line may act on, alive for the line.
class TLineTarget {
 public:
  IScriptPlayer* player = nullptr;
  TBaseObject* monster = nullptr;
  // A world player made the target (kept for the length of the line).
  IScriptPlayer* Hold(IWorldPlayer* w) {
    // A null player leaves an earlier hold in place. The pointer returned is good only while this
    // TLineTarget lives, so it must not be kept beyond the line.
    if (!w) return nullptr;
    m_ref.emplace(w);
    return m_ref->get();
  }

 private:
  std::optional<TScriptPlayerRef> m_ref;
};

// The placeholder player, looked up once per run.
class TPlaceholder {
 public:
  IScriptPlayer* Get() {
    // m_done is set before the look-up, so a missing placeholder is not searched for again on each
    // line of the run.
    if (!m_done) {
      m_done = true;
      TNpcCommandWorld w = CommandWorld();
      if (IWorldPlayer* p = w.NonePlayer ? w.NonePlayer() : nullptr) m_ref.emplace(p);
    }
    return m_ref ? m_ref->get() : nullptr;
  }

 private:
  bool m_done = false;
  std::optional<TScriptPlayerRef> m_ref;
};

// Step 1 of the selector: the target word's text.
std::string ResolveTargetWord(TNormNpc& npc, IScriptPlayer* player1, const std::string& sWord) {
  // A player text variable is read from the player's store and is empty without a live player. A
  // server text variable needs no player. Any other word has its tags replaced, or stays as
  // written when there is no live player.
  const int n = GetValNameNo(sWord);
  const TVarKind kind = VarKindOf(n);
  if (kind == TVarKind::PlayerText) {
    IPlayerVarStore* v = LiveScriptPlayer(player1) ? player1->Vars() : nullptr;
    return v ? v->GetStringVal(n, sWord) : std::string();
  }
  if (kind == TVarKind::ServerText) return GetGlobalAValByNo(n);
  return LiveScriptPlayer(player1) ? NpcLineVariableText(npc, player1, sWord) : sWord;
}

// Step 2: the forms, then a player's name. `form` is what the forms are
// compared with, `name` the resolved text.
void SelectTarget(IScriptPlayer* player1, const std::string& form, const std::string& name, TLineTarget& t) {
  // With a monster the line gets both targets: the monster, and player1 as the player. Without one
  // neither is set, and the caller decides between the placeholder and skipping the line.
  if (SameTextAscii(form, "M")) {
    if (!LiveScriptPlayer(player1)) return;
    if (TBaseObject* m = player1->OtherMonster()) {
      t.monster = m;
      t.player = player1;
    }
    return;
  }
  if (SameTextAscii(form, "PEX") || SameTextAscii(form, "P")) {
    if (!LiveScriptPlayer(player1)) return;
    // Just "PEX" and "P" get this far, so the length tells them apart.
    const bool pex = form.size() == 3;
    IScriptPlayer* p = t.Hold(pex ? player1->OtherPlayer() : player1->PosePlayer());
    if (LiveScriptPlayer(p)) {
      // Links the target back to player1 before the line runs, so the target's other object is the
      // player who started it.
      p->SetOtherObject(player1);
      t.player = p;
    }
    return;
  }
  // Compared exactly, so a lower-case "h" or "o" falls through to the look-up by player name.
  if (form == "H" || form == "O") {
    if (!LiveScriptPlayer(player1)) return;
    IScriptPlayer* p = t.Hold(form == "H" ? player1->HeroPlayer() : player1->MasterPlayer());
    if (LiveScriptPlayer(p)) t.player = p;
    return;
  }
  // Conditions pass the raw word as form, actions pass the resolved text for both. A variable
  // holding "H" therefore selects the hero in an action line, but is looked up as a player's name
  // in a condition line.
  TNpcCommandWorld w = CommandWorld();
  IScriptPlayer* p = t.Hold(w.PlayerByName ? w.PlayerByName(name) : nullptr);
  if (LiveScriptPlayer(p)) t.player = p;
}

// "<$...>" tags of the flagged parameters, for `player`; bit 1 of
// parameter 2 may use another player (MOVEX).
template <typename TInfo>
void Substitute(TNormNpc& npc, IScriptPlayer* player, IScriptPlayer* param2Player, TInfo& info, bool wide) {
  for (int b = 0; b < kQuestCalcParamCount; ++b) {
    // Bit b stands for parameter b+1: an iNeedCalc of 5 (bits 0 and 2) replaces parameters 1 and 3
    // and leaves the others as compiled.
    if (!(info.iNeedCalc & (1u << b))) continue;
    std::string& s = info.Param(b + 1);
    s = NpcLineVariableText(npc, b == 1 ? param2Player : player, s);
    // The numeric form has to follow the new text, or handlers would read the number compiled from
    // the tag. Actions read 64 bits; conditions read 32 bits and take 0 for a text that is no
    // number.
    info.NParam(b + 1) = wide ? VarTextToInt64(s) : StrToInt32Def(s, 0);
  }
}

// The texts of a line as they were before it ran, put back on every way out.
template <typename TInfo>
class TSavedTexts {
 public:
  // Copies only the flagged parameters, since Substitute changes no others. In Params() an
  // unflagged parameter is therefore an empty string.
  explicit TSavedTexts(TInfo& info) : m_info(info), m_word(info.sOtherPlayer) {
    for (int n = 1; n <= kQuestCalcParamCount; ++n)
      if (info.iNeedCalc & (1u << (n - 1))) m_params[static_cast<std::size_t>(n - 1)] = info.Param(n);
  }
  // Action lines are changed in place, so without this the next run would find the first run's
  // values where the tags were. Only texts are put back; the numbers of flagged parameters are
  // computed anew by the next Substitute. iNeedCalc must not change in between, as it selects what
  // to restore.
  ~TSavedTexts() {
    for (int n = 1; n <= kQuestCalcParamCount; ++n)
      if (m_info.iNeedCalc & (1u << (n - 1))) m_info.Param(n) = std::move(m_params[static_cast<std::size_t>(n - 1)]);
    m_info.sOtherPlayer = std::move(m_word);
  }
  TSavedTexts(const TSavedTexts&) = delete;
  TSavedTexts& operator=(const TSavedTexts&) = delete;
  const std::array<std::string, kQuestCalcParamCount>& Params() const { return m_params; }

 private:
  TInfo& m_info;
  std::string m_word;
  std::array<std::string, kQuestCalcParamCount> m_params;
};

constexpr std::int32_t kCmdWhile = 711;
constexpr std::int32_t kCmdEndWhile = 712;
constexpr std::int32_t kCmdSendMail = 309;
constexpr std::int32_t kCmdOpenItemBox = 294;
constexpr std::int32_t kCmdAddMapGateEx = 793;

// The codes whose tests may read the monster target.
bool MonsterTest(std::int32_t code) {
  switch (code) {
    case 25: case 35: case 140: case 141: case 172: case 326: return true;
    default: return false;
  }
}

// The map named by a world hand-off line.
std::string HandOffMapName(const TQuestActionInfo& a) {
  switch (a.nCMDCode) {
    case 13: case 284: case 286: case 298: case 746: case 747: return a.sParam1;
    // The map is the part before the first '#': "3#120" gives "3". Without a '#' find returns npos
    // and the whole text is taken.
    case kCmdAddMapGateEx: return a.sParam2.substr(0, a.sParam2.find('#'));
    default: return a.sParam2;
  }
}

// The loops of one list: each WHILE with the ENDWHILE after it, by
// position; unpaired ones are reported once and skipped.
struct TLoopPairs {
  std::vector<std::int32_t> partner;  // index of the other end, -1 unpaired
  bool any = false;
};

void ReportUnpaired(const std::vector<TQuestActionInfo>& list, std::size_t i, const char* word) {
  const TQuestActionInfo& a = list[i];
  const std::string file = a.pScriptFile ? *a.pScriptFile : std::string();
  // Lines from no file are told apart by their list and place.
  const std::string where = a.pScriptFile ? file + ":" + std::to_string(a.nScriptLine)
                                          : StrFormat("%p:%zu", static_cast<const void*>(list.data()), i);
  // The word is part of the key, so a WHILE and an ENDWHILE at the same place are reported
  // separately.
  if (!FirstTime(std::string("loop:") + word + ":" + where)) return;
  OutScriptLogF("[脚本错误] %s without its pair, skipped: %s line %d", word, file.c_str(), a.nScriptLine);
}

TLoopPairs PairLoops(const std::vector<TQuestActionInfo>& list) {
  TLoopPairs r;
  for (const auto& a : list)
    if (a.nCMDCode == kCmdWhile || a.nCMDCode == kCmdEndWhile) r.any = true;
  // partner stays empty for a list without loops, so any must be tested before partner is indexed.
  if (!r.any) return r;
  r.partner.assign(list.size(), -1);
  std::int32_t open = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::int32_t code = list[i].nCMDCode;
    if (code == kCmdWhile) {
      if (open >= 0) ReportUnpaired(list, static_cast<std::size_t>(open), "WHILE");
      open = static_cast<std::int32_t>(i);
    } else if (code == kCmdEndWhile) {
      if (open < 0) {
        ReportUnpaired(list, i, "ENDWHILE");
        continue;
      }
      r.partner[static_cast<std::size_t>(open)] = static_cast<std::int32_t>(i);
      r.partner[i] = open;
      open = -1;
    }
  }
  if (open >= 0) ReportUnpaired(list, static_cast<std::size_t>(open), "WHILE");
  return r;
}

// WHILE's test on the target's variable.
bool LoopHolds(IScriptPlayer* target, TQuestActionInfo& a) {
  IVarActor* actor = target ? target->VarActor() : nullptr;
  // Read again on each round, so a body that changes the variable can end the loop. A value that
  // is no number counts as 0.
  a.nParam1 = StrToInt32Def(GetValueOfName(a.sParam1, actor), 0);
  // Only the first character selects the operator. An empty or unknown one fails the test, and the
  // body is skipped.
  const char op = a.sParam2.empty() ? '\0' : a.sParam2[0];
  switch (op) {
    case '<': return a.nParam1 < a.nParam3;
    case '>': return a.nParam1 > a.nParam3;
    case '=': return a.sParam1 == a.sParam3;
    case '!': return a.sParam1 != a.sParam3;
    default: return false;
  }
}

class TNpcCommands final : public INpcCommands {
 public:
  bool CheckConditions(TNpcRun& run, const std::vector<TQuestConditionInfo>& list, bool boOr) override;
  bool RunActions(TNpcRun& run, std::vector<TQuestActionInfo>& list) override;

 private:
  static bool CheckLine(TNpcRun& run, const TQuestConditionInfo& line, TPlaceholder& none);
  static void Dispatch(TNpcRun& run, TNpcActionRun& st, TLineTarget& t, TQuestActionInfo& a,
                       const std::array<std::string, kQuestCalcParamCount>& written);
};

bool TNpcCommands::CheckLine(TNpcRun& run, const TQuestConditionInfo& line, TPlaceholder& none) {
  const std::int32_t code = line.nCMDCode;
  if (code == 0) return !line.boNot;  // the compiler's line of a section without "#IF"
  IScriptPlayer* player1 = run.player;
  TLineTarget t;
  if (line.sOtherPlayer.empty()) {
    t.player = player1;
  } else {
    SelectTarget(player1, line.sOtherPlayer, ResolveTargetWord(run.npc, player1, line.sOtherPlayer), t);
  }
  // A test still runs without a live target, on the placeholder player. That may be missing too,
  // so the functions called below must accept a null player.
  if (!LiveScriptPlayer(t.player)) t.player = none.Get();
  IScriptPlayer* p = t.player;

  // The compiled line is shared by every run of the page: tags are
  // substituted into a copy.
  std::optional<TQuestConditionInfo> copy;
  if (line.iNeedCalc != 0) {
    copy.emplace(line);
    Substitute(run.npc, p, p, *copy, false);
  }
  const TQuestConditionInfo& c = copy ? *copy : line;

  // A code that no branch below decides leaves this true, so the line holds, or fails under NOT.
  bool r = true;
  // Codes from kLuaCodeBase up index the list of Lua names: with 10 names, base+0 to base+9 are
  // called.
  if (code >= kLuaCodeBase) {
    const std::shared_ptr<const TLuaNameList> lua = LuaNameList(true);
    const auto count = static_cast<std::int64_t>(lua ? lua->Names().size() : 0);
    if (code - kLuaCodeBase < count) r = CheckLuaOfLuaNPC(run.npc, p, c);
  } else if (InTable(code)) {
    const TCondEntry& e = CodeTables().cond[static_cast<std::size_t>(code)];
    if (e.fn) {
      // The monster is passed only to codes that MonsterTest lists, and only while it is still
      // valid; every other test gets null.
      r = e.fn(run.npc, p, MonsterTest(code) && ValidCret(t.monster) ? t.monster : nullptr, c);
    } else if (e.family == TCondFamily::NoTest) {
      // Fails closed, whatever its NOT.
      if (FirstTime("cond:" + std::to_string(run.npc.m_nIdx) + ":" + std::to_string(code)))
        OutScriptLogF("[脚本] %s has no test and fails (NPC %s)", WordOf(true, code).c_str(),
                      run.npc.m_sCharName.c_str());
      return false;
    } else if (e.family != TCondFamily::None) {
      // Like a code without a test, a missing one returns before NOT is applied, so a negated line
      // fails as well.
      ReportMissing(true, code, ConditionOwner(e.family));
      return false;
    }
  }
  return line.boNot ? !r : r;
}

bool TNpcCommands::CheckConditions(TNpcRun& run, const std::vector<TQuestConditionInfo>& list, bool boOr) {
  IEnvirThread* ehr = MarkerThread(run.npc);
  // The marker plus the line's code is left in the thread's flag, so it tells which line was being
  // worked on last.
  if (ehr) ehr->SetGrobalFlag(kConditionMarker);
  TPlaceholder none;
  bool result = true;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (ehr) ehr->SetGrobalFlag(kConditionMarker + list[i].nCMDCode);
    result = CheckLine(run, list[i], none);
    // The last line's result is the answer in both modes. AND over true, false, true stops at the
    // second line with false; OR over false, true stops with true; an empty list gives true.
    if (i + 1 == list.size()) break;
    if (!boOr && !result) return false;
    if (boOr && result) return true;
    result = true;
  }
  return result;
}

void TNpcCommands::Dispatch(TNpcRun& run, TNpcActionRun& st, TLineTarget& t, TQuestActionInfo& a,
                            const std::array<std::string, kQuestCalcParamCount>& written) {
  const std::int32_t code = a.nCMDCode;
  if (code >= kLuaCodeBase) {
    const std::shared_ptr<const TLuaNameList> lua = LuaNameList(false);
    const auto count = static_cast<std::int64_t>(lua ? lua->Names().size() : 0);
    // Lua actions go through SyncProcByPlayer with the target player, whereas Lua conditions are
    // called directly because their result is needed at once.
    if (code - kLuaCodeBase < count) SyncProcByPlayer(run.npc, t.player, a, &RunLuaOfLuaNPC);
    return;
  }
  if (!InTable(code)) return;
  const TActEntry& e = CodeTables().act[static_cast<std::size_t>(code)];
  // Tested before the handlers, so a function registered for a code of this group is not run.
  if (e.group == TActionGroup::NoEffect) {
    if (FirstTime("act:" + std::to_string(run.npc.m_nIdx) + ":" + std::to_string(code)))
      OutScriptLogF("[脚本] %s has no effect (NPC %s)", WordOf(false, code).c_str(), run.npc.m_sCharName.c_str());
    return;
  }
  if (e.ex) {
    // Both players are passed, since the target may differ from the one who started the label.
    // written holds the flagged parameters with their tags unreplaced.
    TNpcActionCtx ctx{run.npc, run.player, t.player, ValidCret(t.monster) ? t.monster : nullptr, st, &written};
    e.ex(ctx, a);
    return;
  }
  if (!e.proc) {
    // A code in no group is passed over silently; one that has a group but no handler is reported.
    if (e.group != TActionGroup::None) ReportMissing(false, code, ActionOwner(e.group));
    return;
  }
  switch (e.group) {
    case TActionGroup::Player: SyncProcByPlayer(run.npc, t.player, a, e.proc); break;
    case TActionGroup::World:
      // This command names no map, so it goes to the map of its target player, or to a null map
      // without a live one.
      if (code == kCmdOpenItemBox) {
        SyncProcByEnvir(run.npc, LiveScriptPlayer(t.player) ? t.player->Envir() : nullptr, t.player, a, e.proc);
      } else {
        const std::string map = HandOffMapName(a);
        // A line that names no map is dropped here.
        if (!map.empty()) SyncProcByEnvir(run.npc, map, t.player, a, e.proc);
      }
      break;
    default: e.proc(run.npc, t.player, a); break;
  }
}

bool TNpcCommands::RunActions(TNpcRun& run, std::vector<TQuestActionInfo>& list) {
  // One state for the whole list, so what one line stores in it is seen by the lines after it.
  TNpcActionRun st;
  IEnvirThread* ehr = MarkerThread(run.npc);
  if (ehr) ehr->SetGrobalFlag(kActionMarker);
  Tick nTick = GetTickCount64();
  const TLoopPairs loops = PairLoops(list);
  std::int32_t iLoopCount = 0;
  // The WHILE whose test ran last and held (-1: none). Its ENDWHILE turns
  // back; a WHILE left out for a missing target changes nothing here, so
  // the body of a loop not entered runs once through.
  std::int32_t heldLoop = -1;
  TPlaceholder none;
  IScriptPlayer* player1 = run.player;

  std::size_t i = 0;
  while (i < list.size()) {
    TQuestActionInfo& a = list[i];
    // i already points at the next line from here on, so a continue simply moves on and a loop
    // jump only has to overwrite i.
    const std::size_t idx = i++;
    const std::int32_t code = a.nCMDCode;
    if (ehr) ehr->SetGrobalFlag(kActionMarker + code);
    if (code == 0) continue;
    const Tick now = GetTickCount64();
    // An overrun is reported, not stopped. Resetting nTick means the next report comes only after
    // a further kActionOverrunMs.
    if (now > nTick + static_cast<Tick>(kActionOverrunMs)) {
      nTick = now;
      const std::string who = LiveScriptPlayer(player1) ? player1->Name() : std::string();
      const std::string msg = StrFormat(">>>>QuestActionProcess 超时:%s-%s", who.c_str(), run.sLabel.c_str());
      OutScriptLog(msg);
      SendGameCenterMsg(SG_QuarnERRLOG, msg);
    }

    if (loops.any && (code == kCmdWhile || code == kCmdEndWhile)) {
      const std::int32_t other = loops.partner[idx];
      // Past this point a WHILE has a partner, which the jump over its body relies on.
      if (other < 0) continue;  // unpaired (reported)
      if (code == kCmdEndWhile) {
        if (heldLoop != other) continue;
        // The count covers the whole list and is not reset between loops, so consecutive loops
        // share one limit. When it is reached, the run goes on after the ENDWHILE instead of
        // ending.
        if (++iLoopCount >= kMaxLoopRounds) {
          OutErrorLog(StrFormat("%s 循环超出上限", run.npc.m_sCharName.c_str()));
          continue;
        }
        i = static_cast<std::size_t>(other);
        continue;
      }
    }

    // Must come before the target word and the parameters are changed. Its destructor runs at each
    // continue and break below, so every path restores the line.
    TSavedTexts<TQuestActionInfo> saved(a);
    TLineTarget t;
    if (a.sOtherPlayer.empty()) {
      t.player = player1;
    } else if (LiveScriptPlayer(player1)) {
      a.sOtherPlayer = ResolveTargetWord(run.npc, player1, a.sOtherPlayer);
      SelectTarget(player1, a.sOtherPlayer, a.sOtherPlayer, t);
      // A line whose target is not found is skipped rather than run on the placeholder; only the
      // mail command goes on without one.
      if (!LiveScriptPlayer(t.player) && code != kCmdSendMail) continue;
    } else if (code != kCmdSendMail) {
      continue;  // a target word needs the label's player
    }
    if (!LiveScriptPlayer(t.player)) t.player = none.Get();
    // For kCmdMovEx parameter 2 is read from the label's player while the other parameters use the
    // target, so a value can pass from one player to the other.
    Substitute(run.npc, t.player, code == kCmdMovEx ? player1 : t.player, a, true);

    if (code == kCmdWhile) {
      if (LoopHolds(t.player, a)) {
        heldLoop = static_cast<std::int32_t>(idx);
      } else {
        heldLoop = -1;
        // Jumps to the line after the ENDWHILE, so the ENDWHILE itself is not visited.
        i = static_cast<std::size_t>(loops.partner[idx]) + 1;
      }
      continue;
    }

    // Only the dispatch is timed; target selection and tag replacement are left out of the figure
    // kept per code.
    const std::int64_t t0 = GetTickNs();
    Dispatch(run, st, t, a, saved.Params());
    CalcCallActionProcess(code, static_cast<std::uint64_t>(GetTickNs() - t0));
    // Checked after the dispatch, so the line that asks for the stop has been carried out in full.
    if (st.boStop) break;
  }
  return st.boResult;
}

}  // namespace

TActionGroup ActionGroupOf(std::int32_t code) {
  return InTable(code) ? CodeTables().act[static_cast<std::size_t>(code)].group : TActionGroup::None;
}

TCondFamily ConditionFamilyOf(std::int32_t code) {
  return InTable(code) ? CodeTables().cond[static_cast<std::size_t>(code)].family : TCondFamily::None;
}

int ActionGroupSize(TActionGroup g) {
  int n = 0;
  // Counts table slots, so asking for None also counts slot 0 and each code the list does not
  // name.
  for (const TActEntry& e : CodeTables().act) n += e.group == g;
  return n;
}

int ConditionFamilySize(TCondFamily f) {
  int n = 0;
  for (const TCondEntry& e : CodeTables().cond) n += e.family == f;
  return n;
}

// The last registration for a code wins, and a code outside the table is ignored. The group is
// left as the code list set it, so it still decides how the proc is handed off.
void RegisterNpcAction(std::int32_t code, TNpcProc proc) {
  if (!InTable(code)) return;
  TActEntry& e = CodeTables().act[static_cast<std::size_t>(code)];
  e.proc = proc;
  e.ex = nullptr;
}

void RegisterNpcActionEx(std::int32_t code, TNpcActionFn fn) {
  if (!InTable(code)) return;
  TActEntry& e = CodeTables().act[static_cast<std::size_t>(code)];
  e.ex = fn;
  e.proc = nullptr;
}

void RegisterNpcCondition(std::int32_t code, TNpcConditionFn fn) {
  // The family stays as it was, but is no longer looked at once fn is set.
  if (InTable(code)) CodeTables().cond[static_cast<std::size_t>(code)].fn = fn;
}

void SetNpcCommandWorld(TNpcCommandWorld world) {
  // Runs that already copied the old callbacks finish their look-up with them.
  std::lock_guard<std::mutex> g(g_worldMu);
  g_world = std::move(world);
}

INpcCommands& ScriptNpcCommands() {
  // The commands carried out here join the tables before the first use.
  static TNpcCommands commands = [] {
    // Runs once, on the first call. A later registration replaces an earlier one for the same
    // code, so the order matters where two of these cover the same code, and handlers set before
    // the first call can be replaced here.
    RegisterInlineActions();
    RegisterVarArithmetic();
    RegisterInlineConditions();
    RegisterScriptConditions();
    RegisterNpcAction(kCmdMov, &MovData);
    RegisterNpcAction(kCmdMovEx, &MovData);
    RegisterThrowItemAction();
    RegisterDispatchActions();
    return TNpcCommands();
  }();
  return commands;
}

// Installing also fills the tables through ScriptNpcCommands. This has to happen before labels run
// on the world threads, because the tables are read without a lock.
void InstallNpcCommands() { SetNpcCommands(&ScriptNpcCommands()); }

}  // namespace quarn
