// Titles: conferring one (and making it the active one) and removing some
// or all, through the title manager's door.
#include <atomic>
#include <string>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/FileUtil.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/PlayerOwners.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace titleactions {

// What the client's title window is told after "ALL" (and a hero's
// master's client).
constexpr std::int32_t kTitlesCleared = 6;

// Not owned here: whoever installs the manager must keep it alive while actions may use it. The
// release store pairs with the acquire loads, so a thread that sees the pointer also sees the
// object as it was set up before.
std::atomic<IScriptTitles*> g_titles{nullptr};

// Returns null after reporting that the manager is absent; word names the script command in that
// report. Callers must stop on null.
IScriptTitles* TitlesOrSay(const char* word) {
  IScriptTitles* t = g_titles.load(std::memory_order_acquire);
  if (!t) NotPresent("titles", std::string(word) + " (the title manager)");
  return t;
}

// The item index of a title known by name (0: none).
std::int32_t TitleIdxOf(const std::string& sName) {
  // A missing item manager, an empty name and an unknown name all give 0, so callers test for 0
  // before asking the title manager.
  TItemMagange* m = ItemManager();
  const TItem* it = m && !sName.empty() ? m->GetItem(sName) : nullptr;
  return it ? it->nIdx : 0;
}

}  // namespace titleactions

using namespace titleactions;

// Passing null takes the manager away again, after which the title actions report it absent and do
// nothing.
void SetScriptTitles(IScriptTitles* titles) { g_titles.store(titles, std::memory_order_release); }
IScriptTitles* ScriptTitles() { return g_titles.load(std::memory_order_acquire); }

void ActionOfConferTitle(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  IScriptTitles* t = TitlesOrSay("CONFERTITLE");
  if (!t) return;
  const std::int32_t idx = TitleIdxOf(info.sParam1);
  bool has = idx != 0 && t->Has(*p, idx);
  // Saving and recalculating follow a successful Add only. A title the player already has goes
  // straight to the activation below.
  if (!has && idx != 0 && t->Add(*p, info.sParam1)) {
    t->Save(*p);
    t->SysRecalcAbilitys(*p);
    has = true;
  }
  // has covers both an old and a newly added title, so the same script line can also switch the
  // active title to one already held.
  if (info.nParam2 == 1 && has) t->Active(*p, idx);
}

void ActionOfDepriveTitle(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const bool hero = p->CheckHero();
  // A player whose variables are not loaded yet is refused with a log entry that names the current
  // script label, before any title is touched. Heroes are exempt from this check.
  if (!hero && !p->m_boLoadVarFinish) {
    const TNpcScriptState* st = FindNpcScripts(npc);
    OutDebugLog("ActionOfDepriveTitle:玩家" + p->m_sCharName + "未完成登录不能操作称号!==" +
                (st ? st->m_sCurLabel : std::string()));
    return;
  }
  IScriptTitles* t = TitlesOrSay("DEPRIVETITLE");
  if (!t) return;
  // The word is compared without case, so "all" works too. Any other text is read as a
  // comma-separated list of titles.
  if (!SameTextAscii(info.sParam1, "ALL")) {
    bool removed = false;
    std::string rest = info.sParam1;
    // Each pass cuts one name off the front and keeps the remainder. Unknown names and titles the
    // player lacks are skipped, so one bad name does not stop the others.
    while (!rest.empty()) {
      std::string name;
      rest = GetValidStr3(rest, name, ",");
      const std::int32_t idx = TitleIdxOf(name);
      if (idx != 0 && t->Has(*p, idx)) {
        t->Delete(*p, idx);
        removed = true;
      }
    }
    // One save and one recalculation serve the whole list, and neither happens if nothing was
    // removed.
    if (removed) {
      t->Save(*p);
      t->SysRecalcAbilitys(*p);
    }
    return;
  }
  t->Clear(*p);
  t->Save(*p);
  // A hero's notice goes through the title manager, a player's straight to the player's own
  // client.
  if (hero)
    t->SendHeroMsg(*p, kTitlesCleared);
  else
    p->SendDefMessage(SM_TITLE_RESPONSE, kTitlesCleared, 0, 0, 0, "");
  t->SysRecalcAbilitys(*p);
}

void RegisterPlayerTitleActions() {
  RegisterNpcAction(372, &ActionOfConferTitle);
  RegisterNpcAction(503, &ActionOfDepriveTitle);
}

}  // namespace quarn
