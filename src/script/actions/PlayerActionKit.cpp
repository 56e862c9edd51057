// What the player and companion actions share, and their registration.
#include "foundation/wire/HUtil32.h"
#include "script/actions/PlayerActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

// Parses action parameters that may be a literal or a variable name, and enters the action
// families for dispatch. PlayerNumOrVar rejects a negative literal such as "-5" unless a variable
// bears that name, while PlayerVarOrNum lets it through as a number.
bool PlayerNumOrVar(IScriptPlayer* player, const std::string& s, std::int64_t& out) {
  out = Str_ToInt64(s, -1);
  if (out >= 0) return true;
  return ConditionOfGetValValue(player, s, out);
}

std::int64_t PlayerVarOrNum(IScriptPlayer* player, const std::string& s, std::int64_t def) {
  std::int64_t v = 0;
  // A variable named like a number wins here; empty text skips the lookup and gives def.
  if (!s.empty() && ConditionOfGetValValue(player, s, v)) return v;
  return Str_ToInt64(s, def);
}

TBaseObject* PlayerActCreature(TNpcActionCtx& ctx) { return DispatchSubject(ctx); }

void RegisterPlayerActions() {
  RegisterPlayerExpLevelActions();
  RegisterPlayerModeActions();
  RegisterPlayerNameLookActions();
  RegisterPlayerCurrencyActions();
  RegisterPlayerSlaveActions();
  RegisterPlayerCompanionActions();
  RegisterPlayerSkillActions();
  RegisterPlayerTitleActions();
  RegisterPlayerPetActions();
  RegisterPlayerDummyActions();
}

}  // namespace quarn
