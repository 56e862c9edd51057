// Skills and cool-downs from Lua: teaching, removing and levelling learned
// skills, their counters, names and ids, script effects, and the shared
// and the player's own cool-downs.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/actors/FightFunctions.h"
#include "magic/spell/MagicManager.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/SkillActions.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn::luahost {

namespace {

// The learned-skill slots a script may name (skill ids 0..2999).
constexpr std::int64_t kLuaSkillSlots = 3000;
// addskill teaches at most this level.
constexpr std::int64_t kLuaAddSkillTopLevel = 3;
// skilllevel "+" on the level stops here.
constexpr std::int64_t kLuaSkillPlusTop = 3;
// The training threshold of levels above this is the last one's.
constexpr std::int64_t kLuaSkillTrainTop = 9;
// The skill's new state reaches the client this much later.
constexpr std::uint32_t kLuaSkillStateDelayMs = 100;

const TMagic* LuaSkillById(std::int64_t id) {
  // Script numbers are 64 bits wide and the registry takes 32. Without this test the cast could
  // wrap onto a real skill: 4294967297 would become 1.
  if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max()) return nullptr;
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(static_cast<std::int32_t>(id)) : nullptr;
}

const TMagic* LuaSkillByName(const std::string& name) {
  if (name.empty()) return nullptr;
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(std::string_view(name)) : nullptr;
}

// Argument 1 as a player or hero (any player-class object); other
// creatures count as nothing.
TPlayObject* LuaSkillOwner(TMyLua& lua, lua_State* L, const char* fn) {
  // The cast gives null both for a missing object and for a creature of another class, so callers
  // need a single test.
  return dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, fn));
}

// A learned skill by its slot (skill id); nullptr outside the slots.
TSaveUserMagic* LuaSkillSlot(TPlayObject& p, std::int64_t slot) {
  // Slot 2999 is the last one accepted. The test also keeps the narrowing cast below from changing
  // the number.
  if (slot < 0 || slot >= kLuaSkillSlots) return nullptr;
  return p.FindLearnedMagic(static_cast<std::int32_t>(slot));
}

// The "_skill_upgrade_" report and the delayed state of the skill.
void LuaSkillReport(TPlayObject& p, std::int32_t id, std::int32_t before, const TSaveUserMagic& s, std::int32_t magicId) {
  // Callers must have written the new values into s already and pass the old level in before,
  // because both messages read the current level from s. The script report goes out now, the
  // client message 100 ms later.
  TScriptPlayerRef ref(&p);
  skillactions::DiyMsgSkillLevel(ref.get(), p, id, before, s.btLevel);
  p.Msg().SendDelayMsg(&p, RM_MAGIC_LVEXP, magicId, s.btLevel, s.btLevelUp, s.nTranPoint, "", kLuaSkillStateDelayMs);
}

}  // namespace

int AddSkill(TMyLua& lua, lua_State* L) {
  TPlayObject* p = LuaSkillOwner(lua, L, "AddSkill");
  if (!p) return 0;
  const std::int64_t asked = LuaArgInt(L, 3);
  // A request for level 7 is taught as level 3.
  const auto level = static_cast<std::uint8_t>(asked > kLuaAddSkillTopLevel ? kLuaAddSkillTopLevel : asked);
  const TMagic* m = LuaSkillById(LuaArgInt(L, 2));
  // A skill already learned is left as it is, so this call never changes its level.
  if (!m || p->FindLearnedMagic(m->wMagicID)) return 0;
  // AddSkill appends the record, tells the client and reports the grant.
  if (!p->AddSkill(m->wMagicID, level)) return 0;
  p->RecalcAbilitys(true);
  return 0;
}

int DelSkill(TMyLua& lua, lua_State* L) {
  TPlayObject* p = LuaSkillOwner(lua, L, "DelSkill");
  if (!p) return 0;
  const std::int64_t id = LuaArgInt(L, 2);
  for (std::size_t i = p->m_MagicList.size(); i-- > 0;) {
    // The comparison is made on the full 64-bit id, so an oversized number matches nothing instead
    // of wrapping.
    if (p->m_MagicList[i].wMagIdx != id) continue;
    // The id is copied out first because the erase below destroys the record it comes from. The
    // loop then ends, so one call removes at most one record, the one nearest the end of the list.
    const std::int32_t mid = p->m_MagicList[i].wMagIdx;
    p->m_MagicList.erase(p->m_MagicList.begin() + static_cast<std::ptrdiff_t>(i));
    p->SendDelMagic(mid);
    p->RecalcAbilitys(true);
    break;
  }
  return 0;
}

int DelNoJobSkill(TMyLua& lua, lua_State* L) {
  TPlayObject* p = LuaSkillOwner(lua, L, "DelNoJobSkill");
  if (!p) return 0;
  // Walking from the end keeps erasing in step with the index: removing entry 1 of 3 moves entry 2
  // into its place, and that one has already been looked at.
  for (std::size_t i = p->m_MagicList.size(); i-- > 0;) {
    const TMagic* m = LuaSkillById(p->m_MagicList[i].wMagIdx);
    // A learned skill whose definition cannot be found is kept, since its job is unknown.
    if (!m || m->btJob == p->m_btJob) continue;
    p->SendDelMagic(m->wMagicID);
    p->m_MagicList.erase(p->m_MagicList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return 0;
}

int ClearSkill(TMyLua& lua, lua_State* L) {
  TPlayObject* p = LuaSkillOwner(lua, L, "ClearSkill");
  if (!p) return 0;
  // The client is told first because the ids come from the list, which the next line empties.
  for (std::size_t i = p->m_MagicList.size(); i-- > 0;) p->SendDelMagic(p->m_MagicList[i].wMagIdx);
  p->m_MagicList.clear();
  p->RecalcAbilitys(true);
  return 0;
}

int SkillLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = LuaSkillOwner(lua, L, "SkillLevel");
  if (!p) return 0;
  const std::int64_t amount = LuaArgInt(L, 5);
  // The direction comes from the operator alone, so a negative amount is refused.
  if (amount < 0) return 0;
  const TMagic* m = LuaSkillByName(LuaArgText(L, 2));
  TSaveUserMagic* s = m ? p->FindLearnedMagic(m->wMagicID) : nullptr;
  if (!s) return 0;
  const std::string op = LuaArgText(L, 3);
  // An empty operator changes nothing and sends nothing.
  if (op.empty()) return 0;
  // Taken before any change, as the report needs both the old and the new level.
  const std::int32_t before = s->btLevel;
  const std::int64_t counter = LuaArgInt(L, 4);
  // Works on either byte counter in 64 bits, so no sum wraps before it is limited. With top 3,
  // level 2 "+" 5 gives 3 and level 2 "-" 5 gives 0. The top binds "+" only: "=" stores the low
  // byte, so 7 stays 7.
  auto change = [&](std::uint8_t& field, std::int64_t top) {
    const std::int64_t cur = field;
    switch (op[0]) {
      case '+': field = static_cast<std::uint8_t>(cur + amount > top ? top : cur + amount); break;
      case '-': field = static_cast<std::uint8_t>(cur < amount ? 0 : cur - amount); break;
      case '=': field = static_cast<std::uint8_t>(amount & 0xFF); break;
      default: break;
    }
  };
  // Counter 0 is the level and 1 is btLevelUp, whose top is the number of iLevelUp entries, held
  // to 255 because the field is one byte.
  if (counter == 0)
    change(s->btLevel, kLuaSkillPlusTop);
  else if (counter == 1)
    change(s->btLevelUp, std::min<std::int64_t>(static_cast<std::int64_t>(m->iLevelUp.size()), 0xFF));
  // Reached for an unknown operator or counter as well; the report then carries an unchanged
  // level.
  LuaSkillReport(*p, s->wMagIdx, before, *s, m->wMagicID);
  return 0;
}

int GetSkillLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetSkillLevel");
  const std::int64_t id = LuaArgInt(L, 2);
  if (p) {
    for (const TSaveUserMagic& s : p->m_MagicList)
      if (s.wMagIdx == id) return LuaResult(L, {TLuaValue::Int(s.btLevel)});
  }
  // -1 covers both no player and a skill not learned, which keeps it apart from a learned skill at
  // level 0.
  return LuaResult(L, {TLuaValue::Int(-1)});
}

int GetSkillInfo(TMyLua& lua, lua_State* L) {
  TPlayObject* p = LuaSkillOwner(lua, L, "GetSkillInfo");
  if (!p) return 0;
  const TSaveUserMagic* s = LuaSkillSlot(*p, LuaArgInt(L, 2));
  if (!s) return 0;
  switch (LuaArgInt(L, 3)) {
    case 1: return LuaResult(L, {TLuaValue::Int(s->btLevel)});
    case 2: return LuaResult(L, {TLuaValue::Int(s->btLevelUp)});
    case 3: return LuaResult(L, {TLuaValue::Int(static_cast<std::int32_t>(s->nTranPoint))});
    case 4: {
      const TMagic* m = LuaSkillById(s->wMagIdx);
      // The index stops at 9, so a skill at level 12 reads the threshold of level 9.
      const std::int64_t lv = std::min<std::int64_t>(s->btLevel, kLuaSkillTrainTop);
      return LuaResult(L, {m ? TLuaValue::Int(m->MaxTrain[lv]) : TLuaValue::Nil()});
    }
    // Another code reads nothing: the script receives nil.
    default: return LuaResult(L, {TLuaValue::Nil()});
  }
}

int SetSkillInfo(TMyLua& lua, lua_State* L) {
  TPlayObject* p = LuaSkillOwner(lua, L, "SetSkillInfo");
  if (!p) return 0;
  const std::int64_t slot = LuaArgInt(L, 2);
  TSaveUserMagic* s = LuaSkillSlot(*p, slot);
  if (!s) return 0;
  const std::int32_t before = s->btLevel;
  const std::int64_t v = LuaArgInt(L, 4);
  switch (LuaArgInt(L, 3)) {
    // No top applies here, unlike the "+" of SkillLevel. Only the low byte is kept, so 300 is
    // stored as 44.
    case 1: s->btLevel = static_cast<std::uint8_t>(v & 0xFF); break;
    case 2: s->btLevelUp = static_cast<std::uint8_t>(v & 0xFF); break;
    case 3: s->nTranPoint = static_cast<decltype(s->nTranPoint)>(static_cast<std::int32_t>(v)); break;
    default: break;
  }
  // Sent even when the field code matched nothing, in which case the values are the old ones.
  LuaSkillReport(*p, static_cast<std::int32_t>(slot), before, *s, s->wMagIdx);
  return 0;
}

int GetSkillName(TMyLua&, lua_State* L) {
  const TMagic* m = LuaSkillById(LuaArgInt(L, 1));
  return LuaResult(L, {TLuaValue::Text(m ? m->sMagicName : std::string())});
}

int GetSkillIndex(TMyLua&, lua_State* L) {
  const TMagic* m = LuaSkillByName(LuaArgText(L, 1));
  // An unknown name answers 0, not nil.
  return LuaResult(L, {TLuaValue::Int(m ? m->wMagicID : 0)});
}

int SetMagicSkillEfft(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetMagicSkillEfft");
  if (!p) return 0;
  const TMagic* m = LuaSkillByName(LuaArgText(L, 2));
  if (!m) return 0;
  // The entry is a reference, so the two writes below change the player's own data. The flag then
  // marks it as waiting to be sent; nothing is sent here.
  TParamInfo& e = p->MagicArrEffectEntry(m->wMagicID);
  e.nParam1 = static_cast<std::int32_t>(LuaArgInt(L, 3));
  e.nParam2 = static_cast<std::int32_t>(LuaArgInt(L, 4));
  p->m_bNeedSendMagicEffect = true;
  return 0;
}

int GetSkillCSCD(TMyLua&, lua_State* L) {
  const TMagic* m = LuaSkillByName(LuaArgText(L, 1));
  // Reads the shared definition, not a player's running timer; GetSkillDQCD does that. -1 means no
  // such skill.
  return LuaResult(L, {m ? TLuaValue::Int64(m->iSkillCD) : TLuaValue::Int(-1)});
}

int GetSkillDQCD(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetSkillDQCD");
  // Three answers for what is absent: -1 without a player, no value for an unknown skill, and 0
  // while there is no magic manager.
  if (!p) return LuaResult(L, {TLuaValue::Int64(-1)});
  const TMagic* m = LuaSkillByName(LuaArgText(L, 2));
  if (!m) return 0;
  TMagicManager* mm = MagicManager.load();
  return LuaResult(L, {TLuaValue::Int64(mm ? mm->GetCoolTime(p, m->wMagicID) : 0)});
}

int SetSkillDecCD(TMyLua& lua, lua_State* L) {
  // The player only has to exist. It is not handed on, because the change goes to the shared
  // definition and not to one player's timer.
  if (!GetPlayObj(lua, L, "SetSkillDecCD")) return 0;
  const std::string op = LuaArgText(L, 3);
  if (op.empty()) return 0;
  // The new cool-down is published as a whole new copy of the definition,
  // so other world threads never read a half-written value.
  ChangeSkillCD(LuaArgText(L, 2), op[0], LuaArgInt(L, 4));
  return 0;
}

int SkillRestCD(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SkillRestCD");
  if (!p) return 0;
  const TMagic* m = LuaSkillByName(LuaArgText(L, 2));
  // Argument 2 may be a name or an id. The name is tried first, so a skill actually named "12"
  // wins over the skill with id 12.
  if (!m) m = LuaSkillById(LuaArgInt(L, 2));
  if (!m) return 0;
  // Only the warrior timers of this very skill.
  ResetSkillCoolDown(*p, m->wMagicID, LuaArgInt(L, 3), LuaArgInt(L, 4) != 0, true);
  return 0;
}

}  // namespace quarn::luahost
