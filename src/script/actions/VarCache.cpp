// Key/value caches behind text variables: ADDVARCACHE, UPGRIDEVARCACHE,
// MOVVARCACHE and DELVARCACHE. The list of a name lives in the store its
// variable belongs to (the player's, the server's or the guild's); the
// variable holds the list's comma text.
//
// A player's lists of his saved variables (the T and Z texts, the HUMAN()
// names) hold nothing of what is stored until those variables arrive from
// the game database (after the entry's wait, or never). Meanwhile
// ADDVARCACHE does not make such a list: it would write the one new entry
// over the stored variable, and the late row could then no longer replace
// it; the action is refused with an error line. MOVVARCACHE replaces a list
// and its variable whole, as MOV writes a variable, and DELVARCACHE only
// edits a list that exists: both go on. Once the variables are in, the
// cached ones are copied into the store before the first edit (a log-in
// script runs before the player's step that copies them).
#include <cstdint>
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVars.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/VarKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace var_cache {

constexpr std::int32_t kCmdAddVarCache = 974, kCmdUpgradeVarCache = 975, kCmdMovVarCache = 976,
                       kCmdDelVarCache = 977;

// What an edit does with the list: sets a key in what it holds (made on
// first use), replaces it whole by a text (made on first use), or deletes
// a key from a list that exists.
enum class TCacheEdit : std::uint8_t { Merge, Replace, Remove };

// The player whose store a list of `store` is when it is the acting
// object's own variables' store (the player's, a hero's master's), or
// nullptr.
TPlayObject* OwnStoreOwner(IScriptPlayer* p, IScriptKeyValueStore* store) {
  TPlayObject* o = VarPlayOf(p);
  if (o && o->CheckHero())
    o = o->m_Master && ValidCret(o->m_Master) ? dynamic_cast<TPlayObject*>(o->m_Master.Get()) : nullptr;
  return o && o->Vart().ScripKeyValue() == store ? o : nullptr;
}

// A name of the player's store whose variable comes with his saved
// variables: a T or Z text, or a HUMAN() name (the store's only names
// without a number).
bool SavedVarListName(const std::string& name) {
  const int n = GetValNameNo(name);
  const auto in = [n](const TPlayVarRange& r) { return n >= r.nFirst && n < r.nFirst + r.nCount; };
  return n == -1 || in(kVarT) || in(kVarZ);
}

// True (with its line) for a merge that must wait: into a list of a saved
// variable that the player has not got while his saved variables have not
// arrived. A list he has got then was made from a whole text of this
// session (MOVVARCACHE, or UPGRIDEVARCACHE of a variable written since),
// which is newer than the stored one.
bool MergeBeforeSavedVars(TNormNpc& npc, TPlayObject& owner, IScriptKeyValueStore& store, const std::string& name,
                          const char* sWord) {
  if (PlayerVarCachesReady(owner) || !SavedVarListName(name)) return false;
  if (store.Read(name, [](const TScriptKvList&) {})) return false;
  const TNpcScriptState* st = FindNpcScripts(npc);
  OutErrorLog(std::string(sWord) + " " + name + ": the saved variables of " + owner.m_sCharName + " (" +
              owner.m_sUserID + ") have not arrived; the list is not made before they have (label " +
              (st ? st->m_sCurLabel : std::string()) + ")");
  return true;
}

// The list of a cache variable (text 1), edited under its store's lock;
// the variable is written from inside when the edit changed the list (no
// copy of a large list's text; the variable stores never reach back into a
// key/value store). A missing text 1 (or key) is a script error.
template <class Fn>
void EditCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a, const char* sWord, TCacheEdit kind,
               Fn&& edit) {
  const bool bNeedKey = kind != TCacheEdit::Replace;
  if (a.sParam1.empty() || (bNeedKey && a.sParam2.empty())) {
    ScriptActionError(npc, p, "", a, sWord);
    return;
  }
  const std::string name = UpperAscii(a.sParam1);
  IVarActor* actor = VarActorOf(p);
  IScriptKeyValueStore* store = GetValueOfNameDic(name, actor);
  if (!store) return;
  if (TPlayObject* owner = OwnStoreOwner(p, store)) {
    if (kind == TCacheEdit::Merge) {
      if (MergeBeforeSavedVars(npc, *owner, *store, name, sWord)) return;
    } else {
      PlayerVarCachesReady(*owner);
    }
  }
  store->With(name, kind != TCacheEdit::Remove, [&](TScriptKvList& list) {
    if (edit(list)) SetValueOfName(name, list.CommaText(), actor, false);
  });
}

void DoAddVarCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  EditCache(npc, p, a, "ADDVARCACHE", TCacheEdit::Merge, [&a](TScriptKvList& list) {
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
  EditCache(npc, p, a, "MOVVARCACHE", TCacheEdit::Replace, [&a](TScriptKvList& list) {
    list.SetCommaText(a.sParam2);
    return true;
  });
}

void DoDelVarCache(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  EditCache(npc, p, a, "DELVARCACHE", TCacheEdit::Remove, [&a](TScriptKvList& list) { return list.Delete(a.sParam2); });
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
