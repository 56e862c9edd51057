// What the world asks the castle: sides of the siege, the war zone, the
// home point, the treasury, repairs, gate control and hiring.
#include <algorithm>
#include <cstdlib>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameEnums.h"
#include "monsters/CastleMons.h"
#include "player/PlayObject.h"
#include "social/castle/UserCastle.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

constexpr const char* kCastleDepositReason = "城堡存款";
constexpr const char* kCastleWithdrawReason = "城堡提款";

}  // namespace

// Takes a percentage of the amount, rounding halves to the even result. At rate 1, 250 gives 2
// with remainder 50 and stays 2, while 350 gives 3 with remainder 50 and becomes 4. The product is
// formed in 64 bits before the division.
std::int64_t CastleTaxOf(std::int64_t nInGold, std::int32_t nRatePercent) {
  const std::int64_t num = nInGold * nRatePercent;
  std::int64_t q = num / 100;
  std::int64_t r = num % 100;
  // C++ division truncates toward zero, so a negative remainder is moved into 0..99 before the
  // rounding test. For -150, -1 with remainder -50 becomes -2 with remainder 50, and the even -2
  // stands.
  if (r < 0) {  // floor division for negatives
    r += 100;
    --q;
  }
  if (r > 50 || (r == 50 && (q % 2 != 0))) ++q;
  return q;
}

// ---- sides ----

bool TUserCastle::IsAttackGuild(const ICreatureGuild* guild) const {
  // StartWallconquestWar puts the owner into the attack list too, so the owner has to be excluded
  // here. After a capture in mid-war the sides swap by themselves: the new owner stops matching,
  // and the old owner, still in the list, now counts as an attacker.
  if (!guild || guild == m_MasterGuild) return false;
  return std::find(m_AttackGuildList.begin(), m_AttackGuildList.end(), guild) != m_AttackGuildList.end();
}

bool TUserCastle::IsDefenseGuild(const ICreatureGuild* guild) const {
  return guild && m_boUnderWar && guild == m_MasterGuild;
}

// Needs no war to be running; WarSide makes that check before asking. A guild that attacks in its
// own right is not also an ally, and the owner's entry in the list is skipped so that its allies
// do not land on the attacking side.
bool TUserCastle::IsAttackAllyGuild(const ICreatureGuild* guild) const {
  if (!guild || IsAttackGuild(guild)) return false;
  for (const ICreatureGuild* a : m_AttackGuildList)
    if (a && a != m_MasterGuild && a->IsAllyGuild(guild)) return true;
  return false;
}

bool TUserCastle::IsDefenseAllyGuild(const ICreatureGuild* guild) const {
  return guild && m_boUnderWar && !IsAttackGuild(guild) && m_MasterGuild && m_MasterGuild->IsAllyGuild(guild);
}

bool TUserCastle::IsMasterGuild(const ICreatureGuild* guild) const { return guild && guild == m_MasterGuild; }

bool TUserCastle::IsMember(const TBaseObject* actor) const { return actor && IsMasterGuild(actor->m_MyGuild); }

// The order decides overlaps: a guild's own part in the war comes before its alliances, and a
// guild allied to both an attacker and the owner is reported as AttackAlly.
TCastleWarSide TUserCastle::WarSide(const ICreatureGuild* guild) const {
  if (!guild || !m_boUnderWar) return TCastleWarSide::None;
  if (IsAttackGuild(guild)) return TCastleWarSide::Attack;
  if (IsDefenseGuild(guild)) return TCastleWarSide::Defense;
  if (IsAttackAllyGuild(guild)) return TCastleWarSide::AttackAlly;
  if (IsDefenseAllyGuild(guild)) return TCastleWarSide::DefenseAlly;
  return TCastleWarSide::None;
}

std::string TUserCastle::GuildID(const void* guild) const {
  return guild ? static_cast<const ICreatureGuild*>(guild)->GuildID() : std::string();
}

// Records a pending capture without changing the owner; Run carries it out on a later tick through
// GetCastle when bCastle1 is set. A guild outside the current war's list is ignored. The owner is
// in that list as well, so it can win the castle back after losing it.
void TUserCastle::SetNewMasterGuild(const void* guild) {
  // The palace hook hands over the guild of its players; the castle keeps
  // its own (non-const) reference of the same guild.
  const auto* g = static_cast<const ICreatureGuild*>(guild);
  for (ICreatureGuild* a : m_AttackGuildList)
    if (a == g) {
      m_NewMasterGuild = a;
      m_boMasterGuildChange = true;
      return;
    }
}

// ---- places ----

bool TUserCastle::InWarZone(const TEnvirnoment* envir, std::int32_t x, std::int32_t y) const {
  // The acquire load comes before any read of the map pointers and ranges, so a thread that sees
  // the flag set by a release store also sees the places written before it.
  if (!envir || !m_boPlacesReady.load(std::memory_order_acquire)) return false;
  // Both comparisons are strict: with home x 100 and range 50, x from 51 to 149 is inside and 50
  // or 150 is outside. The palace, the secret map and the listed maps count as a whole, without a
  // range.
  if (envir == m_MapCastle && std::abs(m_nHomeX - x) < m_nWarRangeX && std::abs(m_nHomeY - y) < m_nWarRangeY)
    return true;
  if (envir == m_MapPalace || envir == m_MapSecret) return true;
  for (const auto& e : m_EnvirList)
    if (e.second == envir) return true;
  return false;
}

bool TUserCastle::InCastleWarArea(const TBaseObject* actor) const {
  if (!actor) return false;
  // Players are in the war area only while a war runs; other creatures are judged by place alone,
  // in peace too. The overload taking a map and coordinates requires a war for everyone.
  if (actor->CheckPlayer() && !m_boUnderWar) return false;
  return InWarZone(actor->m_PEnvir, actor->m_nCurrX, actor->m_nCurrY);
}

bool TUserCastle::InCastleWarArea(const TEnvirnoment* envir, std::int32_t x, std::int32_t y) const {
  return m_boUnderWar && InWarZone(envir, x, y);
}

bool TUserCastle::InCastleWarPalace(const TBaseObject* actor) const {
  return actor && m_boUnderWar && m_MapPalace && actor->m_PEnvir == m_MapPalace;
}

bool TUserCastle::InCastleWarSecret(const TBaseObject* actor) const {
  return actor && m_boUnderWar && m_MapSecret && actor->m_PEnvir == m_MapSecret;
}

// Members of the owning guild pass at any position. Others pass only on the exact cell of a wall
// piece that has been destroyed, so a breach works as an entrance and closes again once RepairUnit
// clears m_boDeath.
bool TUserCastle::CheckInPalace(std::int32_t x, std::int32_t y, const TBaseObject* actor) const {
  if (actor && IsMasterGuild(actor->m_MyGuild)) return true;
  for (const TObjUnit* u : {&m_LeftWall, &m_CenterWall, &m_RightWall}) {
    const TBaseObject* w = u->BaseObject;
    if (w && w->m_boDeath && w->m_nCurrX == x && w->m_nCurrY == y) return true;
  }
  return false;
}

std::int32_t TUserCastle::GetHomeX() const { return m_nHomeX - 4 + GameRandom(9); }
std::int32_t TUserCastle::GetHomeY() const { return m_nHomeY - 4 + GameRandom(9); }

// ---- treasury ----

void TUserCastle::MarkTreasuryChanged() { m_boTreasuryDirty = true; }

// Batches the writes of small changes: tax income and hiring just set the dirty flag, and Run asks
// here whether the interval since the last save has passed. Deposits and withdrawals call
// SaveTreasury directly instead.
void TUserCastle::SaveTreasuryIfDue() {
  if (!m_boTreasuryDirty) return;
  if (TickSince(GetTickCount64(), m_nTreasurySaveTick) < static_cast<std::uint64_t>(kCastleTaxSaveIntervalMs)) return;
  SaveTreasury();
}

std::int32_t TUserCastle::ReceiptGolds(TPlayObject* player, std::int64_t nGold) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // Refusing zero and negative amounts first makes the later casts to unsigned sound; -1 would
  // otherwise turn into a huge sum. The results are -4 for the amount, -1 for a player who is not
  // rank 1 of the owning guild, -2 for too little gold, -3 for a full treasury or no
  // configuration, and 1 for success.
  if (nGold <= 0) return -4;
  if (!player || !IsMasterGuild(player->m_MyGuild) || player->m_nGuildRankNo != 1) return -1;
  if (player->GetGoldNum() < static_cast<std::uint64_t>(nGold)) return -2;
  if (!cfg || static_cast<std::int64_t>(m_nTotalGold) + nGold > cfg->nCastleGoldMax) return -3;
  // The earlier balance check does not replace this result: the treasury is credited only after
  // the player's gold has really been taken.
  if (!player->DecGold(static_cast<std::uint64_t>(nGold), kCastleDepositReason)) return -2;
  m_nTotalGold += static_cast<std::int32_t>(nGold);
  // The giving side is saved first, then the treasury: a stop between the
  // two never leaves the gold with both.
  TPlayManager::SaveAfterMove(player);
  SaveTreasury();  // gold held by the castle is never only in memory
  return 1;
}

std::int32_t TUserCastle::WithDrawalGolds(TPlayObject* player, std::int64_t nGold) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (nGold <= 0) return -4;
  if (!player || !IsMasterGuild(player->m_MyGuild) || player->m_nGuildRankNo != 1) return -1;
  // Here -2 means that the treasury is short and -3 that the player cannot hold the sum. Passing
  // this check also keeps the subtraction below from going under zero.
  if (m_nTotalGold < nGold) return -2;
  if (!cfg || player->GetGoldNum() + static_cast<std::uint64_t>(nGold) > cfg->nGoldNumMax) return -3;
  m_nTotalGold -= static_cast<std::int32_t>(nGold);
  // If the player cannot be credited, the deduction is undone in memory. Nothing has been saved at
  // this point, so a failed withdrawal leaves no trace on disk.
  if (!player->IncGold(static_cast<std::uint64_t>(nGold), kCastleWithdrawReason)) {
    m_nTotalGold += static_cast<std::int32_t>(nGold);
    return -3;
  }
  SaveTreasury();  // the giving side first, then the player
  TPlayManager::SaveAfterMove(player);
  return 1;
}

void TUserCastle::IncRateGold(std::int64_t nInGold) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  const std::int64_t tax = CastleTaxOf(nInGold, cfg->nCastleTaxRate);
  std::int64_t taken = 0;
  // Tax beyond the daily limit is cut, not carried over. With a limit of 1000 and 950 already
  // earned, a tax of 80 adds 50 and later sales that day add nothing. Run resets the day's income
  // when the local date changes.
  if (static_cast<std::int64_t>(m_nTodayIncome) + tax > cfg->nCastleOneDayGold) {
    if (m_nTodayIncome < cfg->nCastleOneDayGold) {
      taken = cfg->nCastleOneDayGold - m_nTodayIncome;
      m_nTodayIncome = cfg->nCastleOneDayGold;
    }
  } else {
    m_nTodayIncome += static_cast<std::int32_t>(tax);
    taken = tax;
  }
  if (taken > 0) {
    // The sum is formed in 64 bits and capped before it is narrowed. What the cap cuts off still
    // counts toward the day's income.
    m_nTotalGold = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(m_nTotalGold) + taken, cfg->nCastleGoldMax));
    MarkTreasuryChanged();
  }
}

// ---- defences ----

std::int32_t TUserCastle::UnitCountOn(const TEnvirnoment* envir) const {
  // Counts the gates, walls, archers and guards standing on one map. Only empty slots, other maps
  // and ghosts are left out, so a destroyed wall that is not a ghost still counts.
  std::int32_t n = 0;
  auto count = [&](const TObjUnit& u) {
    if (u.BaseObject && u.BaseObject->m_PEnvir == envir && !u.BaseObject->MsgIsGhost()) ++n;
  };
  for (const TObjUnit* u : {&m_MainDoor, &m_LMainDoor, &m_RMainDoor, &m_LeftWall, &m_CenterWall, &m_RightWall})
    count(*u);
  for (const TObjUnit& u : m_Archer) count(u);
  for (const TObjUnit& u : m_Guard) count(u);
  return n;
}

// Gates are numbered from 0 and walls from 1, so an index cannot be passed from one lookup to the
// other. An unknown index gives nullptr, which the callers must check.
TObjUnit* TUserCastle::Gate(std::int32_t nIndex) {
  switch (nIndex) {
    case 0: return &m_MainDoor;
    case 1: return &m_LMainDoor;
    case 2: return &m_RMainDoor;
    default: return nullptr;
  }
}

TObjUnit* TUserCastle::Wall(std::int32_t nIndex) {
  switch (nIndex) {
    case 1: return &m_LeftWall;
    case 2: return &m_CenterWall;
    case 3: return &m_RightWall;
    default: return nullptr;
  }
}

std::int32_t TUserCastle::RepairUnit(TObjUnit& unit, bool boGate) {
  TBaseObject* o = unit.BaseObject;
  if (!o || m_boUnderWar) return 0;
  if (o->Abil().GetHP() >= o->Abil().GetMaxHP()) return 0;
  // A unit hit a short while ago cannot be repaired; the wait must be exceeded, not just reached.
  if (TickSince(GetTickCount64(), o->m_dwStruckTick) <= static_cast<std::uint64_t>(kCastleRepairAfterStruckMs))
    return 0;
  o->Abil().SetHp(o->Abil().GetMaxHP());
  // The death state is remembered before it is cleared, because only a gate that had been
  // destroyed is shut again. A damaged gate that was standing open stays open. The status refresh
  // comes last, when health, death flag and door state are final.
  const bool wasDead = o->m_boDeath;
  o->m_boDeath = false;
  if (boGate) {
    if (auto* door = dynamic_cast<TCastleDoor*>(o)) {
      if (wasDead) door->Close();
      door->RefStatus();
    }
  } else if (auto* wall = dynamic_cast<TWallStructure*>(o)) {
    wall->RefStatus();
  }
  return 1;
}

std::int32_t TUserCastle::RepairDoor(std::int32_t nDoorIndex) {
  // Any index other than 1 or 2 means the main door, unlike Gate, which rejects unknown numbers.
  TObjUnit& u = nDoorIndex == 1 ? m_LMainDoor : nDoorIndex == 2 ? m_RMainDoor : m_MainDoor;
  return RepairUnit(u, true);
}

std::int32_t TUserCastle::RepairWall(std::int32_t nWallIndex) {
  TObjUnit* u = Wall(nWallIndex);
  return u ? RepairUnit(*u, false) : 0;
}

void TUserCastle::MainDoorControl(bool boClose, std::int32_t nIndex) {
  TObjUnit* u = Gate(nIndex);
  if (!u || !u->BaseObject || u->BaseObject->MsgIsGhost()) return;
  if (auto* door = dynamic_cast<TCastleDoor*>(u->BaseObject)) {
    // Leaves a request on the door instead of moving it here: the wanted state, with true for
    // closed, and the flag that announces a change. StartWallconquestWar uses this to shut all
    // three gates.
    door->boState = boClose;
    door->boOpenChange = true;
  }
}

void TUserCastle::Hire(bool boArcher, std::int32_t nIndex, TPlayObject* player) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !player) return;
  const std::int32_t price = boArcher ? cfg->nHireArcherPrice : cfg->nHireGuardPrice;
  if (m_nTotalGold < price) {
    player->SysMsg("城内资金不足！！！", c_Red, t_Hint);
    return;
  }
  const std::int32_t count = boArcher ? kCastleArcherCount : kCastleGuardCount;
  if (nIndex < 0 || nIndex >= count) {
    player->SysMsg("指令错误！！！", c_Red, t_Hint);
    return;
  }
  TObjUnit& u = boArcher ? m_Archer[nIndex] : m_Guard[nIndex];
  // A slot whose creature has become a ghost counts as free, so it can be hired again even before
  // Run has cleared the pointer.
  if (u.BaseObject && !u.BaseObject->MsgIsGhost()) {
    if (boArcher) player->SysMsg("早已雇佣！！！", c_Red, t_Hint);
    return;
  }
  if (m_boUnderWar) {
    player->SysMsg("现在无法雇佣！！！", c_Red, t_Hint);
    return;
  }
  // The price is taken only after the creature exists. If the host has no Regen hook, the castle
  // map is missing or the creation fails, the slot stays empty and the treasury is untouched.
  u.BaseObject = m_host.Regen && m_MapCastle ? m_host.Regen(m_MapCastle, u.nX, u.nY, u.sName) : nullptr;
  TBaseObject* o = u.BaseObject;
  if (!o) return;
  m_nTotalGold -= price;
  MarkTreasuryChanged();
  o->m_Castle = this;
  // The slot's own position becomes the unit's home in place of the castle's home point.
  o->m_nHomeX = u.nX;
  o->m_nHomeY = u.nY;
  if (auto* g = dynamic_cast<TGuardUnit*>(o)) g->m_nDirection = 3;
  player->SysMsg("雇佣成功.", c_Green, t_Hint);
}

}  // namespace quarn
