// A pet's own data from Lua: its named text variables (saved with the pet),
// its attack skills from the monster-attack table, and its script attribute
// lists (abilities added while the pet object lives). Variables and skills
// fail silently; the list functions answer -1 and tell a player without a
// pet at the slot.
#include <cstdint>
#include <exception>
#include <string>

#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "foundation/Log.h"
#include "lua/actors/ActorAbilFunctions.h"
#include "lua/actors/PetFunctions.h"
#include "player/PlayObject.h"
#include "player/PlayScriptAtts.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace {

constexpr std::int32_t kPetDataFailed = -1;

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

int PetDataFail(lua_State* L) { return LuaResult(L, {TLuaValue::Int(kPetDataFailed)}); }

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
  return LuaResult(L, {TLuaValue::Text(AttListText(pet->m_ScriptAttList.Find(LuaArgText(L, 3))))});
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
  // The lead of each piece is any text.
  ForEachAttEntry(LuaArgText(L, 5), [&](const std::string&, const std::string& id, std::int64_t amount) {
    ApplyAttEntry(*list, id, op, amount);
  });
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
