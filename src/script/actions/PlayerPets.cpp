// Pets: creating, releasing, summoning and withdrawing them, revival,
// equipment, level, experience, HP and monster kind, and their script
// attribute lists. Every command runs on the player's thread; the pet
// system owns the pets and answers through its door (PlayerOwners.h).
#include <algorithm>
#include <atomic>
#include <string>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptAtts.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/PlayerOwners.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace petactions {

// The pet state of a dead pet, the highest position REALIVEPET and
// UNRECALLPET accept, and the HP effect kinds a "+" and a "-" default to.
constexpr std::int32_t kPetDead = 2;
constexpr std::int32_t kPetFixedMaxPos = 6;
constexpr std::int32_t kPetHealEffect = 4;
constexpr std::int32_t kPetHurtEffect = 1;

// Null until SetScriptPets installs a pet system. The pointer is borrowed: nothing here deletes
// it, so the installed object must outlive every command that may load it.
std::atomic<IScriptPets*> g_pets{nullptr};

// A line's player and its pet system, when pets are open and it has a
// manager.
struct TPetLine {
  TPlayObject* owner = nullptr;
  IScriptPets* pets = nullptr;
  // Both pointers are set together or not at all, so a line that tests true can have either one
  // dereferenced without a further check.
  explicit operator bool() const { return owner && pets; }
};

// Gathers what every pet command needs and gives an empty line when something is lacking, on which
// the callers simply return. Closed pets, missing settings, no player and a player without a
// manager all end silently; an uninstalled pet system alone is reported, with the command word in
// the text.
TPetLine PetLineOf(IScriptPlayer* player, const char* word) {
  const TGameConfig* c = g_DataConfig.Get();
  TPlayObject* p = ActPlayer(player);
  if (!c || !c->boPetsOpen || !p) return {};
  IScriptPets* pets = g_pets.load(std::memory_order_acquire);
  if (!pets) {
    NotPresent("pets", std::string(word) + " (the pet manager)");
    return {};
  }
  if (!pets->HasPets(*p)) return {};
  return {p, pets};
}

// Without loaded settings this answers false, so the commands then take their local path.
bool PetsOnCrossServer() {
  const TGameConfig* c = g_DataConfig.Get();
  return c && c->nKuafuServer == 1;
}

// The position of sParam1 ("X": the current pet), or -1 with the error
// reported when it lies outside 0..maxPos.
std::int32_t PetPosOf(TNormNpc& npc, IScriptPlayer* player, const TPetLine& line, const TQuestActionInfo& info,
                      const char* word, bool fixedRange = false) {
  // The current pet index goes through the same range check as a written number, so an "X" with a
  // negative index is reported as an error too. The fallback -1 makes text that is no number fail
  // in the same way.
  std::int64_t pos = SameTextAscii(info.sParam1, "X") ? line.owner->m_nCurPetIdx : Str_ToInt64(info.sParam1, -1);
  const TGameConfig* c = g_DataConfig.Get();
  // The upper bound is inclusive. A position that passes can still be empty; PetAt finds that out.
  // The fixed range does not follow nPetMaxCount, so a position up to 6 is accepted there even
  // when the setting is lower.
  const std::int64_t maxPos = fixedRange ? kPetFixedMaxPos : (c ? c->nPetMaxCount : 0);
  if (pos < 0 || pos > maxPos) {
    ScriptActionError(npc, player, "", info, word);
    return -1;
  }
  return static_cast<std::int32_t>(pos);
}

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again and the loop ends. The searched text must not be empty: it would
// match at every position and the loop would never finish.
std::string PetTextReplace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The position is filled in before the name, so a pet whose name contains "%pos" keeps it as
// written. With position 2 and the name Wolf, "%pet (%pos)" becomes "Wolf (2)".
std::string PetText(const std::string& text, std::int32_t pos, const std::string& sPet) {
  return PetTextReplace(PetTextReplace(text, "%pos", std::to_string(pos)), "%pet", sPet);
}

void SayNoPet(TPlayObject& owner, std::int32_t pos) {
  const TGameConfig* c = g_DataConfig.Get();
  if (c) owner.SysMsg(PetText(c->g_sPet_NoPet, pos, ""), c_Red, t_Hint);
}

// Expects a line that tested true. A pet whose creature fails ValidCret counts as no pet, so
// callers may use Body() of what they get back.
IScriptPet* PetAt(const TPetLine& line, std::int32_t pos) {
  IScriptPet* pet = line.pets->GetPet(*line.owner, pos);
  return pet && ValidCret(&pet->Body()) ? pet : nullptr;
}

// The pet at a checked position, or nullptr (the no-pet message shown
// when boSay).
IScriptPet* PetOrSay(TNormNpc& npc, IScriptPlayer* player, const TPetLine& line, const TQuestActionInfo& info,
                     const char* word, bool boSay = true) {
  // A null result has two causes: a position out of range, which PetPosOf has already reported
  // whatever boSay says, and an empty position, which is the one case boSay governs. A caller that
  // must tell them apart has to call PetPosOf and PetAt itself, as PETSTATE does.
  const std::int32_t pos = PetPosOf(npc, player, line, info, word);
  if (pos < 0) return nullptr;
  IScriptPet* pet = PetAt(line, pos);
  if (!pet && boSay) SayNoPet(*line.owner, pos);
  return pet;
}

// exchange hands back the previous value, so exactly one caller sees false and logs, even when
// several threads run the command at once. The flag belongs to the caller, which gives each
// command its own single log line.
void OnceNoEffect(std::atomic<bool>& said, const char* word) {
  if (!said.exchange(true)) OutDebugLogF("[Script] %s has no effect (pets hatch from their items)", word);
}

}  // namespace petactions

using namespace petactions;

// The release store pairs with the acquire loads, so a thread that sees the new pointer also sees
// the fully built object behind it. Storing nullptr takes the commands back to the "not present"
// report.
void SetScriptPets(IScriptPets* pets) { g_pets.store(pets, std::memory_order_release); }
IScriptPets* ScriptPets() { return g_pets.load(std::memory_order_acquire); }

void ActionOfCreatePet(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "CREATEPET");
  if (!line) return;
  TEngineRegistries* r = MonsterRegistries();
  // A monster name the registries do not know ends the command without a message, before the pet
  // system is asked.
  if (!r || !r->GetMonInfo(info.sParam1)) return;
  // Only a negative level is replaced by 1; a level of 0 is handed on as 0.
  const std::int32_t level = info.nParam2 < 0 ? 1 : static_cast<std::int32_t>(info.nParam2);
  line.pets->CreatePet(*line.owner, info.sParam1, level);
}

void ActionOfDelPet(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  // Two commands share this handler, and the command code alone decides whether the pet goes back
  // into its item. The code must match the one registered for RETRACTPETTOITEM below.
  const bool toItem = info.nCMDCode == 914;
  const char* word = toItem ? "RETRACTPETTOITEM" : "DELPET";
  const TPetLine line = PetLineOf(player, word);
  if (!line) return;
  const std::int32_t pos = PetPosOf(npc, player, line, info, word);
  if (pos < 0) return;
  if (!PetAt(line, pos)) {
    SayNoPet(*line.owner, pos);
    return;
  }
  line.pets->DeletePet(*line.owner, pos, toItem);
}

void ActionOfRecallPet(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "RECALLPET");
  if (!line) return;
  if (PetsOnCrossServer()) {
    // The parameter travels as the script wrote it, without a position check, and nothing is done
    // to the pet here. The first number separates the two commands that share this message: 0 for
    // RECALLPET, 1 for UNRECALLPET.
    line.owner->SendDefMessage(MG_KUAFU_ACTRECALLPET, 0, 0, 0, 0, info.sParam1);
    return;
  }
  const std::int32_t pos = PetPosOf(npc, player, line, info, "RECALLPET");
  if (pos >= 0) line.pets->ReCallPet(*line.owner, pos);
}

void ActionOfUnRecallPet(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "UNRECALLPET");
  if (!line) return;
  if (PetsOnCrossServer()) line.owner->SendDefMessage(MG_KUAFU_ACTRECALLPET, 1, 0, 0, 0, info.sParam1);
  const std::int32_t pos = PetPosOf(npc, player, line, info, "UNRECALLPET", true);
  if (pos >= 0) line.pets->uReCallPet(*line.owner, pos);
}

void ActionOfReAlivePet(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "REALIVEPET");
  if (!line) return;
  if (PetsOnCrossServer()) {
    // The HP amount and the percent flag are sent along unevaluated, because the pet and its
    // maximum HP are not looked up on this path.
    line.owner->SendDefMessage(MG_KUAFU_PET_RLIVE, info.nParam2, info.nParam3, 0, 0, info.sParam1);
    return;
  }
  const std::int32_t pos = PetPosOf(npc, player, line, info, "REALIVEPET", true);
  if (pos < 0) return;
  IScriptPet* pet = PetAt(line, pos);
  if (!pet) {
    SayNoPet(*line.owner, pos);
    return;
  }
  const TGameConfig* c = g_DataConfig.Get();
  TBaseObject& body = pet->Body();
  // Either sign of death is enough, so a pet whose state and creature disagree can still be
  // revived. A living pet only earns its owner a message.
  if (pet->State() == kPetDead || body.m_boDeath) {
    std::int64_t hp = info.nParam2;
    // With "1" in the third parameter the amount is a percentage of maximum HP. Dividing as a
    // double keeps the fraction: 250 HP at 30 percent is 2.5 * 30 = 75, where whole numbers would
    // give 2 * 30 = 60.
    if (info.sParam3 == "1") hp = static_cast<std::int64_t>(static_cast<double>(body.Abil().GetMaxHP()) / 100.0 * hp);
    pet->ReAlive(*line.owner, static_cast<std::int32_t>(hp));
    if (c) line.owner->SysMsg(PetText(c->g_sPet_PetReAlive, pos, body.m_sCharName), c_Red, t_Hint);
  } else if (c) {
    line.owner->SysMsg(PetText(c->g_sPet_PetIsAlive, pos, body.m_sCharName), c_Red, t_Hint);
  }
}

void ActionOfPetTakeOn(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "PETTAKEON");
  if (!line) return;
  // The whole name list goes to the pet in one call, while PETTAKEOFF splits its list here and
  // takes items off one at a time.
  if (IScriptPet* pet = PetOrSay(npc, player, line, info, "PETTAKEON")) pet->TakeOnItems(info.sParam2);
}

void ActionOfPetTakeOff(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "PETTAKEOFF");
  if (!line) return;
  IScriptPet* pet = PetOrSay(npc, player, line, info, "PETTAKEOFF");
  if (!pet) return;
  std::string rest = info.sParam2;
  // Each round cuts one name off the front and keeps the rest. The name "-1" takes everything off
  // and ends the command: in "Sword#-1#Ring" the sword goes first, then all the rest, and "Ring"
  // is never looked at. Empty names between separators are skipped.
  while (!rest.empty()) {
    std::string name;
    rest = GetValidStr3(rest, name, "#");
    if (name == "-1") {
      pet->TaskOffAll();
      return;
    }
    if (!name.empty()) pet->TaskOffItem(name);
  }
}

void ActionOfGetPetBodyItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "GETPETBODYITEM");
  if (!line) return;
  // When there is no pet the script variable keeps its old value; a script that wants to know
  // whether a pet exists should ask PETSTATE.
  if (IScriptPet* pet = PetOrSay(npc, player, line, info, "GETPETBODYITEM"))
    SetValueOfName(info.sParam2, pet->GetEquipNameList(), line.owner->VarActor());
}

void ActionOfPetState(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "PETSTATE");
  if (!line) return;
  const std::int32_t pos = PetPosOf(npc, player, line, info, "PETSTATE");
  if (pos < 0) return;
  IScriptPet* pet = PetAt(line, pos);
  if (!pet) SayNoPet(*line.owner, pos);
  // An empty position still writes "-1", after the no-pet message, so the script can branch on it.
  // A position out of range has returned above and leaves the variable untouched.
  SetValueOfName(info.sParam2, pet ? std::to_string(pet->State()) : std::string("-1"), line.owner->VarActor());
}

void ActionOfPetLevel(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "PETLEVEL");
  if (!line) return;
  IScriptPet* pet = PetOrSay(npc, player, line, info, "PETLEVEL");
  if (!pet) return;
  const std::int64_t n = info.nParam3;
  const char op = OpChar(info.sParam2);
  if (info.nParam4 == 1) {
    // A reference into the pet, so the assignments below change its rebirth level directly.
    // Subtracting stops at 0: level 3 minus 5 gives 0.
    std::int32_t& re = pet->ReLevel();
    if (op == '+') re = static_cast<std::int32_t>(re + n);
    else if (op == '-') re = static_cast<std::int32_t>(n > re ? 0 : re - n);
    else if (op == '=') re = static_cast<std::int32_t>(n < 0 ? 0 : n);
  } else {
    TAbility& a = pet->Body().Abil().m_Abil;
    if (op == '+') {
      a.Level = static_cast<std::uint16_t>(a.Level + n);
    } else if (op == '-') {
      // A pet never falls below level 1 by subtracting: level 10 minus 3 is 7, and level 10 minus
      // 10 or more is 1.
      a.Level = static_cast<std::uint16_t>(n >= a.Level ? 1 : std::max<std::int64_t>(a.Level - n, 1));
    } else if (op == '=') {
      // The value is cut to 16 bits before the zero test, so 0 and multiples of 65536 all end as
      // level 1.
      const auto v = static_cast<std::uint16_t>(n);
      a.Level = v == 0 ? 1 : v;
    }
  }
  // Called for lowered levels as well as raised ones, since the abilities have to be worked out
  // again either way. The HP refill and "@PetLevelUp" therefore come with a loss too.
  pet->HasLevelUp(true);
}

void ActionOfPetExp(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "PETEXP");
  if (!line) return;
  IScriptPet* pet = PetOrSay(npc, player, line, info, "PETEXP");
  if (!pet) return;
  const auto n32 = static_cast<std::uint32_t>(info.nParam3);
  TAbility& a = pet->Body().Abil().m_Abil;
  switch (OpChar(info.sParam2)) {
    case '+': pet->GetExp(n32); break;
    case '=':
      // Only the experience is reset, the level stays. The new amount then goes through GetExp as
      // a "+" does, instead of being written straight into the field.
      a.Exp = 0;
      pet->GetExp(n32);
      break;
    case '-': {
      std::int64_t n = n32;
      bool lost = false;
      // Each round uses up the experience of the current level and drops to a full lower one.
      // Level 5 with 100 points losing 250, where level 4 needs 200: 150 remain to be taken, the
      // pet is level 4 with 200, the loop stops and 50 are left.
      while (a.Exp < n && a.Level > 1) {
        n -= a.Exp;
        --a.Level;
        // The level must already be lowered here, because the lower level's requirement becomes
        // both the new maximum and the experience the next round takes from.
        a.MaxExp = pet->LevelMaxExp(a.Level);
        a.Exp = a.MaxExp;
        lost = true;
      }
      // At level 1 the loop stops with part of the loss possibly still open; the experience then
      // ends at 0 and the remainder is dropped.
      a.Exp = a.Exp < n ? 0 : a.Exp - n;
      // One call after the loop covers any number of lost levels, so "@PetLevelUp" does not run
      // once per level.
      if (lost) pet->HasLevelUp(true);
      break;
    }
    default: break;
  }
}

void ActionOfPetHP(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "PETHP");
  if (!line) return;
  IScriptPet* pet = PetOrSay(npc, player, line, info, "PETHP", false);
  if (!pet) return;
  TBaseObject& body = pet->Body();
  MyAbil& a = body.Abil();
  const std::int64_t n = info.nParam3;
  auto kind = static_cast<std::int32_t>(info.nParam4);
  const char op = OpChar(info.sParam2);
  // Setting HP outright shows no effect to anyone, whereas "+" and "-" go on to the effect
  // messages below.
  if (op == '=') {
    a.SetHp(n);
    return;
  }
  if (op == '+') {
    // A pet at full HP gets no healing and no effect either.
    if (a.GetHP() >= a.GetMaxHP()) return;
    if (kind == 0) kind = kPetHealEffect;
    // The HP is capped but the number shown is not: at 450 of 500 a "+" of 100 gives 500 HP, while
    // the effect still carries 100.
    a.SetHp(std::min(a.GetHP() + n, a.GetMaxHP()));
  } else if (op == '-') {
    if (kind == 0) kind = kPetHurtEffect;
    a.SetHp(n > a.GetHP() ? 0 : a.GetHP() - n);
  } else {
    return;
  }
  const auto eff = static_cast<std::uint8_t>(kind);
  // The player told is told on his own world thread; a pet hitter on
  // another thread is not read for its master.
  TBaseObject* hiter = body.m_LastHiter;
  // Stays null when the last hitter is gone or no player stands behind it; then the owner alone
  // sees the effect.
  TBaseObject* told = nullptr;
  // The stored hitter may no longer be a valid creature, so it is checked before anything is read
  // from it.
  if (hiter && ValidCret(hiter)) {
    if (hiter->IsPlayerCharacter())
      told = hiter;
    else if (TBaseObject* top = body.HereOrNull(hiter) ? hiter->GetTopMaster() : nullptr;
             top && ValidCret(top) && top->IsPlayerCharacter())
      told = top;
  }
  if (told)
    told->RunOnOwnerThread([eff, id = body.m_sUserID, n](TBaseObject* p) { p->SendAttackEff(eff, id, n); });
  // No detour through another thread is needed for the owner, since the command already runs on
  // his. The hitter's call above captures plain values and not the pet, because it may run when
  // the pet is no longer there.
  line.owner->SendAttackEff(eff, body.m_sUserID, n);
}

void ActionOfPetMon(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "PETMON");
  if (!line) return;
  // Text that is no number is handed to the pet as monster index -1.
  if (IScriptPet* pet = PetOrSay(npc, player, line, info, "PETMON"))
    pet->SetMon(static_cast<std::int32_t>(Str_ToInt64(info.sParam2, -1)));
}

void ActionOfGetPetAttList(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "GETPETATTLIST");
  if (!line || info.sParam1.empty()) return;
  // An empty position shows the no-pet message as the other commands do.
  IScriptPet* pet = PetOrSay(npc, player, line, info, "GETPETATTLIST");
  if (!pet) return;
  // Entries are strung together with a closing bar each: names A and B with values 5 and 7 give
  // "3#A#5|3#B#7|". An unknown list name leaves this empty, and the empty text is still written to
  // the variable.
  std::string out;
  if (const TAddAttsList* l = pet->ScriptAttList().Find(info.sParam2))
    for (const auto& [name, value] : l->ValueList) out += "3#" + name + "#" + value + "|";
  SetValueOfName(info.sParam3, out, line.owner->VarActor());
}

void ActionOfDelPetAttList(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "DELPETATTLIST");
  if (!line) return;
  IScriptPet* pet = PetOrSay(npc, player, line, info, "DELPETATTLIST", false);
  if (!pet) return;
  TScriptAttList& lists = pet->ScriptAttList();
  // Without a list name all lists go. Abilities are recalculated only if something was really
  // removed, so repeating the command costs nothing further.
  const bool removed = info.sParam2.empty() ? lists.Clear() : lists.Remove(info.sParam2);
  if (removed) pet->RecalcAbilitys(true);
}

void ActionOfDelPetSkill(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetLine line = PetLineOf(player, "DELPETSKILL");
  if (!line) return;
  // An empty position is passed over without a message.
  if (IScriptPet* pet = PetOrSay(npc, player, line, info, "DELPETSKILL", false))
    pet->DelCMAttack(static_cast<std::int32_t>(info.nParam2));
}

void ActionOfCreatePetByItem(TNormNpc&, IScriptPlayer*, const TQuestActionInfo&) {
  // The static flag lives for the whole process, so the line is logged once for all players and
  // not once per player.
  static std::atomic<bool> said{false};
  OnceNoEffect(said, "CREATEPETBYITEM");
}

void ActionOfPetEggLevel(TNormNpc&, IScriptPlayer*, const TQuestActionInfo&) {
  static std::atomic<bool> said{false};
  OnceNoEffect(said, "PETEGGLEVEL");
}

// Codes 913 and 914 deliberately lead to one handler, which tells them apart by nCMDCode; a
// changed number here has to be changed there as well.
void RegisterPlayerPetActions() {
  RegisterNpcAction(911, &ActionOfCreatePet);
  RegisterNpcAction(912, &ActionOfCreatePetByItem);
  RegisterNpcAction(913, &ActionOfDelPet);
  RegisterNpcAction(914, &ActionOfDelPet);
  RegisterNpcAction(908, &ActionOfRecallPet);
  RegisterNpcAction(909, &ActionOfUnRecallPet);
  RegisterNpcAction(910, &ActionOfReAlivePet);
  RegisterNpcAction(915, &ActionOfPetTakeOn);
  RegisterNpcAction(916, &ActionOfPetTakeOff);
  RegisterNpcAction(917, &ActionOfGetPetBodyItem);
  RegisterNpcAction(918, &ActionOfPetLevel);
  RegisterNpcAction(919, &ActionOfPetExp);
  RegisterNpcAction(933, &ActionOfPetHP);
  RegisterNpcAction(920, &ActionOfPetMon);
  RegisterNpcAction(924, &ActionOfPetState);
  RegisterNpcAction(923, &ActionOfGetPetAttList);
  RegisterNpcAction(922, &ActionOfDelPetAttList);
  RegisterNpcAction(932, &ActionOfDelPetSkill);
  RegisterNpcAction(927, &ActionOfPetEggLevel);
}

}  // namespace quarn
