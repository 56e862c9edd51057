/*
 * Turns the item lists a master sends into walking targets for his pet. Accepted entries wait in
 * m_PIckItemList; on a walk step Run calls FollowStep, where MonPickUpItems either aims
 * m_nTargetX/Y at an entry's cell or leaves the pet to follow its master. Run then walks to that
 * target or lets the pet wander. Standing on the chosen cell, the pet drops the entry and messages
 * the master, so it never takes the item itself. Expired and marked entries are swept out by
 * CheckMonItemList.
 */
#include "monsters/PickUpMonster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Items with this definition property are never listed by the pet.
constexpr std::int32_t kPickUpNeverProp = 16;
constexpr std::int32_t kPickUpJumpKind = 1100;  // SpaceMove's kind for a jump to the master
// Starting distance for the search in MonPickUpItems; an entry 999 or more cells away (dx + dy) is
// therefore never chosen.
constexpr std::int32_t kPickUpNoBest = 999;

// Keeps empty pieces, so the field positions of an entry stay fixed: "a,,5" gives three pieces.
// Empty text gives one empty piece, never an empty vector.
std::vector<std::string> SplitPickText(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

const TItem* PickUpDef(std::int32_t idx) {
  TItemMagange* m = ItemManager();
  return m ? m->GetItem(idx) : nullptr;
}

// Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
std::int64_t PickRoundEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }
// Converts now to signed before subtracting, so a tick later than now gives a negative number
// instead of a huge one; Run tests for that.
std::int64_t PickSince(Tick now, std::int64_t tick) { return static_cast<std::int64_t>(now) - tick; }

// The order matters: the pointer must pass the null and ValidCret tests before a method is called
// on it.
bool PickUpMasterLive(const TBaseObject* m) { return m && ValidCret(m) && !m->MsgIsGhost(); }

}  // namespace

TPickUpMonster::TPickUpMonster(std::int32_t nRace) : TMonster(nRace) {
  m_nViewRange = 7;
  m_nRunTime = 100;
  m_naimX = -1;
  m_nTargetX = -1;
  m_nLostRange = 15;
  m_PickUpMode = 0;
  m_nType = CRET_PICKUPMON;
  m_boSuperMan = true;
  m_boNoAttackMode = true;
  m_dwActionType |= 2;
  m_CheckItemTick = static_cast<std::int64_t>(GetTickCount64());
}

TPickUpMonster::~TPickUpMonster() { ClearMonItemList(); }

std::int64_t TPickUpMonster::GetBBGoMasterTime() { return g_DataConfig->nBBGoMasterTime; }

void TPickUpMonster::PickUpMonItems(const std::string& sList, bool boClear) {
  if (boClear)
    ClearMonItemList();
  else
    AddMonItemList(sList);
}

// Entries store a cell and an id, not this pointer, so each use looks the item up again and null
// means it can no longer be found there.
TCellItem* TPickUpMonster::FindGroundItem(std::int32_t x, std::int32_t y, std::int64_t nID) const {
  if (!m_PEnvir) return nullptr;
  return nID == -1 ? m_PEnvir->GetItem(x, y) : m_PEnvir->GetItem(x, y, nID);
}

// Each entry is read as fields 1, 2 and 3 for x, y and id; field 0 is ignored. For example
// "a,120,45,7;b,121,45" looks for id 7 at (120,45) and then, with no id given, for the first item
// at (121,45). An entry that finds nothing on the ground is skipped.
void TPickUpMonster::AddMonItemList(const std::string& sItemList) {
  std::vector<std::string> entries = SplitPickText(sItemList, ';');
  std::erase_if(entries, [](const std::string& e) { return e.empty(); });
  if (entries.empty()) return;
  // Making room: the newest ordinary entries give way to the new ones.
  std::unordered_set<std::string> keep;
  // With 50 ordinary entries and 3 new ones, the 3 newest are erased and 47 stay. Entries already
  // marked for deletion go without counting against n, and bIsJP entries are never evicted, so a
  // list full of those gains no room.
  if (m_PIckItemList.size() >= kMaxPickEntries) {
    std::size_t n = std::min(entries.size(), kMaxPickEntries);
    // Walking from the back means an erase shifts no entry still to be visited.
    for (std::size_t i = m_PIckItemList.size(); i-- > 0;) {
      TMonPickUpItemInfo& e = m_PIckItemList[i];
      if (e.nNeedDelete == 1) {
        m_PIckItemList.erase(m_PIckItemList.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (e.bIsJP || n == 0) {
        keep.insert(e.sMapItemMakeIndex);
      } else {
        m_PIckItemList.erase(m_PIckItemList.begin() + static_cast<std::ptrdiff_t>(i));
        --n;
      }
    }
  }
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  for (const std::string& entry : entries) {
    if (m_PIckItemList.size() >= kMaxPickEntries) break;
    std::vector<std::string> f = SplitPickText(entry, ',');
    const std::int32_t x = f.size() > 1 ? StrToIntDef(f[1], 0) : 0;
    const std::int32_t y = f.size() > 2 ? StrToIntDef(f[2], 0) : 0;
    const std::int64_t nID = f.size() > 3 ? StrToInt64Def(f[3], -1) : -1;
    TCellItem* item = FindGroundItem(x, y, nID);
    if (!item) continue;
    const TItem* def = item->ItemObj ? PickUpDef(item->ItemObj->GetwIndex()) : nullptr;
    TMonPickUpItemInfo info;
    // Gold is known by its name and skips the weight and property tests. A cell that is already
    // listed is not listed again for gold.
    if (SameTextAscii(item->Name, "金币")) {
      const bool listed = std::any_of(m_PIckItemList.begin(), m_PIckItemList.end(),
                                      [&](const TMonPickUpItemInfo& e) { return e.nX == x && e.nY == y; });
      if (listed) continue;
      info.nMakeIndex = nID;
    } else {
      if (item->ItemObj && keep.count(item->ItemObj->GetsMakeIndex())) continue;
      TBaseObject* master = MasterHere();
      if (!def || !PickUpMasterLive(master)) continue;
      // Weighs this item alone against what the master can still carry; the weights of entries
      // already listed are not added up. A master without a PlayerCore skips the test.
      if (IPlayerCore* pc = master->PlayerCore(); pc && !pc->IsAddWeightAvailable(def->Weight)) continue;
      if (def->IsContainProp(kPickUpNeverProp)) continue;
      // From here on an ordinary item is tracked by its cell alone, and -1 is also the id sent to
      // the master.
      info.nMakeIndex = -1;
    }
    if (item->ItemObj) {
      info.nMapItemMakeIndex = static_cast<std::int32_t>(item->ItemObj->GetMakeIndex());
      info.sMapItemMakeIndex = item->ItemObj->GetsMakeIndex();
      info.bIsJP = IsJpItem(item->ItemObj.get());
    }
    info.nX = x;
    info.nY = y;
    info.nEquipStep = def ? def->nEquipStep : 0;
    info.nDleteTick = now + kEntryLifeMs;
    m_PIckItemList.push_back(std::move(info));
  }
}

// An entry listed at tick 100000 is due from 130000 on. Expiry is tested only here, so an overdue
// entry can still be chosen until the next sweep.
void TPickUpMonster::CheckMonItemList() {
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  std::erase_if(m_PIckItemList, [now](const TMonPickUpItemInfo& e) {
    return e.nDleteTick < 0 || e.nDleteTick <= now || e.nNeedDelete == 1;
  });
}

// Returns true when this tick belongs to an item: a walking target was set or the master was told.
// False lets FollowStep go on to follow the master.
bool TPickUpMonster::MonPickUpItems() {
  // Only for a master on this world thread (one elsewhere is followed first).
  TBaseObject* master = MasterHere();
  if (m_PIckItemList.empty() || !PickUpMasterLive(master) || master->m_boDeath) return false;
  if (IPlayerCore* pc = master->PlayerCore(); pc && master->CheckPlayer() && (pc->IsDealing() || pc->StallFlag()))
    return false;
  std::int32_t bestDist = kPickUpNoBest, bestStep = 0;
  std::ptrdiff_t best = -1;
  for (std::size_t i = m_PIckItemList.size(); i-- > 0;) {
    TMonPickUpItemInfo& e = m_PIckItemList[i];
    // Only marks the entry; m_NeedCheckList makes the sweep run on a coming pass of Run without
    // waiting for kCheckListMs.
    if (!FindGroundItem(e.nX, e.nY, e.nMakeIndex)) {
      e.nNeedDelete = 1;
      m_NeedCheckList = true;
      continue;
    }
    const std::int32_t dist = std::abs(m_nCurrX - e.nX) + std::abs(m_nCurrY - e.nY);
    if (dist >= bestDist) continue;
    // Going from newest to oldest, an entry wins only if it is strictly nearer and its nEquipStep
    // is not lower. With distance/step 6/0, 4/2 and 3/1 in that order, 4/2 wins: 3/1 is nearer but
    // its step is below 2. At equal distance the newer entry stays.
    if (e.nEquipStep >= bestStep) {
      best = static_cast<std::ptrdiff_t>(i);
      bestDist = dist;
      bestStep = e.nEquipStep;
    }
  }
  if (best < 0) return false;
  const TMonPickUpItemInfo& b = m_PIckItemList[static_cast<std::size_t>(best)];
  bool result = false;
  if (m_PEnvir && m_PEnvir->CanWalk(b.nX, b.nY, false)) {
    m_nTargetX = b.nX;
    m_nTargetY = b.nY;
    result = true;
  }
  // If the cell cannot be walked on and the pet is not on it, this returns false: the entry stays
  // listed and the pet follows its master for now.
  if (m_nCurrX != b.nX || m_nCurrY != b.nY) return result;
  // Copied first because b refers into the vector and the erase below invalidates it.
  const std::int64_t nMakeIndex = b.nMakeIndex;
  const std::int32_t x = b.nX, y = b.nY;
  m_PIckItemList.erase(m_PIckItemList.begin() + best);
  if (PickUpMasterLive(master)) master->Msg().SendMsg(master, RM_PLAY_PICKITEM, 0, x, y, nMakeIndex, "");
  return true;
}

// True lets Run take a step. False ends the walking part of the tick, after a jump, after becoming
// a ghost, or while the master is on another world thread.
bool TPickUpMonster::FollowStep() {
  const Tick now = GetTickCount64();
  if (m_boRunAwayMode) {
    // A run-away time of 0 or less sets no limit here. While the mode lasts, items and master are
    // both ignored.
    if (m_dwRunAwayTime > 0 && PickSince(now, m_dwRunAwayStart) > m_dwRunAwayTime) m_boRunAwayMode = false;
    return true;
  }
  if (MasterElsewhere()) {
    // Its master went to a map of another world thread: only his ghost
    // mark is read here; his thread tells where to jump.
    if (m_Master->MsgIsGhost()) {
      MakeGhost();
      return false;
    }
    FollowMasterElsewhere(kPickUpJumpKind, TMasterFollow::AnyMode);
    return false;
  }
  if (!PickUpMasterLive(m_Master)) {
    // Only a valid master marked as a ghost takes the pet with him; with no master at all the pet
    // stays and may wander.
    if (m_Master && ValidCret(m_Master) && m_Master->m_boGhost) {
      MakeGhost();
      return false;
    }
    return true;
  }
  TBaseObject* master = m_Master;
  // On a mirror map that has ended the pet must leave. Its list is emptied before the jump, since
  // the entries are cells of the map it leaves.
  if (m_PEnvir && m_PEnvir->m_boMirror && m_PEnvir->m_boEnd) {
    if (master->CheckPlayer() && master->m_PEnvir) {
      ClearMonItemList();
      SpaceMove(master->m_sMapName, master->m_nCurrX, master->m_nCurrY, kPickUpJumpKind);
    } else {
      MakeGhost();
    }
    return false;
  }
  if (MonPickUpItems()) {
    SetGotoMasterTick();
    SpacetoMaster();
    return true;
  }
  // Clears the last item's cell, so that without a new target below the pet does not keep walking
  // to it.
  m_nTargetX = -1;
  if (!InBack5PostionOf(master)) {
    std::int32_t x = master->m_nCurrX, y = master->m_nCurrY;
    master->GetBack5Position2(x, y);
    SetTargetXY(x, y);
  }
  const std::int32_t range = g_DataConfig->nBBRecallRange;
  // The test is strict on each axis: with a range of 10, an offset of 10 is still walked and 11
  // causes a jump.
  if (master->m_PEnvir != m_PEnvir || std::abs(master->m_nCurrX - m_nCurrX) > range ||
      std::abs(master->m_nCurrY - m_nCurrY) > range) {
    std::int32_t x = 0, y = 0;
    master->GetBackPosition(x, y);
    ClearMonItemList();
    SpaceMove(master->m_sMapName, x, y, kPickUpJumpKind);
    return false;
  }
  return true;
}

// Every path ends in TMonster::Run; the branches only decide whether the pet's own walking comes
// before it.
void TPickUpMonster::Run() {
  if (m_boGhost || m_boDeath || m_RealboFixedHideMode || m_boStoneMode ||
      HaveDebuff(cNOMOVE | cNOATTCAK | cNOSPELL) || FActorLock) {
    TMonster::Run();
    return;
  }
  if (Think()) {
    TMonster::Run();
    return;
  }
  const Tick now = GetTickCount64();
  if (PickSince(now, m_CheckItemTick) > kCheckListMs || m_NeedCheckList) {
    m_CheckItemTick = static_cast<std::int64_t>(now);
    m_NeedCheckList = false;
    CheckMonItemList();
  }
  const std::int64_t p = MonSpeedPercent(*this);
  // The pause is shortened by p percent: with m_dwWalkWait 1000 and p 20 it ends once more than
  // 800 ms have passed.
  if (m_boWalkWaitLocked) {
    const std::int64_t d = PickSince(now, m_dwWalkWaitTick);
    if (d >= 0 && d > m_dwWalkWait - PickRoundEven(static_cast<double>(m_dwWalkWait) * p / 100.0))
      m_boWalkWaitLocked = false;
  }
  if (!m_boWalkWaitLocked && PickSince(now, m_dwWalkTick) > m_nWalkSpeed) {
    m_dwWalkTick = static_cast<std::int64_t>(now);
    ++m_nWalkCount;
    // With m_nWalkStep 10 and p 20 the limit is 8, so the ninth step starts the pause. That step
    // is still taken, because the lock is only tested before it.
    if (m_nWalkCount > m_nWalkStep - PickRoundEven(static_cast<double>(m_nWalkStep) * p / 100.0)) {
      m_nWalkCount = 0;
      m_boWalkWaitLocked = true;
      m_dwWalkWaitTick = static_cast<std::int64_t>(now);
    }
    if (FollowStep()) {
      // -1 in m_nTargetX means no target cell; the pet then wanders, but only if it has no target
      // creature either.
      if (m_nTargetX != -1)
        GotoTargetXY();
      else if (!Getm_TargetCret())
        Wondering();
    }
  }
  TMonster::Run();
}

}  // namespace quarn
