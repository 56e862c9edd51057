// A player's pets from Lua: making one, calling it out, withdrawing it,
// bringing it over, reviving and releasing it, its level, kind, equipment,
// shown name and state, and the behaviour mode of the player's pets. The
// pet manager and the pet do the work; these functions pick the player and
// the slot. Every player is resolved with the thread protection: a player
// of another world thread is refused there (logged), never touched.
#include <charconv>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/words/WordDict.h"
#include "lua/actors/PetFunctions.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "script/actions/PlayerActions.h"
#include "script/npc/MyLua.h"
#include "world/abil/MyAbil.h"

namespace quarn::luahost {

namespace {

// The recall message's Recog toward the player's home server: call out,
// withdraw.
constexpr std::int64_t kPetsCrossCall = 0, kPetsCrossWithdraw = 1;
// The message hint of a pet name holding a prohibited word.
constexpr std::int32_t kPetsNameWordHint = 93;
// The behaviour modes a script may set (follow to rest).
constexpr std::int64_t kPetsModeFirst = 1, kPetsModeLast = 4;
// The piece of a take-off list that takes everything off.
constexpr const char* kPetsTakeOffAll = "-1";

const char* const kPetsNone = "0";

TLuaValue PetsNoneValue() { return TLuaValue::Text(kPetsNone); }

// Runs body; an exception writes the line given (these functions' lines
// carry no label) and the call returns nothing.
template <class F>
int PetsGuarded(const std::string& sLine, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    OutErrorLog(sLine, e);
  } catch (...) {
    OutErrorLog(sLine);
  }
  return 0;
}

// The pet as a result, or "0".
int PetsResult(lua_State* L, const TPetObject* pet) {
  return LuaResult(L, {pet ? TLuaValue::Creature(pet) : PetsNoneValue()});
}

// Tells the player's home server to call out (Recog 0) or withdraw (1) the
// pet of the slot text as the script gave it.
void PetsCrossRecall(TPlayObject& owner, std::int64_t nRecog, lua_State* L) {
  owner.SendDefMessage(MG_KUAFU_ACTRECALLPET, nRecog, 0, 0, 0, LuaArgText(L, 2));
}

// getpet: the pet of a slot, "0" for none (no text).
int PetsGetPet(TMyLua& lua, lua_State* L) {
  if (!PetsOpen()) return LuaResult(L, {PetsNoneValue()});
  const TPetCall c = ResolvePetCall(lua, L, "GetPet", TPetSlotRead::Exact, TPetSlotRange::Owned);
  if (!c.Valid() || !c.inRange) return LuaResult(L, {PetsNoneValue()});
  return PetsResult(L, PetAtSlot(c));
}

// Revives a dead pet; the revival text and the pet follow only when the pet
// came back (the pet itself refuses one that is not both dead and flagged
// so, and such a pet stays as it was).
int PetsReAlive(TMyLua& lua, lua_State* L) {
  if (!PetsOpen()) return LuaResult(L, {PetsNoneValue()});
  const TPetCall c = ResolvePetCall(lua, L, "ReAlivePet", TPetSlotRead::Upper, TPetSlotRange::Carried);
  if (!c.Valid()) return LuaResult(L, {PetsNoneValue()});
  if (PetsOnCrossNode()) {
    PetsCrossRecall(*c.owner, kPetsCrossCall, L);
    return LuaResult(L, {PetsNoneValue()});
  }
  if (!c.inRange) return LuaResult(L, {PetsNoneValue()});
  TPetObject* pet = PetAtSlot(c);
  if (!pet) {
    SayNoPet(*c.owner, c.slot);
    return 0;
  }
  const TGameConfig& cfg = PetCfg();
  if (pet->m_nState != TPetObject::kDead && !pet->m_boDeath) {
    c.owner->SysMsg(PetText(cfg.g_sPet_PetIsAlive, pet->m_sCharName, c.slot), c_Red, t_Hint);
    return 0;
  }
  std::int64_t hp = LuaArgInt(L, 3);
  if (LuaArgInt(L, 4) == 1)
    hp = static_cast<std::int64_t>(static_cast<double>(pet->Abil().GetMaxHP()) / 100.0 * static_cast<double>(hp));
  const bool wasDead = pet->m_nState == TPetObject::kDead;
  pet->ReAlive(c.owner, hp);
  if (!wasDead || pet->m_nState == TPetObject::kDead) return 0;  // refused (logged by the pet)
  c.owner->SysMsg(PetText(cfg.g_sPet_PetReAlive, pet->m_sCharName, c.slot), c_Red, t_Hint);
  return PetsResult(L, pet);
}

// petlevel: the level (kind 0) or the rebirth level by "+", "-" or "=".
int PetsLevel(TMyLua& lua, lua_State* L) {
  if (!PetsOpen()) return LuaResult(L, {PetsNoneValue()});
  const TPetCall c = ResolvePetCall(lua, L, "Petlevel", TPetSlotRead::Upper, TPetSlotRange::Carried);
  if (!c.Valid()) return LuaResult(L, {PetsNoneValue()});
  const std::string op = LuaArgText(L, 3);
  const std::int64_t amount = LuaArgInt(L, 4);
  if (op.empty() || amount < 0 || !c.inRange) return LuaResult(L, {PetsNoneValue()});
  TPetObject* pet = PetAtSlot(c);
  if (!pet) {
    SayNoPet(*c.owner, c.slot);
    return 0;
  }
  const bool level = LuaArgInt(L, 5) == 0;
  MyAbil& a = pet->Abil();
  const std::int64_t cur = level ? a.m_Abil.Level : pet->m_nReLevel;
  std::int64_t next = cur;
  switch (op[0]) {
    case '+': next = cur + amount; break;
    case '-': next = cur > amount ? cur - amount : 0; break;
    case '=': next = amount; break;
    default: return 0;
  }
  if (level)
    a.SetLevel(static_cast<std::uint16_t>(next & 0xFFFF));
  else
    pet->m_nReLevel = static_cast<std::int32_t>(next);
  pet->RecalcAbilitys(true);
  return LuaResult(L, {TLuaValue::Bool(true)});
}

// petstate: the pet's state, -1 for none.
int PetsState(TMyLua& lua, lua_State* L) {
  if (!PetsOpen()) return LuaResult(L, {TLuaValue::Int(-1)});
  const TPetCall c = ResolvePetCall(lua, L, "PetState", TPetSlotRead::Upper, TPetSlotRange::Carried);
  if (!c.Valid() || !c.inRange) return LuaResult(L, {TLuaValue::Int(-1)});
  const TPetObject* pet = PetAtSlot(c);
  if (!pet) {
    SayNoPet(*c.owner, c.slot);
    return LuaResult(L, {TLuaValue::Int(-1)});
  }
  return LuaResult(L, {TLuaValue::Int(pet->m_nState)});
}

// The pet of a call that has one; otherwise the no-pet text when the slot
// was in range, and nullptr.
TPetObject* PetsCalledPet(const TPetCall& c) {
  if (!c.Valid() || !c.inRange) return nullptr;
  TPetObject* pet = PetAtSlot(c);
  if (!pet) SayNoPet(*c.owner, c.slot);
  return pet;
}

}  // namespace

// ---- shared ----

bool PetsOpen() { return PetCfg().boPetsOpen; }

bool PetsOnCrossNode() { return PetCfg().nKuafuServer == 1; }

std::int32_t PetSlotOf(const std::string& sText, std::int32_t nCurPetIdx, TPetSlotRead read) {
  std::string s = sText;
  if (read == TPetSlotRead::Upper)
    for (char& ch : s)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (s == "X") return nCurPetIdx;
  std::int32_t v = -1;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : -1;
}

bool PetSlotPermitted(std::int32_t nSlot, TPetSlotRange range) {
  const std::int32_t last = range == TPetSlotRange::Owned ? PetCfg().nPetMaxCount : kPetSlotCarriedLast;
  return nSlot >= 0 && nSlot <= last;
}

TPetCall ResolvePetCall(TMyLua& lua, lua_State* L, const char* sFunc, TPetSlotRead read, TPetSlotRange range) {
  TPetCall c;
  c.owner = GetPlayObj(lua, L, sFunc);
  if (!c.owner) return c;
  c.pets = PetManagerOf(*c.owner);
  if (!c.pets) return c;
  c.slot = PetSlotOf(LuaArgText(L, 2), c.owner->m_nCurPetIdx, read);
  c.inRange = PetSlotPermitted(c.slot, range);
  return c;
}

TPetObject* PetAtSlot(const TPetCall& call) { return call.pets ? call.pets->GetPet(call.slot) : nullptr; }

void SayNoPet(TPlayObject& owner, std::int32_t nSlot) {
  owner.SysMsg(PetText(PetCfg().g_sPet_NoPet, "", nSlot), c_Red, t_Hint);
}

// ---- the functions ----

int CreatePet(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.CreatePet", [&] {
    if (!PetsOpen()) return 0;
    TPlayObject* p = GetPlayObj(lua, L, "CreatePet");
    TPetManager* pets = p ? PetManagerOf(*p) : nullptr;
    if (!pets) return 0;
    TEngineRegistries* reg = MonsterRegistries();
    const std::shared_ptr<const TMonsterTable> table = reg ? reg->MonsterList() : nullptr;
    const TMonInfo* def = table ? table->Find(LuaArgText(L, 2)) : nullptr;
    if (!def) return 0;
    const std::int64_t level = LuaArgInt(L, 3);
    pets->CreatePet(def, level < 0 ? 1 : static_cast<std::int32_t>(level), std::string(), 0, 0);
    return 0;
  });
}

int GetPet(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.GetPet", [&] { return PetsGetPet(lua, L); });
}

int GetPetCount(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.GetPetCount", [&] {
    if (!PetsOpen()) return 0;
    TPlayObject* p = GetPlayObj(lua, L, "GetPetCount");
    if (!p) return 0;
    TPetManager* pets = PetManagerOf(*p);
    return LuaResult(L, {TLuaValue::Int(pets ? pets->GetPetCount() : 0)});
  });
}

int GetPetBodyItem(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.GetPetBodyItem", [&] {
    if (!PetsOpen()) return 0;
    const TPetObject* pet =
        PetsCalledPet(ResolvePetCall(lua, L, "GetPetBodyItem", TPetSlotRead::Upper, TPetSlotRange::Carried));
    return pet ? LuaResult(L, {TLuaValue::Text(pet->GetEquipNameList())}) : 0;
  });
}

int CallPet(TMyLua& lua, lua_State* L) {
  if (!PetsOpen()) return LuaResult(L, {PetsNoneValue()});
  const TPetCall c = ResolvePetCall(lua, L, "CallPet", TPetSlotRead::Upper, TPetSlotRange::Carried);
  if (!c.Valid()) return LuaResult(L, {PetsNoneValue()});
  if (PetsOnCrossNode()) {
    PetsCrossRecall(*c.owner, kPetsCrossCall, L);
    return LuaResult(L, {PetsNoneValue()});
  }
  if (!c.inRange) return LuaResult(L, {PetsNoneValue()});
  c.pets->CallPet(c.slot);
  return 0;
}

int ReCallPet(TMyLua& lua, lua_State* L) {
  if (!PetsOpen()) return LuaResult(L, {PetsNoneValue()});
  const TPetCall c = ResolvePetCall(lua, L, "ReCallPet", TPetSlotRead::Upper, TPetSlotRange::Carried);
  if (!c.Valid()) return LuaResult(L, {PetsNoneValue()});
  if (PetsOnCrossNode()) {
    PetsCrossRecall(*c.owner, kPetsCrossCall, L);
    return LuaResult(L, {PetsNoneValue()});
  }
  if (!c.inRange) return LuaResult(L, {PetsNoneValue()});
  c.pets->ReCallPet(c.slot);
  return PetsResult(L, PetAtSlot(c));
}

int UnRecallPet(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.UnRecallPet", [&] {
    if (!PetsOpen()) return LuaResult(L, {PetsNoneValue()});
    const TPetCall c = ResolvePetCall(lua, L, "UnRecallPet", TPetSlotRead::Upper, TPetSlotRange::Carried);
    if (!c.Valid()) return LuaResult(L, {PetsNoneValue()});
    // A cross node tells the home server and withdraws its own copy too.
    if (PetsOnCrossNode()) PetsCrossRecall(*c.owner, kPetsCrossWithdraw, L);
    if (!c.inRange) return LuaResult(L, {PetsNoneValue()});
    c.pets->uReCallPet(c.slot);
    return PetsResult(L, PetAtSlot(c));
  });
}

int DelPet(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.DelPet", [&] {
    if (!PetsOpen()) return 0;
    const TPetCall c = ResolvePetCall(lua, L, "DelPet", TPetSlotRead::Upper, TPetSlotRange::Owned);
    if (PetsCalledPet(c)) c.pets->DeletePet(c.slot, false);
    return 0;
  });
}

int RetractPetToItem(TMyLua& lua, lua_State* L) {
  if (!PetsOpen()) return 0;
  const TPetCall c = ResolvePetCall(lua, L, "RetractPetToItem", TPetSlotRead::Upper, TPetSlotRange::Carried);
  if (PetsCalledPet(c)) c.pets->DeletePet(c.slot, true);
  return 0;
}

int ReAlivePet(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.ReAlivePet", [&] { return PetsReAlive(lua, L); });
}

int PetLevel(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.Petlevel; " + lua.GetCurLabel(), [&] { return PetsLevel(lua, L); });
}

int PetMon(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.PetMon", [&] {
    if (!PetsOpen()) return 0;
    TPetObject* pet = PetsCalledPet(ResolvePetCall(lua, L, "PetMon", TPetSlotRead::Upper, TPetSlotRange::Carried));
    if (pet) pet->SetMon(static_cast<std::int32_t>(LuaArgInt(L, 3)));
    return 0;
  });
}

int PetState(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.PetState", [&] { return PetsState(lua, L); });
}

int SetPetMode(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetPetMode");
  if (!p || !PetManagerOf(*p)) return 0;
  const std::int64_t mode = LuaArgInt(L, 2);
  if (mode >= kPetsModeFirst && mode <= kPetsModeLast) p->m_btSlaveRelax = static_cast<std::uint8_t>(mode);
  return 0;
}

int PetTakeOn(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.PetTakeOn", [&] {
    if (!PetsOpen()) return 0;
    TPetObject* pet =
        PetsCalledPet(ResolvePetCall(lua, L, "PetTackOn", TPetSlotRead::Upper, TPetSlotRange::Carried));
    if (pet) pet->TakeOnItems(LuaArgText(L, 3));
    return 0;
  });
}

int PetTakeOff(TMyLua& lua, lua_State* L) {
  return PetsGuarded("lua.PetTakeOff", [&] {
    if (!PetsOpen()) return 0;
    TPetObject* pet =
        PetsCalledPet(ResolvePetCall(lua, L, "PetTackOff", TPetSlotRead::Upper, TPetSlotRange::Carried));
    const std::string names = LuaArgText(L, 3);
    if (!pet || names.empty()) return 0;
    std::size_t from = 0;
    while (from <= names.size()) {
      const std::size_t hash = names.find('#', from);
      const std::string piece = names.substr(from, hash == std::string::npos ? std::string::npos : hash - from);
      if (piece == kPetsTakeOffAll) {
        pet->TaskOffAll();
        break;  // everything is off: the rest of the list is not read
      }
      pet->TaskOffItem(piece);
      if (hash == std::string::npos) break;
      from = hash + 1;
    }
    return 0;
  });
}

int ChangePetName(TMyLua& lua, lua_State* L) {
  const TPetCall c = ResolvePetCall(lua, L, "ChangePetName", TPetSlotRead::Upper, TPetSlotRange::Carried);
  if (!c.Valid() || !c.inRange) return 0;
  TPetObject* pet = PetAtSlot(c);
  if (!pet) return LuaResult(L, {TLuaValue::Bool(false)});
  const std::string name = LuaArgText(L, 3);
  if (const auto words = GetWordList(); words && !words->FindWord(name).empty()) {
    c.owner->SysMsgHint(kPetsNameWordHint);
    return LuaResult(L, {TLuaValue::Bool(false)});
  }
  if (!CheckChrName(Utf8ToGbk(name))) {
    c.owner->FuncNpcCall("@PetNameFilter");
    return LuaResult(L, {TLuaValue::Bool(false)});
  }
  pet->m_sShowName = name;
  pet->m_BoHideMaster = LuaArgInt(L, 4) > 0;
  pet->RefShowName();
  return LuaResult(L, {TLuaValue::Bool(true)});
}

}  // namespace quarn::luahost
