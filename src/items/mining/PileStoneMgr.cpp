// Mining: heaps of stones, ore rolls and the rests of dug spots.
#include "items/mining/PileStoneMgr.h"

#include <algorithm>
#include <atomic>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn {

namespace {
// Holds the pointer without owning it; SetPileStoneMgr neither frees the previous manager nor
// takes over the new one.
std::atomic<TPileStoneMgr*> g_PileStoneMgr{nullptr};
// Five minutes, given to each new heap as its lifetime.
constexpr std::uint32_t kPileStonesLifeMs = 300000;

// Both ends are inclusive and limited to 0..255, so a bound of 300 acts as 255. A low bound above
// the high one matches nothing.
bool InOreRange(std::int32_t roll, std::int32_t lo, std::int32_t hi) {
  lo = std::clamp(lo, 0, 255);
  hi = std::clamp(hi, 0, 255);
  return roll >= lo && roll <= hi && roll <= 255;
}
}  // namespace

TPileStoneMgr* PileStoneMgr() { return g_PileStoneMgr.load(); }
void SetPileStoneMgr(TPileStoneMgr* m) { g_PileStoneMgr.store(m); }

std::size_t TPileStoneMgr::NodeCount() const {
  std::lock_guard g(m_Lock);
  return FPileStoneList.size();
}

// Ranges are tried from gold down to black and the first hit wins where they overlap. A roll
// outside all of them, including one above 255, gives copper.
std::string TPileStoneMgr::MineOreName(std::int32_t roll) {
  auto c = g_DataConfig.Pin();
  if (InOreRange(roll, c->nGoldStoneMin, c->nGoldStoneMax)) return c->sGoldStone;
  if (InOreRange(roll, c->nSilverStoneMin, c->nSilverStoneMax)) return c->sSilverStone;
  if (InOreRange(roll, c->nSteelStoneMin, c->nSteelStoneMax)) return c->sSteelStone;
  if (InOreRange(roll, c->nBlackStoneMin, c->nBlackStoneMax)) return c->sBlackStone;
  return c->sCopperStone;
}

std::string TPileStoneMgr::Mine2OreName(std::int32_t roll) {
  auto c = g_DataConfig.Pin();
  // The rates add up to thresholds: 10, 20 and 30 give the first stone below 10, the second for 10
  // to 29, the third for 30 to 59 and the fourth from 60. The sums are 64-bit so large rates
  // cannot overflow.
  const std::int64_t r1 = c->nMINE2StoneRate_1, r2 = r1 + c->nMINE2StoneRate_2, r3 = r2 + c->nMINE2StoneRate_3;
  if (roll < r1) return c->sMINE2Stone_1;
  if (roll < r2) return c->sMINE2Stone_2;
  if (roll < r3) return c->sMINE2Stone_3;
  return c->sMINE2Stone_4;
}

// One draw on top of the minimum; when the second draw is 0, a third adds a bonus.
std::int32_t TPileStoneMgr::RandomDrua() {
  auto c = g_DataConfig.Pin();
  std::int32_t d = GameRandom(c->nStoneGeneralDuraRate) + c->nStoneMinDura;
  if (GameRandom(c->nStoneAddDuraRate) == 0) d += GameRandom(c->nStoneAddDuraMax);
  return d;
}

void TPileStoneMgr::GiveOre(IBagOwner& avCret, const std::string& name) {
  TItemMagange* mgr = ItemManager();
  auto item = std::make_unique<TUserItem>();
  item->_TempUserID = avCret.OwnerObject()->m_sUserID;
  if (!mgr || !mgr->CopyToUserItemFromName(name, *item, true)) return;  // no such ore: nothing
  // Replaces the full durability copied from the definition; DuraMax keeps the definition's value.
  item->SetDura(RandomDrua());
  avCret.AddItemToBag(item, false, 0, false);
}

void TPileStoneMgr::MakeMine(IBagOwner& avCret, const TBagt& bag) {
  // A full bag ends the attempt before OnMakeMine, so the spot is not charged for ore that could
  // not be carried.
  if (bag.Count() >= avCret.AdvBagSize()) return;
  OnMakeMine(avCret);
  GiveOre(avCret, MineOreName(GameRandom(g_DataConfig->nStoneTypeRate)));
}

void TPileStoneMgr::MakeMine2(IBagOwner& avCret, const TBagt& bag) {
  if (bag.Count() >= avCret.AdvBagSize()) return;
  OnMakeMine(avCret);
  GiveOre(avCret, Mine2OreName(GameRandom(g_DataConfig->nMINE2MakeRate)));
}

// Counts one ore against the spot, identified by map name and the player's cell. With nMakeMineNum
// at 3, the first ore adds the node, the second raises it to 2 and the third stamps nCDTick, which
// starts the rest.
void TPileStoneMgr::OnMakeMine(IBagOwner& avCret) {
  TBaseObject* o = avCret.OwnerObject();
  const std::string map = o->m_PEnvir ? o->m_PEnvir->sMapName : std::string();
  std::lock_guard g(m_Lock);
  for (std::size_t i = FPileStoneList.size(); i-- > 0;) {
    TPileStoneNode& n = FPileStoneList[i];
    if (n.sMapName != map || n.nX != o->m_nCurrX || n.nY != o->m_nCurrY) continue;
    ++n.nNum;
    if (n.nNum >= g_DataConfig->nMakeMineNum) n.nCDTick = GetTickCount64();
    return;
  }
  FPileStoneList.push_back({map, o->m_nCurrX, o->m_nCurrY, 1, 0});
}

// A spot with no node, or one still counting, may be mined. The lock is released on return, which
// matters because OnMakeMine takes the same non-recursive mutex later in the strike.
bool TPileStoneMgr::CanMakeMine(IBagOwner& avCret) {
  TBaseObject* o = avCret.OwnerObject();
  const std::string map = o->m_PEnvir ? o->m_PEnvir->sMapName : std::string();
  std::lock_guard g(m_Lock);
  for (const TPileStoneNode& n : FPileStoneList)
    if (n.sMapName == map && n.nX == o->m_nCurrX && n.nY == o->m_nCurrY && n.nCDTick != 0) return false;
  return true;
}

// A strike first grows or creates the heap, then rolls for ore, then runs the script and finally
// tells clients. The result reports the ore roll, so it is true even if a full bag or an unknown
// ore name meant nothing was given.
bool TPileStoneMgr::PileStones(IBagOwner& avCret, const TBagt& bag, std::int32_t, std::int32_t) {
  TBaseObject* o = avCret.OwnerObject();
  TEnvirnoment* envir = o ? o->m_PEnvir : nullptr;
  if (!envir) return false;
  const TMapFlag& f = envir->Flag;
  if (!f.boMINE && !f.boMINE2 && !f.boMINE3) return false;
  auto cfg = g_DataConfig.Pin();
  if (cfg->boMapEvent) avCret.CheckMapEvent(9);
  TCellEvent* ev = envir->GetEvent(o->m_nCurrX, o->m_nCurrY);
  if (GameRandom(cfg->nMakeMineHitRate) == 0) {
    if (!ev) {
      auto pile = std::make_unique<TPileStones>(envir, o->m_nCurrX, o->m_nCurrY, ET_PILESTONES, kPileStonesLifeMs);
      // The raw pointer is taken before ownership moves to the event manager. Without a manager
      // the heap dies at the end of this block, so ev is reset to avoid a dangling pointer.
      ev = pile.get();
      if (envir->EventManage)
        envir->EventManage->AddEvent(std::move(pile));
      else
        ev = nullptr;
    } else if (ev->m_nEventType == ET_PILESTONES) {
      if (auto* p = dynamic_cast<TPileStones*>(ev)) p->AddEventParam();
    }
  }
  // Read after the growth above, so clients get the current heap size; another kind of event on
  // the cell leaves it 0.
  std::int32_t stage = 0;
  if (ev && ev->m_nEventType == ET_PILESTONES)
    if (auto* p = dynamic_cast<TPileStones*>(ev)) stage = p->m_nEventParam;
  bool result = false;
  if (GameRandom(cfg->nMakeMineRate) == 0 && CanMakeMine(avCret)) {
    if (f.boMINE)
      MakeMine(avCret, bag);
    else if (f.boMINE2)
      MakeMine2(avCret, bag);
    result = true;
  }
  // Runs on every strike of such a map, whether or not the ore roll succeeded.
  if (f.boMINE3) avCret.FuncNpcCall("@MakeMine3", {});
  // Clients see the event's registry id, never its address.
  if (ev) {
    const auto* te = dynamic_cast<const TEvent*>(ev);
    o->Msg().SendRefMsg(RM_BUTCH, 1, stage, te ? te->FStru.Ident : 0, 0, std::string_view());
  }
  return result;
}

void TPileStoneMgr::Run() {
  const Tick now = GetTickCount64();
  // Seconds become milliseconds in 32-bit arithmetic: 60 gives 60000, but 2147484 wraps to a
  // negative number, and a negative time ends every rest on the next run.
  const std::int64_t cd = static_cast<std::int64_t>(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(g_DataConfig->nMakeMineCDTime) * 1000u));
  std::lock_guard g(m_Lock);
  try {
    // Going backwards keeps the positions still to be visited valid after an erase.
    for (std::size_t i = FPileStoneList.size(); i-- > 0;) {
      const TPileStoneNode& n = FPileStoneList[i];
      if (n.nCDTick == 0) continue;
      // Removing the whole node also drops its count, so the next ore there starts again at 1.
      if (cd < 0 || TickSince(now, n.nCDTick) > static_cast<Tick>(cd))
        FPileStoneList.erase(FPileStoneList.begin() + static_cast<std::ptrdiff_t>(i));
    }
  } catch (const std::exception& e) {
    OutErrorLog(std::string("TPileStoneMgr.Run: ") + e.what());
  }
}

}  // namespace quarn
