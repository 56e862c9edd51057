// The player-shaped monster: its settings, skills and worn items, and its
// casts behind the spell cool-down.
#include "player/ObjPlayMon.h"

#include <atomic>
#include <memory>

#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureConsts.h"

namespace quarn {

namespace {

// Only the pointer is kept, so the installed tables must outlive every monster that loads from
// them.
std::atomic<const TPlayMonMagics*> g_playMonMagics{nullptr};

// Worn slot numbers a settings line may name.
constexpr int kMaxWornSlot = 150;
// The level the monster knows its skills at.
constexpr std::uint8_t kPlayMonSkillLevel = 3;

}  // namespace

void SetPlayMonMagics(const TPlayMonMagics* magics) { g_playMonMagics.store(magics, std::memory_order_release); }

TObjPlayMon::TObjPlayMon(std::int32_t nRace) {
  m_nType = CRET_PLAYMON;
  m_wRaceServer = static_cast<std::uint16_t>(nRace);
  RaceUserID(nRace);
}

// Lists the occupied slots of the current page under the body's lock. The bound is inclusive, so
// slot U_MAXITEMCOUNT counts too. The list is a snapshot: once the lock is released a slot may
// change, and ButchTakeSlot can then return null.
std::vector<std::int32_t> TObjPlayMon::ButchFilledSlots() {
  std::vector<std::int32_t> out;
  std::lock_guard<TMyLock> g(Bodyt().Lock());
  TBody::TPageView page = Bodyt().Getpm_UseItems();
  for (std::int32_t s = 0; s <= U_MAXITEMCOUNT; ++s)
    if (page[s]) out.push_back(s);
  return out;
}

// Moves the item out, which leaves the slot empty and makes the caller its owner. An empty slot or
// a number out of range gives null.
std::unique_ptr<TUserItem> TObjPlayMon::ButchTakeSlot(std::int32_t nSlot) {
  if (nSlot < 0 || nSlot > U_MAXITEMCOUNT) return nullptr;
  std::lock_guard<TMyLock> g(Bodyt().Lock());
  return std::move(Bodyt().Getpm_UseItems()[nSlot]);
}

void TObjPlayMon::ButchPutSlot(std::int32_t nSlot, std::unique_ptr<TUserItem> item) {
  if (nSlot < 0 || nSlot > U_MAXITEMCOUNT || !item) return;
  std::lock_guard<TMyLock> g(Bodyt().Lock());
  TBody::TSlotRef& slot = Bodyt().Getpm_UseItems()[nSlot];
  if (slot) {
    // Taken out just before: the slot cannot have filled meanwhile. Kept
    // with the corpse's own items rather than lost.
    OutErrorLog(StrFormat("TObjPlayMon.ButchPutSlot: slot %d of %s is taken; the item goes to its bag", nSlot,
                          m_sCharName.c_str()));
    Owned().m_ItemList.push_back(std::move(item));
    return;
  }
  slot = std::move(item);
}

// Loads the settings named after the monster, copies the plain fields, then learns the skills and
// puts on the equipment.
void TObjPlayMon::MonGetAbility() {
  try {
    const TPlayMonMagics* mg = g_playMonMagics.load(std::memory_order_acquire);
    TPlayMonAbility info;
    // The tests run left to right, so a missing table or function is never called. Returning here
    // leaves the monster's fields, skills and items as they were.
    if (!mg || !mg->Settings || !mg->Settings(m_sCharName + ".txt", info) || info.btJob == kPlayMonUnreadJob) return;
    m_btJob = info.btJob;
    m_btGender = info.btGender;
    m_btHair = info.btHair;
    // The sense is inverted: the settings say whether items drop, the field says that none do.
    m_boNoItem = !info.bDropItem;
    m_nDropUseItemRate = info.nDropUseItemRate;
    m_bButchUseItem = info.bButchUseItem;
    m_nButchUserItemRate = info.nButchUserItemRate;
    m_nButchItemCount = info.nButchItemCount;
    m_nBodyLeathery = info.nBodyLeathery;
    m_nButchChargeClass = info.nButchChargeClass;
    m_nButchChargeCount = info.nButchChargeCount;
    // The job's full skill list takes precedence, and the named skills are then ignored. They are
    // used when the flag is off or no job lookup is installed.
    if (info.bReadAllSkill && mg->OfJob) {
      // Uses the job assigned above, so that assignment has to come before this lookup.
      for (const TMagic* m : mg->OfJob(m_btJob))
        if (m) AddSkill(m->wMagicID, kPlayMonSkillLevel);
    } else if (mg->ByName) {
      for (const std::string& name : info.SKillList)
        if (const TMagic* m = mg->ByName(name)) AddSkill(m->wMagicID, kPlayMonSkillLevel);
    }
    const TItemMagange* items = ItemManager();
    for (const std::string& line : info.EquipList) {
      // The line is split at its first "#": "5#Sword" gives slot 5 and the name "Sword". A line
      // without "#" is skipped, and the rest of the list still loads.
      const std::size_t hash = line.find('#');
      if (hash == std::string::npos || !items) continue;
      const int slot = std::atoi(line.substr(0, hash).c_str());
      if (slot < 0 || slot > kMaxWornSlot) continue;
      TUserItem item;
      if (!items->CopyToUserItemFromName(line.substr(hash + 1), item, true)) continue;
      Bodyt().InitBody(slot, item);
    }
  } catch (const std::exception& e) {
    // What was set before the exception stays in place; nothing is rolled back.
    OutErrorLogF("[Exception] THeroObjectMon.MonGetAbility: %s", e.what());
  }
}

bool TObjPlayMon::DoSpell(TUserMagic& UserMagic, std::int32_t nTargetX, std::int32_t nTargetY, TBaseObject* Target) {
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  // The wait must be exceeded, not just reached: with a cool-down of 1000 and a last cast at 5000,
  // a cast at 6000 is refused and one at 6001 passes.
  if (!(m_SpellCD < 0 || now - m_dwSpellTick > m_SpellCD)) return false;
  // Stamped before the cast, so a cast that fails or throws uses up the cool-down as well.
  m_dwSpellTick = now;
  try {
    return TPlayObject::DoSpell(UserMagic, nTargetX, nTargetY, Target, 0);
  } catch (const std::exception&) {
    OutErrorLogF("[Exception] THeroObjectMon.DoSpell MagID:%d X:%d Y:%d", 0, nTargetX, nTargetY);
    return false;
  }
}

}  // namespace quarn
