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

// The list of a cache variable (text 1), edited under its store's lock;
// the variable is written from inside when the edit changed the list (no
// copy of a large list's text; the variable stores never reach back into a
// key/value store). A missing text 1 (or key) is a script error.
template <class Fn>
void EditCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a, const char* sWord, bool bNeedKey,
               bool bCreate, Fn&& edit) {
  if (a.sParam1.empty() || (bNeedKey && a.sParam2.empty())) {
    ScriptActionError(npc, p, "", a, sWord);
    return;
  }
  const std::string name = UpperAscii(a.sParam1);
  IVarActor* actor = VarActorOf(p);
  IScriptKeyValueStore* store = GetValueOfNameDic(name, actor);
  if (!store) return;
  store->With(name, bCreate, [&](TScriptKvList& list) {
    if (edit(list)) SetValueOfName(name, list.CommaText(), actor, false);
  });
}

void DoAddVarCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  EditCache(npc, p, a, "ADDVARCACHE", true, true, [&a](TScriptKvList& list) {
    list.SetValue(a.sParam2, a.sParam3);
    return true;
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
  EditCache(npc, p, a, "MOVVARCACHE", false, true, [&a](TScriptKvList& list) {
    list.SetCommaText(a.sParam2);
    return true;
  });
}

void DoDelVarCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  EditCache(npc, p, a, "DELVARCACHE", true, false, [&a](TScriptKvList& list) { return list.Delete(a.sParam2); });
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
