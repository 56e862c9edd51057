// Trade and item questions about a player, and two small client reports
// (recommended equipment, an empty potion slot).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseBag.h"
#include "world/abil/MyAbil.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "foundation/wire/idents/GameCodes.h"

namespace quarn {

namespace {

constexpr std::int32_t kDealRange = 8;
constexpr std::size_t kBetterEquipMax = 20;

bool Gone(const TPlayObject* p) { return p == nullptr || p->m_boGhost; }

// Drops empty pieces: "a,,b," gives a and b, and an empty text gives an empty list.
std::vector<std::string> CommaList(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

// Every cell of the square around (nX, nY) on the player's map is looked at;
// the target answers when it stands there live and not a ghost.
bool TPlayObject::CretInNearXY(const TBaseObject* TargeTBaseObject, std::int32_t nX, std::int32_t nY,
                               std::int32_t range) const {
  // Range 0 looks at the one cell (nX, nY), range 2 at 25 cells.
  if (m_PEnvir == nullptr || TargeTBaseObject == nullptr || range < 0) return false;
  for (std::int32_t x = nX - range; x <= nX + range; ++x) {
    for (std::int32_t y = nY - range; y <= nY + range; ++y) {
      TMapCellinfo* cell = m_PEnvir->GetMapCellInfo(x, y);
      if (cell == nullptr || cell->ObjList == nullptr) continue;
      for (const TOSObject* o : *cell->ObjList) {
        // The type is tested first, since only a moving object is read as a creature.
        if (o == nullptr || o->btType != OS_MOVINGOBJECT) continue;
        const TCellCreature* c = o->Creature();
        if (!Valid(c) || c->m_boGhost) continue;
        if (static_cast<const TCellCreature*>(TargeTBaseObject) == c) return true;
      }
    }
  }
  return false;
}

// Returns 0 when the two may trade, else the code of the first test that fails, so the order
// decides which reason is reported. With boDealFaceToFace set, 0 comes back before anything is
// looked at and says nothing about the pair.
std::int32_t TPlayObject::CheckTransaction(TPlayObject* trans1, TPlayObject* trans2, bool isAllCheck) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boDealFaceToFace) return 0;
  if (Gone(trans2)) return -1;
  if (!trans1) return -1;
  // Only the full check asks whether either side is already dealing or both are the same player.
  if (isAllCheck) {
    if (UseDealing(*trans1)) return -5;
    if (UseDealing(*trans2)) return -6;
    if (trans1 == trans2) return -7;
  }
  // The distance is measured per axis: 8 cells in x and 8 in y still pass, 9 in either gives -8.
  // Different maps give the same code.
  if (trans1->m_PEnvir != trans2->m_PEnvir || std::abs(trans1->m_nCurrX - trans2->m_nCurrX) > kDealRange ||
      std::abs(trans1->m_nCurrY - trans2->m_nCurrY) > kDealRange)
    return -8;
  const bool fightDeal = cfg && cfg->boFightDeal;
  if (fightDeal && trans1->m_boFightFlag) return -9;
  if (fightDeal && trans2->m_boFightFlag) return -10;
  if (trans1->m_boDeath) return -11;
  if (trans2->m_boDeath) return -12;
  if (!trans1->m_boCanDealEX) return -13;
  if (!trans2->m_boCanDealEX) return -14;
  return 0;
}

// The list is resolved to items first, so an entry whose item is no longer found cannot match.
bool TPlayObject::CheckDealItem(const std::string& avMakeIndex) {
  for (const std::string& id : m_DealItemList) {
    const TUserItem* it = GetItemObj(id);
    if (it && it->GetsMakeIndex() == avMakeIndex) return true;
  }
  return false;
}

bool TPlayObject::IsStallItem(const TUserItem* avUserItem) const {
  if (!TCellCreature::m_boStallFlag || !avUserItem) return false;
  const std::string id = avUserItem->FStru.ToAnsiString();
  for (const TStallInfo& e : m_StallList)
    if (e.sItemGuid == id) return true;
  return false;
}

// A quarter of wSpell per level, counted from one, plus a fixed part. Under the default rounding
// mode halves go to the even number: wSpell 10 at level 0 gives 2.5 and so 2, at level 2 it gives
// 7.5 and so 8.
std::int32_t TPlayObject::GetSpellPoint(const TUserMagic& UserMagic) {
  const TMagic* m = UserMagic.MagicInfo.get();
  if (!m) return 0;
  return static_cast<std::int32_t>(std::nearbyint(m->wSpell / 4.0 * (UserMagic.btLevel + 1))) + m->btDefSpell;
}

// btLevelUp counts from one and is capped at the last entry: 5 with three entries reads index 2.
// Returns -1 when there is no icon to show.
std::int32_t TPlayObject::GetMagicLevelUpIcon(const TUserMagic* UserMagic) {
  if (!UserMagic || UserMagic->btLevelUp == 0) return -1;
  const TMagic* m = UserMagic->MagicInfo.get();
  if (!m || m->iLevelUp.empty()) return -1;
  const std::size_t i = std::min<std::size_t>(UserMagic->btLevelUp, m->iLevelUp.size()) - 1;
  return m->iLevelUp[i].LevelUpIcon;
}

void TPlayObject::ClientBetterEquip(const std::string& avMsg) {
  m_TempBetterEquipList = CommaList(avMsg);
  // An empty or too long report leaves m_BetterEquipList and its text as they were.
  if (m_TempBetterEquipList.empty() || m_TempBetterEquipList.size() > kBetterEquipMax) return;
  for (const std::string& mi : m_TempBetterEquipList) {
    if (std::find(m_BetterEquipList.begin(), m_BetterEquipList.end(), mi) != m_BetterEquipList.end()) continue;
    // The ids come from the client, so only those found in the bag as real items are kept.
    const TUserItem* it = UseBagFind(*this, mi);
    if (it && it->GetwIndex() > 0) m_BetterEquipList.push_back(mi);
  }
  // The text is rebuilt from the whole list, which also holds the ids of earlier reports.
  FBetterEquip.clear();
  for (std::size_t i = 0; i < m_BetterEquipList.size(); ++i) {
    if (i) FBetterEquip += ',';
    FBetterEquip += m_BetterEquipList[i];
  }
}

void TPlayObject::ClientUsedUpMed(std::int32_t avFlag) {
  // Values from -8 to -2 are dropped; -1, 0 and positive ones are stored before the script runs,
  // so it can read them.
  if (avFlag >= -8 && avFlag <= -2) return;
  m_UsedUpMed = avFlag;
  FuncNpcCallEx("@UsedUpMed", {});
}

}  // namespace quarn
