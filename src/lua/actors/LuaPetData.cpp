// A pet's own data from Lua: its named text variables (saved with the pet),
// its attack skills from the monster-attack table, and its script attribute
// lists (abilities added while the pet object lives). Variables and skills
// fail silently; the list functions answer -1 and tell a player without a
// pet at the slot.
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"
#include "lua/actors/PetFunctions.h"
#include "player/PlayObject.h"
#include "player/PlayScriptAtts.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace {

// The leading piece of every rendered attribute line (the list form that
// scripts read and write back).
constexpr const char* kPetDataLineHead = "3";
constexpr std::int32_t kPetDataFailed = -1;
constexpr std::int64_t kPetDataMost = std::numeric_limits<std::int64_t>::max();

// A key that is empty once its blanks are set aside.
bool PetDataBlankKey(const std::string& sKey) { return sKey.find_first_not_of(' ') == std::string::npos; }

// The pet of a call whose player, slot and pet are all there, else nullptr
// (silently).
TPetObject* PetDataQuietPet(TMyLua& lua, lua_State* L, const char* sFunc) {
  if (!PetsOpen()) return nullptr;
  const TPetCall c = ResolvePetCall(lua, L, sFunc, TPetSlotRead::Upper, TPetSlotRange::Carried);
  return c.Valid() && c.inRange ? PetAtSlot(c) : nullptr;
}

// The pet of a list call, or nullptr with the no-pet text where the slot
// was in range.
TPetObject* PetDataListPet(TMyLua& lua, lua_State* L, const char* sFunc, TPetSlotRange range) {
  if (!PetsOpen()) return nullptr;
  const TPetCall c = ResolvePetCall(lua, L, sFunc, TPetSlotRead::Upper, range);
  if (!c.Valid() || !c.inRange) return nullptr;
  TPetObject* pet = PetAtSlot(c);
  if (!pet) SayNoPet(*c.owner, c.slot);
  return pet;
}

// A sum of two values that stops at the ends of the 64-bit range (a
// script's large amount never wraps a value round to the other sign).
std::int64_t PetDataSum(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? kPetDataMost : std::numeric_limits<std::int64_t>::min();
}
std::int64_t PetDataDiff(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? kPetDataMost : std::numeric_limits<std::int64_t>::min();
}

int PetDataFail(lua_State* L) { return LuaResult(L, {TLuaValue::Int(kPetDataFailed)}); }

// One "lead#id#amount" item of a values text: its id and amount (0 when
// the amount is no number).
struct TPetDataItem {
  std::string id;
  std::int64_t amount = 0;
};
TPetDataItem PetDataItemOf(const std::string& piece) {
  TPetDataItem it;
  const std::size_t h1 = piece.find('#');
  if (h1 == std::string::npos) return it;
  const std::size_t h2 = piece.find('#', h1 + 1);
  it.id = piece.substr(h1 + 1, h2 == std::string::npos ? std::string::npos : h2 - h1 - 1);
  if (h2 != std::string::npos) it.amount = Str_ToInt64(piece.substr(h2 + 1), 0);
  return it;
}

}  // namespace

int GetPetVar(TMyLua& lua, lua_State* L) {
  try {
    TPetObject* pet = PetDataQuietPet(lua, L, "GetPetVar");
    const std::string key = LuaArgText(L, 3);
    if (!pet || PetDataBlankKey(key)) return 0;
    const auto it = pet->m_VarList.find(key);
    return LuaResult(L, {TLuaValue::Text(it == pet->m_VarList.end() ? std::string() : it->second)});
  } catch (const std::exception& e) {
    OutErrorLog("lua.GetPetVar", e);
  } catch (...) {
    OutErrorLog("lua.GetPetVar");
  }
  return 0;
}

int SetPetVar(TMyLua& lua, lua_State* L) {
  TPetObject* pet = PetDataQuietPet(lua, L, "SetPetVar");
  const std::string key = LuaArgText(L, 3);
  if (!pet || PetDataBlankKey(key)) return 0;
  // Kept as given (blanks and case count); saved with the pet's next save.
  pet->m_VarList[key] = LuaArgText(L, 4);
  return 0;
}

int DelPetVar(TMyLua& lua, lua_State* L) {
  TPetObject* pet = PetDataQuietPet(lua, L, "DelPetVar");
  if (pet) pet->m_VarList.erase(LuaArgText(L, 3));
  return 0;
}

int AddPetSkill(TMyLua& lua, lua_State* L) {
  if (TPetObject* pet = PetDataQuietPet(lua, L, "AddPetSkill"))
    pet->AddCMAttack(static_cast<std::int32_t>(LuaArgInt(L, 3)));
  return 0;
}

int DelPetSkill(TMyLua& lua, lua_State* L) {
  if (TPetObject* pet = PetDataQuietPet(lua, L, "DelPetSkill"))
    pet->DelCMAttack(static_cast<std::int32_t>(LuaArgInt(L, 3)));
  return 0;
}

int ClearPetSkill(TMyLua& lua, lua_State* L) {
  if (TPetObject* pet = PetDataQuietPet(lua, L, "ClearPetSkill")) pet->ClrCMAttack();
  return 0;
}

int GetPetAttList(TMyLua& lua, lua_State* L) {
  TPetObject* pet = PetDataListPet(lua, L, "GetPetAttList", TPetSlotRange::Owned);
  if (!pet) return PetDataFail(L);
  std::string out;
  if (const TAddAttsList* list = pet->m_ScriptAttList.Find(LuaArgText(L, 3)))
    for (const auto& [id, value] : list->ValueList) out += std::string(kPetDataLineHead) + "#" + id + "#" + value + "|";
  return LuaResult(L, {TLuaValue::Text(out)});
}

int AddPetAttList(TMyLua& lua, lua_State* L) {
  TPetObject* pet = PetDataListPet(lua, L, "AddPetAttList", TPetSlotRange::Owned);
  if (!pet) return PetDataFail(L);
  const std::string name = LuaArgText(L, 3);
  TAddAttsList* list = pet->m_ScriptAttList.Find(name);
  if (!list) list = &pet->m_ScriptAttList.Add(name, static_cast<std::int32_t>(LuaArgInt(L, 6)));
  // An empty operator changes no value (the lines are still written).
  const std::string sOp = LuaArgText(L, 4);
  const char op = sOp.empty() ? '\0' : sOp[0];
  const std::string values = LuaArgText(L, 5);
  std::size_t from = 0;
  while (from <= values.size()) {
    const std::size_t bar = values.find('|', from);
    const TPetDataItem item =
        PetDataItemOf(values.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    from = bar == std::string::npos ? values.size() + 1 : bar + 1;
    if (item.id.empty() || item.amount == 0) continue;
    const std::string* held = list->Find(item.id);
    std::int64_t cur = held ? Str_ToInt64(*held, 0) : 0;
    switch (op) {
      case '+': cur = PetDataSum(cur, item.amount); break;
      case '-': cur = PetDataDiff(cur, item.amount); break;
      case '=': cur = item.amount; break;
      default: break;
    }
    list->Set(item.id, std::to_string(cur < 0 ? 0 : cur));
  }
  pet->RecalcAbilitys(true);
  return 0;
}

int DelPetAttList(TMyLua& lua, lua_State* L) {
  TPetObject* pet = PetDataListPet(lua, L, "DelPetAttList", TPetSlotRange::Carried);
  if (!pet) return PetDataFail(L);
  const std::string name = LuaArgText(L, 3);
  if (name.empty() ? pet->m_ScriptAttList.Clear() : pet->m_ScriptAttList.Remove(name)) pet->RecalcAbilitys(true);
  return 0;
}

}  // namespace quarn::luahost
