// Currencies and bound currency groups: the six currency commands through
// the player's money change, the group change and the group total.
#include <string>

#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "foundation/globals/SysVars.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayMoney.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace currencyactions {

// Runs the currency commands of the scripts, all driven by one table that ties a command code to
// its reason word and currency id. Registration walks that table and the shared handler looks its
// own code up in it again, so a new row is both registered and handled. Bound currencies go
// another way: an item name is resolved to a group number first, and group 0 ends the line without
// effect.
struct TCurrencyWord {
  std::int32_t code;
  const char* word;
  std::int32_t id;
};
constexpr TCurrencyWord kCurrencyWords[] = {{79, "GAMEGOLD", 2},     {80, "GAMEGIRD", 7},  {343, "GAMEDIAMOND", 5},
                                            {344, "GAMEPOINT", 10},  {345, "GAMEGLORY", 9}, {279, "CREDITPOINT", 15}};
constexpr std::int32_t kBindMoneyCode = 99;

const TCurrencyWord* CurrencyWordOf(std::int32_t code) {
  for (const TCurrencyWord& w : kCurrencyWords)
    if (w.code == code) return &w;
  // A code outside the table gives null, which PlayerCurrencyIdOf turns into 0 and
  // ActionOfGameMoney into no action.
  return nullptr;
}

// The bound group of a currency item by name (0: none).
std::int32_t CurrencyGroupOf(const std::string& sName) {
  TItemMagange* m = ItemManager();
  const TItem* it = m ? m->GetItem(sName) : nullptr;
  return it ? static_cast<std::int32_t>(it->Reserved) : 0;
}

}  // namespace currencyactions

using namespace currencyactions;

std::int32_t PlayerCurrencyIdOf(std::int32_t code) {
  const TCurrencyWord* w = CurrencyWordOf(code);
  return w ? w->id : 0;
}

void ActionOfGameMoney(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  const TCurrencyWord* w = CurrencyWordOf(info.nCMDCode);
  if (!p || !w) return;
  // The command code alone picks the currency: code 80 changes id 7 and puts "GAMEGIRD" in the
  // reason.
  p->ChangeMoney(w->id, OpChar(info.sParam1), static_cast<std::uint64_t>(info.nParam2), 0, NpcCmdReason(npc, w->word),
                 true);
}

void ActionOfChangeBindMoney(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int32_t group = CurrencyGroupOf(info.sParam1);
  if (group == 0) return;
  p->ChangeBindMoney(group, info.nParam2, kBindMoneyCode, NpcMemoReason(npc) + "|多货币", true);
}

void ActionOfGetBindMoney(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty()) return;
  const std::int32_t group = CurrencyGroupOf(info.sParam1);
  // An unknown item, or one without a group, leaves the script's variable as it was instead of
  // writing "0".
  if (group == 0) return;
  SetValueOfName(info.sParam2, std::to_string(GetBindMoneyCount(*p, group)), p->VarActor());
}

void RegisterPlayerCurrencyActions() {
  for (const TCurrencyWord& w : kCurrencyWords) RegisterNpcAction(w.code, &ActionOfGameMoney);
  RegisterNpcAction(555, &ActionOfChangeBindMoney);
  RegisterNpcAction(554, &ActionOfGetBindMoney);
}

}  // namespace quarn
