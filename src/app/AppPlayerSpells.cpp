// The player's casts reach the process's spell engine and skill
// definitions, buff labels of carriers that are no player reach the bare
// player, and creatures read the message hints' texts (these areas are
// neighbours; the program joins them).
#include <mutex>

#include "app/AppParts.h"
#include "engine/user/EngineRegistries.h"
#include "items/hints/MsgHintMgr.h"
#include "magic/buff/Buff.h"
#include "magic/custom/CustomMagic.h"
#include "magic/custom/CustomMagicSide.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpRingMagic.h"
#include "magic/spell/SpellPlayerSide.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayerParts.h"
#include "player/move/PlaySpellHooks.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

namespace {

// Connects the player's casts, skill lookups, cooldowns and special rings, as well as buff labels
// and hint texts, to the process-wide objects that serve them. InstallAppPlayerSpells registers
// the functions; from then on each call fetches its provider anew, so a magic manager or registry
// that appears later is picked up. Where a provider can be absent, the caller gets a neutral
// result such as false, null, 0 or an empty text. Saved buffs take another path, through a log-on
// step registered in the same place.
bool AppPlayerCast(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                   TBaseObject* target, std::int64_t& nPower, std::uint8_t btReleaseMagic) {
  TMagicManager* m = MagicManager.load();
  return m != nullptr && m->DoSpell(caster, UserMagic, nTargetX, nTargetY, target, nPower, btReleaseMagic);
}

const TMagic* AppPlayerMagic(std::int32_t nMagicId) {
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(nMagicId) : nullptr;
}

const TMagic* AppPlayerMagicByName(std::string_view sMagicName) {
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(sMagicName) : nullptr;
}

// A buff label of a carrier that is no player runs for the world thread's
// bare player (g_NonePlayObject).
std::int64_t AppNonePlayerLabel(const std::string& sLabel, const std::vector<std::string>& args,
                                std::int64_t nDefault) {
  TPlayObject* none = NonePlayObject();
  IPlayerCore* core = none ? none->PlayerCore() : nullptr;
  // Either the bare player or its core can be absent; the label then does not run and the caller's
  // default stands.
  return core ? core->FuncNpcCallResult(sLabel, args, nDefault) : nDefault;
}

void AppSpecialRing(TBaseObject* player, std::int32_t nRingId) { g_SpRingMagic.UpgradeSpecialRing(player, nRingId); }

std::string AppHintText(std::int32_t nId) {
  const TMsgHintMgr* hints = MsgHint();
  return hints ? hints->GetMsgHint(nId) : std::string();
}

bool AppIsWarriorMagic(std::int32_t nMagicId) { return CustomMagicManager().IsWarriorMagic(nMagicId); }

bool AppToggleWarriorMagic(TBaseObject* player, const TUserMagic* UserMagic) {
  return CustomMagicManager().SetWarriorMagic(player, UserMagic, -1);
}

bool AppFireWarriorMagic(TBaseObject* player, TUserMagic* UserMagic, std::int32_t nX, std::int32_t nY,
                         TBaseObject* target) {
  return CustomMagicManager().DoSpellCustomMagic(player, UserMagic, nX, nY, target, 0);
}

// Kept at namespace scope because the installer passes on its address, which must stay valid after
// the installer returns.
const TPlayerWarriorMagic kWarriorMagic{&AppIsWarriorMagic, &AppToggleWarriorMagic, &AppFireWarriorMagic};

// Without a magic manager the answer is 0, so no skill is reported as cooling down.
std::int64_t AppSkillCoolLeft(TBaseObject* player, std::int32_t nMagicId) {
  TMagicManager* m = MagicManager.load();
  return m ? m->GetCoolTime(player, nMagicId) : 0;
}

// Without a manager the start is dropped silently, which agrees with the 0 that AppSkillCoolLeft
// then reports.
void AppSkillCoolStart(TBaseObject* player, std::int32_t nMagicId) {
  if (TMagicManager* m = MagicManager.load()) m->UpdateCoolTime(player, nMagicId);
}

const TPlayerSkillCoolDown kSkillCoolDown{&AppSkillCoolLeft, &AppSkillCoolStart};

}  // namespace

void AppBuffLogon(TPlayObject& player) {
  // The cast gives null both for a player without a buff object and for one of another type; the
  // step then does nothing.
  if (auto* buffs = dynamic_cast<TBuff*>(player.Buff())) {
    buffs->LoadBuff();
    // Has to follow LoadBuff: run first, it would judge the player without the restored buffs and
    // could end a transparency whose buff was saved.
    buffs->CheckBuff();
  }
}

void InstallAppPlayerSpells() {
  static std::once_flag once;
  // The once flag keeps a repeated install from registering the log-on step twice; the setters
  // below simply run again.
  std::call_once(once, [] { RegisterPlayStep(TPlayStepKind::Logon, kAppBuffLogonStep, &AppBuffLogon); });
  SetPlayerSpellCast(&AppPlayerCast);
  SetPlayerMagicLookup(&AppPlayerMagic);
  SetPlayerMagicByName(&AppPlayerMagicByName);
  SetBuffNonePlayerCall(&AppNonePlayerLabel);
  SetCreatureHintText(&AppHintText);
  SetSpellPlayerSide(&PlayerSpellSide());
  SetCustomMagicSide(&PlayerCustomMagicSide());
  SetPlayerWarriorMagic(&kWarriorMagic);
  SetPlayerSkillCoolDown(&kSkillCoolDown);
  SetPlayerSpecialRing(&AppSpecialRing);
}

}  // namespace quarn
