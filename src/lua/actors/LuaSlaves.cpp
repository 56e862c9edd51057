// Slaves and sprites: summoning, finding and inspecting slaves, their
// level, looks and master, the behaviour mode of a player's slaves, and
// sprites (pick-up slaves) with the names they leave on the ground.
// Creatures named beside argument 1 are changed only when the calling
// world thread owns them.
#include <algorithm>
#include <charconv>
#include <string>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/actors/MonsterFunctions.h"
#include "monsters/CarMonster.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/maps/Envir.h"

namespace quarn::luahost {

namespace {

// MakeSlave's make level and the most slaves a summon allows.
constexpr std::int32_t kSlaveMakeLevel = 3, kSlaveMostCount = 100;
// A bond without an end given: ten days.
constexpr std::int64_t kSlaveLongBondSec = 864000;
// RecallMob counts its bond in minutes and CreateSprite in hours; both reach MakeSlave as seconds.
constexpr std::int64_t kSlaveSecPerMinute = 60, kSlaveSecPerHour = 3600;
// The dog-death message's tag, and the cart's state once it is summoned.
constexpr std::int32_t kSlaveDogDieTag = 30;
constexpr std::uint8_t kSlaveCartSummoned = 2;
// The cart's lost range by client type.
constexpr std::int32_t kSlaveCartMobileClient = 2, kSlaveCartRangeMobile = 8, kSlaveCartRangeOther = 11;
// The behaviour modes and their texts.
constexpr std::int64_t kSlaveModeFollowAttack = 3;
// Indexed by mode - 1, so the order must follow modes 1 to 4: mode 3 (kSlaveModeFollowAttack)
// reads the third text.
constexpr const char* kSlaveModeTexts[] = {"下属：移动跟随", "下属：主动攻击", "下属：跟随攻击", "下属：原地休息"};
// A sprite's automatic pick-up mode once the sprites are released.
constexpr std::int32_t kSlaveReleasedMonPickMode = 1;

// Without a loaded configuration the ceiling is 0, so callers that cap a level by it cap at 0.
std::int32_t SlaveMaxLevel() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg ? cfg->nBaoBaoMaxLevel : 0;
}

// The whole text as a decimal integer, else 0.
std::int64_t SlaveDecimal(const std::string& s) {
  // The end pointer check rejects trailing text: "12" gives 12, while "12x", " 12", "+12" and a
  // number too big for 64 bits give 0. A minus sign is accepted, which SetSpriteUnpickItem relies
  // on for "-1".
  std::int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0;
}

// Another creature named by an argument: live and owned by the calling thread.
TBaseObject* SlaveOther(lua_State* L, int i, const char* fn) { return LuaCretHere(LuaArgText(L, i), fn); }

// A null creature gives null, so the result of GetBaseObj can be passed in unchecked.
TPlayObject* SlavePlayFields(TBaseObject* o) { return dynamic_cast<TPlayObject*>(o); }

}  // namespace

// Arguments: 2 the slave's name, 3 its level as text, 4 the bond in minutes, 5 automatic colour
// change, 6 a fixed colour, 7 a number passed on in the closing message. Returns the slave, or no
// value when none was made.
int RecallMob(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "RecallMob");
  if (!p) return 0;
  const std::int64_t level = std::min<std::int64_t>(SlaveDecimal(LuaArgText(L, 3)), SlaveMaxLevel());
  const std::int64_t minutes = LuaArgInt(L, 4);
  // 30 minutes become 1800 seconds; zero, negative or missing minutes fall back to the ten days.
  const std::int64_t bond = minutes > 0 ? minutes * kSlaveSecPerMinute : kSlaveLongBondSec;
  TBaseObject* slave = p->MakeSlave(LuaArgText(L, 2), kSlaveMakeLevel, static_cast<std::int32_t>(level), kSlaveMostCount,
                                    bond, false, 0);
  if (!slave || !ValidCret(slave)) return 0;
  // Any slave with a cart type becomes the player's cart in m_ObjCar; the lost range and the
  // offline flag exist only on TCarMonster, hence the cast.
  if (slave->m_btCarType != 0) {
    slave->m_btCarType = kSlaveCartSummoned;
    if (auto* cart = dynamic_cast<TCarMonster*>(slave)) {
      cart->m_nLostRange = p->m_btClientType == kSlaveCartMobileClient ? kSlaveCartRangeMobile : kSlaveCartRangeOther;
      cart->m_boCarLiveAtMasterOffLine = false;
    }
    p->m_ObjCar = slave;
  }
  if (LuaArgInt(L, 5) > 0) {
    // Automatic change wins over a fixed colour. The fixed colour counts from one so that 0 can
    // mean none: argument 6 as 1 stores index 0.
    slave->m_boAutoChangeColor = true;
  } else if (const std::int64_t fixed = LuaArgInt(L, 6); fixed > 0) {
    slave->m_boFixColor = true;
    slave->m_nFixColorIdx = static_cast<std::int32_t>(fixed - 1);
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  p->SendDefMessage(SM_DOGDIE, 1, LuaArgInt(L, 7), kSlaveDogDieTag, cfg && cfg->boCanCallBoneDog ? 1 : 0, {});
  return LuaResult(L, {TLuaValue::Creature(slave)});
}

int CreateSprite(TMyLua& lua, lua_State* L) {
  TPlayObject* p = SlavePlayFields(GetBaseObj(lua, L, "CreateSprite"));
  if (!p) return 0;
  const std::int64_t level = std::min<std::int64_t>(LuaArgInt(L, 3), SlaveMaxLevel());
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t hours = cfg ? cfg->nBBMutinyTime : 0;
  // 2 configured hours become 7200 seconds; no configuration or a value below 1 gives the ten
  // days.
  const std::int64_t bond = hours < 1 ? kSlaveLongBondSec : hours * kSlaveSecPerHour;
  TBaseObject* slave = p->MakeSlave(LuaArgText(L, 2), kSlaveMakeLevel, static_cast<std::int32_t>(level), kSlaveMostCount,
                                    bond, false, 0);
  if (slave && ValidCret(slave)) p->SendPickUpMod();
  return 0;
}

int ReleaseSprite(TMyLua& lua, lua_State* L) {
  TPlayObject* p = SlavePlayFields(GetBaseObj(lua, L, "ReleaseSprite"));
  if (!p) return 0;
  // Walks from the end because erasing an entry, or a death that shortens the list, would
  // otherwise shift entries not yet visited.
  for (std::size_t i = p->m_SlaveList.size(); i-- > 0;) {
    if (i >= p->m_SlaveList.size()) continue;  // a death took more than one entry
    TBaseObject* s = p->m_SlaveList[i];
    if (!ValidCret(s)) {
      p->m_SlaveList.erase(p->m_SlaveList.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (s->IsPickUpMon()) {
      s->Die();
      s->MakeGhost();
    }
  }
  // Runs even when no sprite was found, so the player's pick-up settings are reset on each call;
  // SendPickUpMod comes last because it follows the new values.
  p->m_AutoPickItemsFlag = 0;
  p->m_AutoPickMode = 0;
  p->m_MonAutoPickMode = kSlaveReleasedMonPickMode;
  p->SendPickUpMod();
  return 0;
}

// Reads no level: with an empty name any pick-up slave answers true, and with a name any slave of
// exactly that name does, pick-up or not.
int CheckSpriteLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "CheckSpriteLevel");
  if (!p) return 0;
  const std::string name = LuaArgText(L, 2);
  for (TBaseObject* s : p->m_SlaveList) {
    if (!s) continue;
    if (name.empty() ? s->IsPickUpMon() : s->m_sCharName == name) return LuaResult(L, {TLuaValue::Bool(true)});
  }
  return LuaResult(L, {TLuaValue::Bool(false)});
}

int SetSpriteUnpickItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "setSpriteUnpickItem");
  if (!p) return 0;
  const std::string text = LuaArgText(L, 2);
  // Cleared before the text is judged, so "-1" and an empty text both leave no filter. They differ
  // in that "-1" also sends the client a count of 0, while an empty text sends nothing.
  p->m_FilterUnPickList.clear();
  if (SlaveDecimal(text) == -1) {
    p->SendDefMessage(SM_SPRITEUNPICKITEM, 0, 0, 0, 0, {});
    return 0;
  }
  if (text.empty()) return 0;
  p->m_FilterUnPickList = SplitDelimitedText(text, '|');
  p->SendDefMessage(SM_SPRITEUNPICKITEM, static_cast<std::int64_t>(p->m_FilterUnPickList.size()), 0, 0, 0, text);
  return 0;
}

int GetSlaveByIndex(TMyLua& lua, lua_State* L) {
  TBaseObject* o = GetBaseObj(lua, L, "GetSlaveByIndex");
  if (!o) return 0;
  const std::int64_t i = LuaArgInt(L, 2);
  // The index counts from zero: with three slaves 0 to 2 are accepted. Out of range, or at an
  // entry no longer live, the script gets no value.
  if (i < 0 || i >= static_cast<std::int64_t>(o->m_SlaveList.size())) return 0;
  TBaseObject* s = o->m_SlaveList[static_cast<std::size_t>(i)];
  if (!ValidCret(s)) return 0;
  return LuaResult(L, {TLuaValue::Creature(s)});
}

int GetSlaveLevel(TMyLua& lua, lua_State* L) {
  TBaseObject* o = GetBaseObj(lua, L, "GetSlaveLevel");
  // -1 marks a missing creature, since 0 is a possible level.
  return LuaResult(L, {TLuaValue::Int(o ? o->m_btSlaveExpLevel : -1)});
}

int ChangeSlaveLevel(TMyLua& lua, lua_State* L) {
  TBaseObject* o = GetBaseObj(lua, L, "ChangeSlaveLevel");
  // Argument 1 must be of race 0, but the level changed is that of the creature in argument 2.
  if (!o || o->m_wRaceServer != 0) return 0;
  TBaseObject* s = SlaveOther(L, 2, "ChangeSlaveLevel");
  if (!s) return 0;
  // Worked out in 64 bits so that a sum or difference cannot wrap in the level's byte before it is
  // limited.
  const std::int64_t ceiling = SlaveMaxLevel(), amount = LuaArgInt(L, 4), lv = s->m_btSlaveExpLevel;
  const std::string op = LuaArgText(L, 3);
  std::int64_t next = lv;
  // Only the operator's first character counts.
  switch (op.empty() ? '\0' : op[0]) {
    // With a ceiling of 7, level 5 plus 4 gives 7. A slave already above the ceiling is brought
    // down to it: 9 plus 1 also gives 7.
    case '+': next = lv + amount < ceiling ? lv + amount : ceiling; break;
    case '-': next = lv - amount > 0 ? lv - amount : 0; break;
    // std::clamp needs its lower bound not above its upper one, so a negative ceiling is raised to
    // 0 first.
    case '=': next = std::clamp<std::int64_t>(amount, 0, std::max<std::int64_t>(0, ceiling)); break;
    default: break;  // an empty or unknown operator changes no level
  }
  // The field holds one byte; without this limit 256 would be stored as 0.
  s->m_btSlaveExpLevel = static_cast<std::uint8_t>(std::clamp<std::int64_t>(next, 0, 255));
  s->RecalcAbilitys(true);
  s->RefNameColor();
  return 0;
}

int SetSlaveState(TMyLua& lua, lua_State* L) {
  TPlayObject* p = SlavePlayFields(GetBaseObj(lua, L, "SetSlaveState"));
  if (!p || (p->m_SlaveList.empty() && p->m_MyFenshen.empty())) return 0;
  p->m_btOldSlaveRelax = p->m_btSlaveRelax;
  const std::int64_t mode = LuaArgInt(L, 2);
  // Also guards the index into kSlaveModeTexts below.
  if (mode < 1 || mode > 4) return 0;
  p->m_btSlaveRelax = static_cast<std::uint8_t>(mode);
  p->SysMsg(kSlaveModeTexts[mode - 1], c_Green, t_Hint);
  // Set by mode 3 and cleared by the other three.
  p->m_boBBAttackMasterHit = mode == kSlaveModeFollowAttack;
  p->SendDefMessage(SM_CHANGESLAVEMODE, mode, 0, 0, 0, {});
  return 0;
}

int Setslaveappr(TMyLua& lua, lua_State* L) {
  // Argument 1 only has to resolve; the looks changed are those of argument 2.
  if (!GetBaseObj(lua, L, "Setslaveappr")) return 0;
  TBaseObject* t = SlaveOther(L, 2, "Setslaveappr");
  const std::int64_t appr = LuaArgInt(L, 3);
  if (!t || appr == static_cast<std::int64_t>(t->m_wAppr)) return 0;
  if (appr == -1) {
    // -1 restores the looks from the monster definition found by the creature's current name.
    // Without a definition the looks stay, though the feature message is still sent.
    TEngineRegistries* reg = MonsterRegistries();
    if (const TMonInfo* def = reg ? reg->GetMonInfo(std::string_view(t->m_sCharName)) : nullptr)
      t->m_wAppr = static_cast<decltype(t->m_wAppr)>(def->wAppr);
  } else {
    t->m_wAppr = static_cast<decltype(t->m_wAppr)>(appr);
  }
  // Sent after the change because the message carries the new looks.
  t->uMsg->SendRefMsg(RM_FEATURECHANGED, 0, 0, t->m_wAppr, 0, EncodeString(t->m_sUserID));
  return 0;
}

// Moves a monster from its master to the creature of argument 2. The link has two ends, m_Master
// on the monster and m_SlaveList on the master, and both must change together. If argument 2
// resolves to none, a monster with a live master is simply set free.
int SetMonMaster(TMyLua& lua, lua_State* L) {
  TBaseObject* mon = GetBaseObj(lua, L, "SetMonMaster");
  if (!mon) return 0;
  if (TBaseObject* old = mon->m_Master; old && ValidCret(old)) {
    mon->m_Master = nullptr;
    mon->m_MasterUserID.clear();
    auto& list = old->m_SlaveList;
    // Stops at the first match from the end, so one entry is removed.
    for (std::size_t i = list.size(); i-- > 0;)
      if (list[i] == mon) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
  }
  if (TBaseObject* nm = SlaveOther(L, 2, "SetMonMaster")) {
    mon->m_Master = nm;
    mon->m_rootOwner = nm->RootOwnerOrSelf();
    // An end time in Unix seconds, not a duration: now plus 864000.
    mon->m_nMasterRoyaltyTime = static_cast<std::int32_t>(GetUnixTime() + kSlaveLongBondSec);
    mon->m_MasterUserID = nm->m_sUserID;
    nm->m_SlaveList.push_back(mon);
    if (auto* pm = SlavePlayFields(nm)) {
      pm->m_sSlavebbName = mon->m_sCharName;
      // The hero test comes first, so a hero runs its own label without the monster's id.
      if (nm->CheckHero())
        pm->FuncNpcCall("@HeroSlavebb");
      else if (nm->CheckPlayer())
        pm->FuncNpcCallArgs("@Slavebb", {mon->m_sUserID});
    }
    if (TMonManage* mm = MonManageOf(nm->m_PEnvir)) mm->delMonGen(mon);
    if (TMonManage* mm = MonManageOf(mon->m_PEnvir)) mm->AddRunMon(mon);
    // Only a player, not a hero, takes a cart monster as its m_ObjCar.
    if (auto* pm = SlavePlayFields(nm); pm && nm->CheckPlayer() && dynamic_cast<TCarMonster*>(mon)) pm->m_ObjCar = mon;
  }
  mon->RefShowName();
  return 0;
}

}  // namespace quarn::luahost
