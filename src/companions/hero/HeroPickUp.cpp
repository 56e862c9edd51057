// The hero picks up, on its own, ground items its master sees whose names
// are on the hero pick-up list.
//
// The master's view of the ground is the ground within its view range, read
// cell by cell (columns from the west, each from the north): that order is
// the list order in which the first fitting item wins over nearer ones.
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "companions/hero/HeroItems.h"
#include "companions/hero/HeroItemsUtil.h"
#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/items/PlayGroundItems.h"
#include "player/items/PlayItemUtil.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::int32_t kHeroPickFar = 999;
constexpr std::int32_t kHeroPropNoHeroPick = 16;
constexpr std::int32_t kHeroPickViewDefault = 12;
constexpr const char kHeroGoldLimitHint[] = "你的金币到达限额，英雄不能继续捡取";
constexpr const char kHeroBagsFullHint[] = "你的包裹已满，英雄不能继续捡取";

// The owner of a ground item lets the hero take it: nobody, the master, or
// a member of the master's group.
bool HeroOwnerAllows(TPlayObject& master, TBaseObject* owner) {
  if (!owner || owner == &master) return true;
  if (!ValidCret(owner)) return false;
  auto* op = dynamic_cast<TPlayObject*>(owner);
  ICreatureGroup* group = master.Group();
  return op && op->Group() && group && group->IsGroupMember(op->m_sUserID);
}

// ASCII letters compared without case (GetHeroPickItems' rule).
bool HeroSameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void HeroSeenItems(TPlayObject& master, std::vector<THeroSeenItem>& out) {
  out.clear();
  TEnvirnoment* e = master.m_PEnvir;
  out.reserve(64);
  if (!e) return;
  const std::int32_t r = master.m_nViewRange > 0 ? master.m_nViewRange : kHeroPickViewDefault;
  for (std::int32_t x = master.m_nCurrX - r; x <= master.m_nCurrX + r; ++x)
    for (std::int32_t y = master.m_nCurrY - r; y <= master.m_nCurrY + r; ++y)
      if (TCellItem* it = e->GetItem(x, y)) out.push_back({x, y, it});
}

bool HeroPickChoose(THeroObject& h, TPlayObject& master, const std::vector<THeroSeenItem>& seen, Tick now,
                    THeroSeenItem& chosen) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t goldMax = cfg ? cfg->nGoldNumMax : 0;
  auto hint = [&](const char* text) {
    if (now - h.m_dwHintMsgTick < kHeroHintMs) return;
    h.m_dwHintMsgTick = now;
    h.SysMsg(std::string(text), c_Red, t_Hint);
  };
  // The pick-up list read once for the whole walk.
  const std::vector<std::string> names = g_HeroPickItemsList ? g_HeroPickItemsList->Lines() : std::vector<std::string>{};
  auto listed = [&](const std::string& name) {
    for (const std::string& n : names)
      if (HeroSameNameNoCase(n, name)) return true;
    return false;
  };
  for (const THeroSeenItem& s : seen) {
    TCellItem* mi = s.item;
    if (!mi || mi->Name.empty() || !listed(mi->Name) || !HeroOwnerAllows(master, mi->OfBaseObject)) continue;
    if (IsGoldPile(*mi)) {
      if (static_cast<std::int64_t>(master.m_nGold) + mi->Count > goldMax) {
        hint(kHeroGoldLimitHint);
        continue;
      }
    } else if (!h.IsEnoughBag(1) && !master.IsEnoughBag(1)) {
      hint(kHeroBagsFullHint);
      continue;
    }
    if (std::abs(s.x - h.m_nCurrX) + std::abs(s.y - h.m_nCurrY) >= kHeroPickFar) continue;
    chosen = s;
    return true;
  }
  return false;
}

bool THeroObject::MonPickItem() {
  TPlayObject* master = MasterPlayer();
  if (!master || !m_PEnvir || master->m_PEnvir != m_PEnvir) return false;
  // Nothing to look for while the pick-up list is empty.
  if (!g_HeroPickItemsList || g_HeroPickItemsList->Count() == 0) return false;
  try {
    std::vector<THeroSeenItem> seen;
    HeroSeenItems(*master, seen);
    THeroSeenItem s;
    if (!HeroPickChoose(*this, *master, seen, GetTickCount64(), s)) return false;
    if (m_nCurrX != s.x || m_nCurrY != s.y) {
      if (!m_PEnvir->CanWalk(s.x, s.y, true)) return false;
      m_nTargetX = s.x;
      m_nTargetY = s.y;
      return true;
    }
    if ((IsEnoughBag(1) || master->IsEnoughBag(1)) && HeroPickUpItem(s.x, s.y, s.item)) m_dwWalkTick = 0;
    return true;
  } catch (const std::exception& e) {
    OutDebugLog(std::string("MonPickItem Error ") + e.what());
    return false;
  }
}

bool THeroObject::HeroPickUpItem(std::int32_t nX, std::int32_t nY, TCellItem* item) {
  TPlayObject* master = MasterPlayer();
  if (!master || !m_PEnvir || !item) return false;
  // The entry must still be that very item on the cell.
  if (m_PEnvir->GetItem(nX, nY, item->nID) != item) return false;
  if (IsGoldPile(*item)) {
    std::unique_ptr<TCellItem> pile = TakeOffCell(m_PEnvir, nX, nY, item);
    if (!pile) return false;
    if (master->IncGold(static_cast<std::uint64_t>(std::max(0, pile->Count)), "IncGold")) return true;
    PutBackOnCell(m_PEnvir, nX, nY, std::move(pile));
    return false;
  }
  const int dest = IsEnoughBag(1) ? 1 : master->IsEnoughBag(1) ? 2 : 0;
  if (dest == 0) return false;
  std::unique_ptr<TCellItem> ground = TakeOffCell(m_PEnvir, nX, nY, item);
  if (!ground) return false;
  const TItem* std = ground->ItemObj ? StdItemOf(ground->ItemObj->GetwIndex()) : nullptr;
  if (!std || std->IsContainProp(kHeroPropNoHeroPick)) {
    PutBackOnCell(m_PEnvir, nX, nY, std::move(ground));
    return false;
  }
  auto copy = std::make_unique<TUserItem>();
  copy->CloneFrom(ground->ItemObj.get());
  TPlayObject& to = dest == 1 ? static_cast<TPlayObject&>(*this) : *master;
  to.BeforeAdditemtoBag(*copy, false);
  TUserItem shown;
  shown.CloneFrom(copy.get());
  const bool added = dest == 1 ? AddItemToHeroBag(copy, true) || !copy : master->AddItemToBag(copy, true, 0, false);
  if (!added && copy) {
    PutBackOnCell(m_PEnvir, nX, nY, std::move(ground));
    return false;
  }
  if (std->btRecordLog)
    ItemLog(*this, LOG_Pick, shown, shown.GetMakeIndex(), StackPieces(shown.GetnOverLap()), 0,
            " 英雄拾取|" + std::to_string(dest));
  return true;
}

}  // namespace quarn
