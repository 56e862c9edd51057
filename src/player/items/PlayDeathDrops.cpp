// What a player loses at death: worn pieces by their drop rates, within the
// per-death budget and the limit on protective (QiDao) pieces, and the bag
// by the bag's own rules; what is lost falls, or vanishes where the map or
// the item says so.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayUseTexts.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"

namespace quarn {

namespace {

// The map event of an item lost at death.
constexpr std::int32_t kBagScatterEvent = 6;
// Worn slots that can be lost, and the scatter range of a worn piece.
constexpr int kLastWornSlot = 150;
constexpr std::int32_t kWornDropRange = 2;
// Definition properties and instance state bits (added value 1).
constexpr std::int32_t kPropAlwaysLost = 7, kPropNeverLost = 14, kPropNeverLost2 = 20, kPropVanishes = 21;
constexpr std::int32_t kStateNeverLost = 32, kStateAlwaysLost = 128, kStateVanishes = 131072;
constexpr std::uint16_t kReservedVanishes = 8;
constexpr std::int32_t kRateWhole = 10000;

// Shared by the worn pieces and the bag, so both are kept on the same fight maps; each caller adds
// its own map flag on top. A boFight3Zone map bars losses only while boFight3ZoneDropItem is off.
bool DeathDropBarred(const TMapFlag& f) {
  return f.boFightZone || (f.boFight3Zone && !f.boFight3ZoneDropItem) || f.boFight4Zone || f.boFIGHT5Zone;
}

// Protection comes from the definition or from this one instance, so a single piece can be
// protected while others of its kind are not. In DropUseItems it outranks the always-lost mark: an
// added value of 160 carries both 128 and 32, and the piece stays.
bool NeverLost(const TItem& s, const TUserItem& it) {
  return s.IsContainProp(kPropNeverLost) || s.IsContainProp(kPropNeverLost2) ||
         (it.GetAddValue(1) & kStateNeverLost) != 0;
}

// CheckRingL is an optional hook; while none is installed, no slot counts as guarded.
bool WornRingGuarded(TPlayObject& p, int slot) {
  const TPlayUseSocial& s = PlayUseSocial();
  return s.CheckRingL && s.CheckRingL(p, slot);
}

}  // namespace

// Mode and shape must match as a pair: mode 5 with shape 31 qualifies, mode 5 with shape 126 does
// not. A null definition gives false, so callers may pass a failed lookup straight in.
bool TPlayObject::IsQiDaoEquip(const TItem* StdItem) {
  if (!StdItem) return false;
  static constexpr std::pair<std::uint16_t, std::uint32_t> kPairs[] = {{5, 31}, {26, 126}, {21, 127}, {23, 128}, {15, 129}};
  for (const auto& [mode, shape] : kPairs)
    if (StdItem->StdMode == mode && StdItem->Shape == shape) return true;
  return false;
}

// Has to run at the start of each death, before the first CheckQiDaoEquip. The counters are zeroed
// before any early return, so a death without a valid killer leaves the maximum at 0 and
// CheckQiDaoEquip then answers false.
void TPlayObject::InitDieQiDaoEquip() {
  m_DieDropQidaoMaxNum = m_DieHaveQidaoNum = m_DieDropQidaoNum = 0;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !ValidCret(m_LastHiter)) return;
  std::int32_t max = 0;
  // The killer's kind picks the setting. A killer that is neither monster nor player, or a setting
  // of 0 or less, leaves max at 0.
  if (m_LastHiter->CheckMon() && cfg->dwSpiritKillByMonDropNum > 0) max = cfg->dwSpiritKillByMonDropNum;
  else if (m_LastHiter->CheckPlayer() && cfg->dwSpiritKillByHumDropNum > 0) max = cfg->dwSpiritKillByHumDropNum;
  // The counter has 16 bits. Clamping turns a setting of 70000 into 65535, where a bare cast would
  // wrap to 4464.
  m_DieDropQidaoMaxNum = static_cast<std::uint16_t>(std::clamp(max, 0, 0xFFFF));
  if (m_DieDropQidaoMaxNum == 0) return;
  TBody::TPageView page = Bodyt().Getpm_UseItems();
  for (int slot = 0; slot <= kLastWornSlot; ++slot)
    if (page[slot] && IsQiDaoEquip(StdItemOf(page[slot]->GetwIndex()))) ++m_DieHaveQidaoNum;
}

// This is a test with side effects: a true answer uses up one place of the limit, and a spared
// piece lowers the worn count. Ask it once per piece and after the cheaper tests, so that a piece
// refused for another reason uses up no place.
bool TPlayObject::CheckQiDaoEquip(const TItem* StdItem) {
  if (m_DieDropQidaoMaxNum == 0 || !IsQiDaoEquip(StdItem)) return false;
  if (m_DieDropQidaoNum >= m_DieDropQidaoMaxNum) return false;
  // While more pieces are worn than may be lost, a draw of 0 spares this one. With a maximum of 2
  // and 5 worn, three spared pieces bring the count down to 2; the draw then stops and the next
  // two pieces pass, so sparing cannot leave the limit unfilled.
  if (m_DieHaveQidaoNum > m_DieDropQidaoMaxNum && m_DieDropQidaoNum < m_DieHaveQidaoNum && GameRandom(2) == 0) {
    --m_DieHaveQidaoNum;
    return false;
  }
  ++m_DieDropQidaoNum;
  return true;
}

// Walks the worn slots twice, first for vanishing and then for falling pieces, and gathers their
// ids in gone. The body is changed only after both walks. True means at least one piece was taken
// off; an exception is logged and gives false.
bool TPlayObject::DropUseItems(TBaseObject* ItemOfCreat) {
  try {
    InitDieQiDaoEquip();
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg || !m_PEnvir) return false;
    const TMapFlag& f = m_PEnvir->Flag;
    const TBodyPowers& pw = BodyPowers();
    if (pw.m_boAngryRing || pw.m_boNoDropUseItem || Abil().GetLevel() < cfg->nDropPlayLevel ||
        f.boNODROPUSEITEMS || DeathDropBarred(f))
      return false;
    TBody::TPageView page = Bodyt().Getpm_UseItems();
    std::vector<std::string> gone;  // make-index texts, removed at the end
    auto listed = [&](const TUserItem& it) {
      return std::find(gone.begin(), gone.end(), it.MakeIndexEx()) != gone.end();
    };
    // Pieces that vanish at death.
    for (int slot = 0; slot <= kLastWornSlot; ++slot) {
      TUserItem* it = page[slot].get();
      const TItem* s = it ? StdItemOf(it->GetwIndex()) : nullptr;
      // An empty slot and an index without a definition both leave s null, which also keeps
      // NeverLost from dereferencing a missing item.
      if (!s || NeverLost(*s, *it) || WornRingGuarded(*this, slot)) continue;
      if ((s->Reserved & kReservedVanishes) == 0 || s->nBindIdx != 0 || !CheckQiDaoEquip(s)) continue;
      gone.push_back(it->MakeIndexEx());
      if (s->btRecordLog) ItemLog(*this, LOG_BodyDrop, *it, it->GetMakeIndex(), 1, 0, "身上装备死亡消失");
    }
    // Pieces that fall, within the per-death budget.
    const bool red = Abil().PKLevel() >= 2;
    // Only the second walk spends the budget; pieces marked by the first walk are free. With a
    // budget of 2, one vanished piece can still be followed by two more losses, and a budget of 0
    // skips the second walk altogether.
    std::int32_t budget = cfg->nHumMaxDropCount;
    const TSideLists* lists = ServiceSideLists();
    for (int slot = 0; slot <= kLastWornSlot && budget > 0; ++slot) {
      TUserItem* it = page[slot].get();
      if (!it || it->GetwIndex() <= 0 || listed(*it) || WornRingGuarded(*this, slot)) continue;
      const TItem* s = StdItemOf(it->GetwIndex());
      if (!s) continue;
      std::int32_t chance = s->GetDropRate(1, red);
      if (s->IsContainProp(kPropAlwaysLost) || (it->GetAddValue(1) & kStateAlwaysLost) != 0) chance = kRateWhole;
      // A draw below the chance loses the piece: at 2500 a draw of 2499 goes on and 2500 keeps it.
      // NeverLost is tested even when the chance was raised to the whole 10000.
      if (GameRandom(kRateWhole) >= chance || NeverLost(*s, *it) || s->nBindIdx > 0) continue;
      if ((lists && lists->InDisableTakeOffList(s->nIdx)) || !CheckQiDaoEquip(s)) continue;
      // The script is asked last, when the piece has passed all other tests, and a stop from it
      // keeps the piece without touching the budget.
      if (FuncNpcCallByStop("@CheckDropUseItems", {std::to_string(slot), std::to_string(s->nIdx)})) continue;
      it = page[slot].get();  // the label may have changed the slot
      if (!it) continue;
      const bool vanish = f.boDELDROPITEM || s->IsContainProp(kPropVanishes) || (it->GetAddValue(1) & kStateVanishes) != 0;
      if (!vanish) {
        // Cleared before each attempt, so that a true value read after a failed drop belongs to
        // this piece and not to an earlier one.
        m_boIsInsure = false;
        if (!DropItemDown(*it, kWornDropRange, true, ItemOfCreat, this, kBagScatterEvent, slot)) {
          if (m_boIsInsure) --budget;  // insured: kept, and still counted
          continue;
        }
      }
      --budget;
      if (m_wRaceServer == 0) gone.push_back(it->MakeIndexEx());
      if (s->btRecordLog && f.boDELDROPITEM) ItemLog(*this, LOG_BodyDrop, *it, it->GetMakeIndex(), 1, 0, "地图掉落消失");
    }
    SetRecal();
    if (gone.empty()) return false;
    // The ids go out while the pieces are still worn, each followed by a semicolon: "a" and "b"
    // become "a;b;".
    if (cfg->nKuafuServer == 1) {
      std::string body;
      for (const std::string& mi : gone) body += mi + ";";
      SendDefMessage(MG_KUAFU_DROPITEM, 0, 0, 0, 0, body);
    }
    for (const std::string& mi : gone) Bodyt().Delitem(mi, true, "唯一ID删除DropUseItems");
    return true;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::DropUseItems", e);
  } catch (...) {
    OutErrorLog("[Exception] TPlayObject::DropUseItems");
  }
  return false;
}

bool TPlayObject::ScatterBagItems(TBaseObject* ItemOfCreat) {
  try {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg || !m_PEnvir) return false;
    const TMapFlag& f = m_PEnvir->Flag;
    if (DeathDropBarred(f) || f.boNODROPITEM) return false;
    if (Abil().GetLevel() < cfg->nDropPlayLevel) return false;
    const TBodyPowers& pw = BodyPowers();
    if (pw.m_boAngryRing || pw.m_boNoDropItem) return false;
    // A PK level of 2 or more, with the setting on, asks the bag for a whole scatter.
    const bool whole = cfg->boDieRedScatterBagAll && Abil().PKLevel() > 1;
    std::vector<std::pair<std::string, std::string>> lost;
    Bagt().DropItem(ItemOfCreat, whole, lost, f.boDELDROPITEM);
    // The bag has already finished its drop here, and lost holds its own strings, so an event that
    // changes the bag cannot disturb this loop. The name and position are set before each call
    // because the event runs once per lost item.
    if (cfg->boMapEvent && MapSideTables().MapEventOn(kBagScatterEvent)) {
      for (const auto& [name, makeIndex] : lost) {
        m_sScatterItemName = name;
        m_nScatterItemX = m_nCurrX;
        m_nScatterItemY = m_nCurrY;
        CheckMapEvent(kBagScatterEvent);
      }
    }
    return !lost.empty();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::ScatterBagItems", e);
  } catch (...) {
    OutErrorLog("[Exception] TPlayObject::ScatterBagItems");
  }
  return false;
}

}  // namespace quarn
