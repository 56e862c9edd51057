// Key/value caches behind text variables: ADDVARCACHE, UPGRIDEVARCACHE,
// MOVVARCACHE and DELVARCACHE. The list of a name lives in the store its
// variable belongs to (the player's, the server's or the guild's); the
// variable holds the list's comma text.
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "monsters/npc/NormNpc.h"
#include "script/actions/VarKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace var_cache {

constexpr std::int32_t kCmdAddVarCache = 974, kCmdUpgradeVarCache = 975, kCmdMovVarCache = 976,
                       kCmdDelVarCache = 977;

void DoAddVarCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam2.empty()) {
    ScriptActionError(npc, p, "", a, "ADDVARCACHE");
    return;
  }
  const std::string name = UpperAscii(a.sParam1);
  IVarActor* actor = VarActorOf(p);
  IScriptKeyValueStore* store = GetValueOfNameDic(name, actor);
  if (!store) return;
  // The variable is written from inside (no copy of a large list's text);
  // the variable stores never reach back into a key/value store.
  store->With(name, true, [&](TScriptKvList& list) {
    list.SetValue(a.sParam2, a.sParam3);
    SetValueOfName(name, list.CommaText(), actor, false);
  });
}

void DoUpgradeVarCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty()) {
    ScriptActionError(npc, p, "", a, "UPGRIDEVARCACHE");
    return;
  }
  IVarActor* actor = VarActorOf(p);
  for (const std::string& item : VarSplitStrict(UpperAscii(a.sParam1), ',')) {
    const std::string name(TrimBlanks(item));
    if (name.empty()) continue;
    IScriptKeyValueStore* store = GetValueOfNameDic(name, actor);
    if (!store) continue;
    const std::string value = GetValueOfName(name, actor);
    if (value.empty()) continue;
    store->With(name, true, [&](TScriptKvList& list) { list.SetCommaText(value); });
  }
}

void DoMovVarCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty()) {
    ScriptActionError(npc, p, "", a, "MOVVARCACHE");
    return;
  }
  const std::string name = UpperAscii(a.sParam1);
  IVarActor* actor = VarActorOf(p);
  IScriptKeyValueStore* store = GetValueOfNameDic(name, actor);
  if (!store) return;
  store->With(name, true, [&](TScriptKvList& list) {
    list.SetCommaText(a.sParam2);
    SetValueOfName(name, list.CommaText(), actor, false);
  });
}

void DoDelVarCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam2.empty()) {
    ScriptActionError(npc, p, "", a, "DELVARCACHE");
    return;
  }
  const std::string name = UpperAscii(a.sParam1);
  IVarActor* actor = VarActorOf(p);
  IScriptKeyValueStore* store = GetValueOfNameDic(name, actor);
  if (!store) return;
  store->With(name, false, [&](TScriptKvList& list) {
    if (list.Delete(a.sParam2)) SetValueOfName(name, list.CommaText(), actor, false);
  });
}

}  // namespace var_cache

void RegisterVarCacheActions() {
  using namespace var_cache;
  RegisterNpcAction(kCmdAddVarCache, &DoAddVarCache);
  RegisterNpcAction(kCmdUpgradeVarCache, &DoUpgradeVarCache);
  RegisterNpcAction(kCmdMovVarCache, &DoMovVarCache);
  RegisterNpcAction(kCmdDelVarCache, &DoDelVarCache);
}

}  // namespace quarn
