// Pets and slaves: the current pet, a pet's look, attack effect, attribute
// lists, skills and name, pets hatched from bag items and pet eggs; the
// slaves' mode, moves to a cell, walking speed, HP and passing through
// creatures. Every command runs on the acting player's thread; the pet
// system answers through its door (PlayerOwners.h).
#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <string_view>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/startup/Placeholders.h"
#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/words/WordDict.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/hints/MsgHintMgr.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptAtts.h"
#include "player/items/PlayItemUtil.h"
#include "player/move/FenShen.h"
#include "script/actions/CompanionActions.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerOwners.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/TimesTask.h"

namespace quarn {

namespace petslaveactions {

// The item kind of a pet egg, the highest index CHANGEPETNAME accepts, the
// hint of a prohibited pet name, the slave modes and the timed task of
// passing through creatures.
constexpr std::uint16_t kPetEggStdMode = 201;
constexpr std::int64_t kPetRenameMaxPos = 6;
constexpr std::int32_t kPetNameHint = 93;
// The four modes are consecutive, and the commands below accept whatever lies from Follow to Rest;
// a new mode has to fit inside that range or move its end.
constexpr std::int64_t kSlaveModeFollow = 1, kSlaveModeAttack = 2, kSlaveModeFollowAttack = 3, kSlaveModeRest = 4;
constexpr const char* kThroughHumTask = "ThroughHum";
constexpr std::int64_t kThroughHumMaxStatus = 3;
// A THROUGHHUM duration is kept within what the task list counts (seconds).
constexpr std::int64_t kThroughHumMaxSeconds = std::numeric_limits<std::uint32_t>::max() / 1000;

// A line's player and its pet system, when pets are open and it has a
// manager.
struct TPetSlaveLine {
  TPlayObject* owner = nullptr;
  IScriptPets* pets = nullptr;
  // Callers test this before using either pointer; an empty line means the command ends without
  // effect.
  explicit operator bool() const { return owner && pets; }
};

// Common entry check of the pet commands. Closed pets, a missing or ghost player and a player
// without pets end the command silently; only a missing pet system is reported, under the
// command's word.
TPetSlaveLine PetSlaveLineOf(IScriptPlayer* player, const char* word) {
  const TGameConfig* c = g_DataConfig.Get();
  TPlayObject* p = ActPlayer(player);
  if (!c || !c->boPetsOpen || !p || !ValidCret(p) || p->m_boGhost) return {};
  IScriptPets* pets = ScriptPets();
  if (!pets) {
    NotPresent("pets", std::string(word) + " (the pet manager)");
    return {};
  }
  if (!pets->HasPets(*p)) return {};
  return {p, pets};
}

// The live pet the first parameter selects ("X": the current pet); a
// script error for an index below 0 or above nPetMaxCount, nothing for a
// free place.
IScriptPet* PetSlavePet(TNormNpc& npc, IScriptPlayer* player, const TPetSlaveLine& line,
                        const TQuestActionInfo& info, const char* word) {
  // Text that is neither "X" nor a number becomes -1 and so falls into the script error below.
  const std::int64_t pos =
      SameTextAscii(info.sParam1, "X") ? line.owner->m_nCurPetIdx : Str_ToInt64(info.sParam1, -1);
  const TGameConfig* c = g_DataConfig.Get();
  // The upper bound is included: with nPetMaxCount 5 the positions 0 to 5 pass, and with no
  // configuration only 0 does. Checking the 64-bit value first makes the later cast lossless.
  if (pos < 0 || pos > (c ? c->nPetMaxCount : 0)) {
    ScriptActionError(npc, player, "", info, word);
    return nullptr;
  }
  IScriptPet* pet = line.pets->GetPet(*line.owner, static_cast<std::int32_t>(pos));
  // An empty place and a pet whose body is no longer valid look the same to the caller: null,
  // without a script error.
  return pet && ValidCret(&pet->Body()) ? pet : nullptr;
}

bool LivePlayer(TPlayObject* p) { return p && ValidCret(p) && !p->m_boGhost; }

}  // namespace petslaveactions

using namespace petslaveactions;

// ---- pets -----------------------------------------------------------------------

void ActionOfSETCURPET(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  // Stored without a range check; PetSlavePet and ActionOfChangePetName check the index when "X"
  // selects it.
  if (TPlayObject* p = ActPlayer(player)) p->m_nCurPetIdx = static_cast<std::int32_t>(info.nParam1);
}

void ActionOfSETPETAPPR(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetSlaveLine line = PetSlaveLineOf(player, "SETPETAPPR");
  if (!line) return;
  IScriptPet* pet = PetSlavePet(npc, player, line, info, "SETPETAPPR");
  if (!pet) return;
  TBaseObject& body = pet->Body();
  const auto wanted = static_cast<std::int32_t>(info.nParam2);
  // An unchanged look is not announced again.
  if (body.m_wAppr == wanted) return;
  std::int32_t appr = wanted;
  // Zero or less asks for the look of the pet's definition. A pet showing 300 whose definition
  // says 120 goes back to 120. A negative answer means there is no look to return to, and the pet
  // stays as it is.
  if (wanted <= 0) {
    appr = pet->DefinitionAppr();
    if (appr < 0) return;
    // Already the definition's own look: nothing to announce.
    if (body.m_wAppr == appr) return;
  }
  // The body is changed before the message goes out, and the message carries the same value, so
  // the field and what is announced agree.
  body.m_wAppr = appr;
  line.owner->Msg().SendRefMsg(RM_FEATURECHANGED, 0, 0, appr, 0, EncodeString(body.m_sUserID));
}

void ActionOfSETPETATKEFFTYPE(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetSlaveLine line = PetSlaveLineOf(player, "SETPETATKEFFTYPE");
  if (!line) return;
  if (IScriptPet* pet = PetSlavePet(npc, player, line, info, "SETPETATKEFFTYPE"))
    pet->Body().m_nAttackEff = static_cast<std::int32_t>(info.nParam2);
}

// Changes amounts in one named attribute list of the pet. Parameter 2 names the list, parameter 3
// is the operator and parameter 4 holds items split by "|". With "+" and "0#12#50|0#13#5", a held
// amount of 30 under key 12 becomes 80, and key 13 gains 5.
void ActionOfADDPETATTLIST(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetSlaveLine line = PetSlaveLineOf(player, "ADDPETATTLIST");
  if (!line || info.sParam2.empty() || info.sParam4.empty()) return;
  IScriptPet* pet = PetSlavePet(npc, player, line, info, "ADDPETATTLIST");
  if (!pet) return;
  TScriptAttList& lists = pet->ScriptAttList();
  TAddAttsList* list = lists.Find(info.sParam2);
  // Parameter 5 matters only when the list is created here; a list that already exists keeps what
  // it was made with.
  if (!list) list = &lists.Add(info.sParam2, static_cast<std::int32_t>(info.nParam5));
  const char op = OpChar(info.sParam3);
  const std::string_view items = info.sParam4;
  // A missing "|" is mapped to the end of the text, so the last item needs no bar after it. For
  // "a|b" the start goes 0, 2, 4, and 4 is past the length of 3, which ends the loop.
  for (std::size_t at = 0; at <= items.size();) {
    const std::size_t bar = std::min(items.find('|', at), items.size());
    const std::string_view item = items.substr(at, bar - at);
    // Moved on before the checks below, because each continue would otherwise read the same item
    // forever.
    at = bar + 1;
    // Three fields: a leading one not read here, the key, the amount. An
    // item of two fields has no amount and changes nothing.
    const std::size_t h1 = item.find('#');
    if (h1 == std::string_view::npos) continue;
    const std::size_t h2 = item.find('#', h1 + 1);
    if (h2 == std::string_view::npos) continue;
    const std::string key(item.substr(h1 + 1, h2 - h1 - 1));
    const std::string_view tail = item.substr(h2 + 1);
    // Anything after a third "#" is ignored: "0#12#50#9" gives 50. Text that is no number gives 0
    // and is skipped by the next test.
    const std::int64_t amount = Str_ToInt64(tail.substr(0, tail.find('#')), 0);
    if (key.empty() || amount == 0) continue;
    const std::string* held = list->Find(key);
    // A key not held yet counts as 0, so "+" with 50 creates it at 50.
    const std::int64_t cur = held ? Str_ToInt64(*held, 0) : 0;
    std::int64_t value = cur;
    // Saturating: a value never wraps.
    if (op == '+') {
      // The builtin reports overflow instead of wrapping, and the sign of the amount tells which
      // end was passed. For "-" the sides are swapped, since taking away a negative amount raises
      // the value.
      if (__builtin_add_overflow(cur, amount, &value)) value = amount > 0 ? INT64_MAX : INT64_MIN;
    } else if (op == '-') {
      if (__builtin_sub_overflow(cur, amount, &value)) value = amount < 0 ? INT64_MAX : INT64_MIN;
    } else if (op == '=') {
      value = amount;
    }
    // Amounts are kept as text and do not go below zero: 30 minus 50 is stored as "0".
    list->Set(key, std::to_string(std::max<std::int64_t>(value, 0)));
  }
  // Runs once after the whole list, so the pet's abilities are not worked out again for each item.
  pet->RecalcAbilitys(true);
}

void ActionOfADDPETSKILL(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetSlaveLine line = PetSlaveLineOf(player, "ADDPETSKILL");
  if (!line) return;
  if (IScriptPet* pet = PetSlavePet(npc, player, line, info, "ADDPETSKILL"))
    pet->AddCMAttack(static_cast<std::int32_t>(info.nParam2));
}

// Works on an item of the player found by its make index, not on a pet, so it skips
// PetSlaveLineOf: neither the pets setting nor owning a pet is asked for.
void ActionOfSETPETEGGLEVEL(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  IScriptPets* pets = ScriptPets();
  if (!p || !pets || info.sParam1.empty()) return;
  std::int32_t pos = 0;
  TUserItem* item = p->GetItemByMakeIndex(info.sParam1, pos);
  if (!item) return;
  const TItem* std = StdItemOf(item->GetwIndex());
  // Checked before UpdatePetEggAttr, so that an item of another kind is never given egg
  // attributes.
  if (!std || std->StdMode != kPetEggStdMode) return;
  // The client gets the item again only when the pet system reports that it changed.
  if (pets->UpdatePetEggAttr(*item, static_cast<std::int32_t>(info.nParam2), static_cast<std::int32_t>(info.nParam3),
                             info.nParam4))
    p->SendUpdateItem(*item, 0);
}

void ActionOfSETPETMODE(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetSlaveLine line = PetSlaveLineOf(player, "SETPETMODE");
  if (!line || info.nParam1 < kSlaveModeFollow || info.nParam1 > kSlaveModeRest) return;
  // The same field that ActionOfSetSlaveState writes: pets and slaves share one mode, and the
  // later command wins. No hint or client message is sent from here.
  line.owner->m_btSlaveRelax = static_cast<std::uint8_t>(info.nParam1);
}

void ActionOfNEWPETFROMITEM(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !p->CheckPlayer() || info.sParam1.empty()) return;
  IScriptPets* pets = ScriptPets();
  if (!pets) {
    NotPresent("pets", "NEWPETFROMITEM (the pet manager)");
    return;
  }
  if (!pets->HasPets(*p)) return;
  TUserItem* item = p->Bagt().GetItems(info.sParam1);
  if (!item) return;
  // The pet is made first and the item removed only on success, so a refused hatching costs the
  // player nothing. The item pointer must not be used after the removal below.
  if (!pets->CreatePetByItem(*p, *item)) return;
  // The hatched egg leaves the client's bag window too, and its weight.
  p->Bagt().DelItem1(info.sParam1, 1, true, std::string(), 0, false, 0, "11唯一ID删除");
  // Comes after the removal, so that the weight is worked out without the egg.
  p->WeightChanged();
}

// Renames a pet after three checks in turn: the position, the word list, then length and
// characters. A prohibited word brings a hint, while a bad length or character calls the script
// label "@PetNameFilter".
void ActionOfChangePetName(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  const TPetSlaveLine line = PetSlaveLineOf(player, "CHANGEPETNAME");
  if (!line) return;
  const std::int64_t pos =
      SameTextAscii(info.sParam1, "X") ? line.owner->m_nCurPetIdx : Str_ToInt64(info.sParam1, -1);
  // Unlike PetSlavePet, this has a fixed upper bound and refuses a bad position without a script
  // error.
  if (pos < 0 || pos > kPetRenameMaxPos) return;
  IScriptPet* pet = line.pets->GetPet(*line.owner, static_cast<std::int32_t>(pos));
  if (!pet || !ValidCret(&pet->Body())) return;
  const std::string& name = info.sParam2;
  // FindWord gives back the word it found, so a result that is not empty means the name is
  // prohibited. With no word list this check is passed over. The local pointer keeps the list
  // alive during the search.
  if (auto words = GetWordList(); words && !words->FindWord(name).empty()) {
    const TMsgHintMgr* hints = MsgHint();
    line.owner->SysMsgHint(kPetNameHint, hints ? hints->GetMsgHint(kPetNameHint) : std::string());
    return;
  }
  // The limit is counted in GBK bytes, so the name is converted before it is measured: 25 Chinese
  // characters of two bytes each just fill the 50, though they take 75 bytes in UTF-8.
  const std::string gbk = Utf8ToGbk(name);
  // The pet record holds 50 GBK bytes: a longer name is refused like a
  // name of bad characters.
  if (gbk.size() <= kPetNameMaxGbk && CheckChrName(gbk)) {
    TBaseObject& body = pet->Body();
    // The body keeps the name as the script gave it; the GBK form serves only for the checks. Both
    // fields are set before RefShowName, so one refresh covers the name and the hidden master.
    body.m_sShowName = name;
    body.m_BoHideMaster = info.nParam3 > 0;
    body.RefShowName();
    return;
  }
  line.owner->FuncNpcCall("@PetNameFilter");
}

// ---- slaves ---------------------------------------------------------------------

void ActionOfSetSlaveState(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // A player without slaves may still change the mode while LiveFenShens counts at least one.
  if (!LivePlayer(p) || (p->m_SlaveList.empty() && LiveFenShens(*p) == 0)) return;
  // The present mode has to be saved before the new one overwrites it.
  p->m_btOldSlaveRelax = p->m_btSlaveRelax;
  const std::int64_t mode = info.nParam1;
  if (mode < kSlaveModeFollow || mode > kSlaveModeRest) return;
  p->m_btSlaveRelax = static_cast<std::uint8_t>(mode);
  // True only for mode 3 and cleared by the other three, so it follows each mode change made here.
  p->m_boBBAttackMasterHit = mode == kSlaveModeFollowAttack;
  // The range check above leaves four modes, so the last text can only stand for follow and
  // attack.
  const char* text = mode == kSlaveModeRest     ? "下属：原地休息"
                     : mode == kSlaveModeAttack ? "下属：主动攻击"
                     : mode == kSlaveModeFollow ? "下属：移动跟随"
                                                : "下属：跟随攻击";
  p->SysMsg(std::string(text), c_Green, t_Hint);
  p->SendDefMessage(SM_CHANGESLAVEMODE, mode, 0, 0, 0, {});
}

// Parameter 1 chooses the slaves: 0 means the whole list, and a number from 1 up means that place,
// so 2 selects index 1. A number above the list's size does nothing.
void ActionOfMoveSlave(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || p->m_SlaveList.empty()) return;
  const std::int64_t which = info.nParam1;
  const auto count = static_cast<std::int64_t>(p->m_SlaveList.size());
  if (which < 0 || which > count) return;
  // The target cell lies on the player's own map; the script gives only the two coordinates.
  const std::string& map = p->m_sMapName;
  for (std::int64_t i = 0; i < count; ++i) {
    if (which != 0 && i != which - 1) continue;
    TBaseObject* s = p->m_SlaveList[static_cast<std::size_t>(i)];
    // Unfit slaves are passed over one by one, so with 0 the others still move. A slave with a car
    // type other than 0 is not moved by this command.
    if (!s || !ValidCret(s) || s->m_boDeath || s->m_boGhost || s->m_btCarType != 0) continue;
    s->Msg().SendMsg(s, RM_CDM_MAPMOVE, 0, info.nParam2, info.nParam3, 0, map);
  }
}

void ActionOfnCHANGEBBWALKSPEED(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !p->CheckPlayer()) return;
  // Walks from the end of the list and stops at the first match, so of two slaves with the same
  // name the one added last at the back is changed. The name must match exactly.
  for (auto it = p->m_SlaveList.rbegin(); it != p->m_SlaveList.rend(); ++it) {
    TBaseObject* s = *it;
    if (!s || !ValidCret(s) || s->m_boGhost || s->m_sCharName != info.sParam1) continue;
    s->m_nWalkSpeed = static_cast<std::int32_t>(info.nParam2);
    // Sent after the speed is stored, with the slave's present direction and cell, so it does not
    // ask for a new position.
    s->Msg().SendRefMsg(RM_TURN, s->m_btDirection, s->m_nCurrX, s->m_nCurrY, 0, "");
    return;
  }
}

// Changes the HP of each slave that matches, where the walking speed command stops at the first.
// Parameter 4 chooses the match: 0 compares display names, 1 full names, and another value takes
// the slaves whatever their name.
void ActionOfMEBabyHP(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !p->CheckPlayer()) return;
  const char op = OpChar(info.sParam2);
  const std::int64_t n = info.nParam3;
  // The display form of the wanted name is the same for the whole loop, so it is worked out once.
  const std::string wantShown = FilterShowName(info.sParam1);
  for (auto it = p->m_SlaveList.rbegin(); it != p->m_SlaveList.rend(); ++it) {
    TBaseObject* s = *it;
    if (!s || !ValidCret(s) || s->m_boGhost) continue;
    bool match = true;
    if (info.nParam4 == 0) match = SameTextAscii(FilterShowName(s->m_sCharName), wantShown);
    else if (info.nParam4 == 1) match = SameTextAscii(s->m_sCharName, info.sParam1);
    if (!match) continue;
    MyAbil& a = s->Abil();
    const std::int64_t hp = a.GetHP(), maxHp = a.GetMaxHP();
    // Comparing with the room left avoids an overflowing sum and caps the result: at 80 of 100 HP,
    // adding 30 gives 100 and adding 10 gives 90. Subtraction works the same way towards 0, so
    // taking 100 from 80 gives 0.
    if (op == '+') a.SetHp(n >= maxHp - hp ? maxHp : hp + n);
    else if (op == '-') a.SetHp(n >= hp ? 0 : hp - n);
    else if (op == '=') a.SetHp(n);
    s->HealthSpellChanged(0, 0, 0);
  }
}

void ActionOfThroughHum(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < 0 || info.nParam1 > kThroughHumMaxStatus) return;
  const auto status = static_cast<std::uint8_t>(info.nParam1);
  // Clamped in seconds before the multiplication. A duration of 0 becomes 1 second, or 1000 ms,
  // and the longest, 4294967 seconds, gives 4294967000 ms, which still fits 32 bits.
  const auto ms = static_cast<std::uint32_t>(std::clamp<std::int64_t>(info.nParam2, 1, kThroughHumMaxSeconds) * 1000);
  // The status and its timed task are set together, so a status is not given without a duration.
  auto give = [&](TBaseObject& c) {
    c.m_btThroughHumStatus = status;
    c.TimesTask().AddTask(kThroughHumTask, ms, 0, "", true, false);
  };
  // With 1 the status goes to the living slaves and not to the player; with another value only the
  // player gets it.
  if (info.nParam3 == 1) {
    for (TBaseObject* s : p->m_SlaveList)
      if (s && ValidCret(s) && !s->m_boGhost && !s->m_boDeath) give(*s);
    return;
  }
  give(*p);
}

// ---- the table ------------------------------------------------------------------

void RegisterCompanionActions() {
  RegisterNpcAction(926, &ActionOfSETCURPET);
  RegisterNpcAction(934, &ActionOfSETPETAPPR);
  RegisterNpcAction(929, &ActionOfSETPETATKEFFTYPE);
  RegisterNpcAction(921, &ActionOfADDPETATTLIST);
  RegisterNpcAction(931, &ActionOfADDPETSKILL);
  RegisterNpcAction(928, &ActionOfSETPETEGGLEVEL);
  RegisterNpcAction(925, &ActionOfSETPETMODE);
  RegisterNpcAction(930, &ActionOfNEWPETFROMITEM);
  RegisterNpcAction(970, &ActionOfChangePetName);
  RegisterNpcAction(898, &ActionOfSetSlaveState);
  RegisterNpcAction(990, &ActionOfMoveSlave);
  RegisterNpcAction(780, &ActionOfnCHANGEBBWALKSPEED);
  RegisterNpcAction(605, &ActionOfMEBabyHP);
  RegisterNpcAction(509, &ActionOfThroughHum);
  RegisterNpcAction(713, &ActionOfMakeHero);
  RegisterNpcAction(720, &ActionOfCreateMyHero);
  RegisterNpcAction(721, &ActionOfCheckHeroName);
  RegisterNpcAction(714, &ActionOfDelHero);
  RegisterNpcAction(715, &ActionOfReCallHero);
  RegisterNpcAction(716, &ActionOfClientReCallHero);
  RegisterNpcAction(717, &ActionOfChangeHeroRelax);
  // Numbers 717 and 719 share one handler, so a change to it affects both commands.
  RegisterNpcAction(719, &ActionOfChangeHeroRelax);
  RegisterNpcAction(718, &ActionOfHeroFolLow);
  RegisterNpcAction(722, &ActionOfSetHeroLuck);
  RegisterNpcAction(725, &ActionOfChangeHeroName);
}

}  // namespace quarn
