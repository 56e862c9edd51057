#pragma once
// The host functions on a player's pets: making, calling out, withdrawing,
// reviving and releasing them, their level, kind, equipment, name and
// state, the pets' behaviour mode, and the per-pet data (variables, attack
// skills, script attribute lists). Internal to the Lua host.
#include <cstdint>
#include <string>

#include "lua/host/LuaHost.h"

namespace quarn {
class TPetManager;
class TPetObject;
}  // namespace quarn

namespace quarn::luahost {

// Creation, calling, release and state.
int CreatePet(TMyLua& lua, lua_State* L);
int GetPet(TMyLua& lua, lua_State* L);
int GetPetCount(TMyLua& lua, lua_State* L);
int GetPetBodyItem(TMyLua& lua, lua_State* L);
int CallPet(TMyLua& lua, lua_State* L);
int ReCallPet(TMyLua& lua, lua_State* L);
int UnRecallPet(TMyLua& lua, lua_State* L);
int DelPet(TMyLua& lua, lua_State* L);
int RetractPetToItem(TMyLua& lua, lua_State* L);
int ReAlivePet(TMyLua& lua, lua_State* L);
int PetLevel(TMyLua& lua, lua_State* L);
int PetMon(TMyLua& lua, lua_State* L);
int PetState(TMyLua& lua, lua_State* L);
int SetPetMode(TMyLua& lua, lua_State* L);
int PetTakeOn(TMyLua& lua, lua_State* L);
int PetTakeOff(TMyLua& lua, lua_State* L);
int ChangePetName(TMyLua& lua, lua_State* L);

// Variables, attack skills and script attribute lists.
int GetPetVar(TMyLua& lua, lua_State* L);
int SetPetVar(TMyLua& lua, lua_State* L);
int DelPetVar(TMyLua& lua, lua_State* L);
int AddPetSkill(TMyLua& lua, lua_State* L);
int DelPetSkill(TMyLua& lua, lua_State* L);
int ClearPetSkill(TMyLua& lua, lua_State* L);
int GetPetAttList(TMyLua& lua, lua_State* L);
int AddPetAttList(TMyLua& lua, lua_State* L);
int DelPetAttList(TMyLua& lua, lua_State* L);

// ---- shared by both families ----

// The pet feature is on (boPetsOpen).
bool PetsOpen();
// This process is a cross-server node (nKuafuServer 1).
bool PetsOnCrossNode();

// How a function reads its slot text.
enum class TPetSlotRead : std::uint8_t {
  Upper,  // upper-cased first: "x" and "X" both name the current pet
  Exact,  // only "X" itself names the current pet
};
// Which slots a function permits.
enum class TPetSlotRange : std::uint8_t {
  Carried,  // 0 to kPetSlotCarriedLast
  Owned,    // 0 to nPetMaxCount, both ends included
};
// The last slot of the carried range.
inline constexpr std::int32_t kPetSlotCarriedLast = 6;

// The slot a text names: the current pet (m_nCurPetIdx) for "X", else the
// whole text read as a decimal integer, else -1.
std::int32_t PetSlotOf(const std::string& sText, std::int32_t nCurPetIdx, TPetSlotRead read);
// The slot lies in the function's range.
bool PetSlotPermitted(std::int32_t nSlot, TPetSlotRange range);

// The caller of a pet function: the player of argument 1 (players only,
// with the thread protection), its pet manager and the slot of argument 2.
struct TPetCall {
  TPlayObject* owner = nullptr;
  TPetManager* pets = nullptr;
  std::int32_t slot = -1;
  bool inRange = false;
  // A player with a pet manager.
  bool Valid() const { return owner && pets; }
};
// Resolves argument 1 (sFunc names the call in the identity lines) and
// reads argument 2 as the slot.
TPetCall ResolvePetCall(TMyLua& lua, lua_State* L, const char* sFunc, TPetSlotRead read, TPetSlotRange range);
// The pet at the call's slot, or nullptr.
TPetObject* PetAtSlot(const TPetCall& call);
// The no-pet text of the slot to the owner.
void SayNoPet(TPlayObject& owner, std::int32_t nSlot);

}  // namespace quarn::luahost
