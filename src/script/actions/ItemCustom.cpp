// The player's script attribute lists (ADDATTLIST, DELATTLIST): named
// lists of ability id = value lines that the ability recalculation adds in
// on the pass of the list's type.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/records/QuestRecords.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/ItemActions.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

constexpr const char kAttAnyJob[] = "3";

std::vector<std::string> AttSplit(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

bool AttIsFlagId(const std::string& id) {
  return id == "118" || id == "122" || id == "125" || id == "129" || id == "132";
}

// One entry changed by the operator, never below 0.
void AttApply(TAddAttsList& list, const std::string& id, char op, std::int64_t value) {
  const std::string* cur = list.Find(id);
  const std::int64_t old = cur ? Str_ToInt64(*cur, 0) : 0;
  std::int64_t now = old;
  if (op == '+') now = old + value;
  else if (op == '-') now = old - value;
  else if (op == '=') now = value;
  if (now < 0) now = 0;
  list.Set(id, std::to_string(now));
}

}  // namespace

void ActtionOfADDATTLIST(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty() || info.sParam3.empty()) return;
  TAddAttsList* list = p->m_ScriptAttList.Find(info.sParam1);
  if (!list) list = &p->m_ScriptAttList.Add(info.sParam1, static_cast<std::int32_t>(info.nParam4));
  const char op = OpChar(info.sParam2);
  const std::string job = std::to_string(p->m_btJob);
  for (const std::string& item : AttSplit(info.sParam3, '|')) {
    const std::vector<std::string> f = AttSplit(item, '#');
    std::string itemJob, id, value;
    if (f.size() == 2) {
      itemJob = kAttAnyJob;
      id = f[0];
      value = f[1];
    } else if (f.size() == 3) {
      itemJob = f[0];
      id = f[1];
      value = f[2];
    } else {
      continue;
    }
    if (itemJob != kAttAnyJob && itemJob != job) continue;
    if (id == "0" && value.find('-') != std::string::npos) {
      const std::size_t dash = value.find('-');
      const std::int64_t lo = Str_ToInt64(value.substr(0, dash), 0);
      const std::int64_t hi = Str_ToInt64(value.substr(dash + 1), 0);
      if (lo < 1 && hi < 1) continue;
      if (op != '+' && op != '-' && op != '=') continue;
      AttApply(*list, "5", op, lo);
      AttApply(*list, "7", op, lo);
      AttApply(*list, "6", op, hi);
      AttApply(*list, "8", op, hi);
      continue;
    }
    const std::int64_t v = Str_ToInt64(value, 0);
    if (v < 1) continue;
    if (AttIsFlagId(id)) {
      if (op == '+') list->Set(id, "1");
      else if (op == '-') list->Set(id, "0");
      else if (op == '=') list->Set(id, v == 1 ? "1" : "0");
      else AttApply(*list, id, '\0', Str_ToInt64(list->Find(id) ? *list->Find(id) : std::string("0"), 0));
      continue;
    }
    if (op == '+' || op == '-' || op == '=')
      AttApply(*list, id, op, v);
    else
      AttApply(*list, id, '=', Str_ToInt64(list->Find(id) ? *list->Find(id) : std::string("0"), 0));
  }
  p->m_boRecal = true;
}

void ActtionOfDELATTLIST(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const bool removed = info.sParam1.empty() ? p->m_ScriptAttList.Clear() : p->m_ScriptAttList.Remove(info.sParam1);
  if (removed) p->m_boRecal = true;
}

void RegisterItemCustomActions() {
  RegisterNpcAction(759, &ActtionOfADDATTLIST);
  RegisterNpcAction(760, &ActtionOfDELATTLIST);
}

}  // namespace quarn
