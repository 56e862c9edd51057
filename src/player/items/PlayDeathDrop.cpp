// What a dying player loses: worn pieces (only protective QiDao pieces,
// within the configured number for the kind of killer) and bag items, each
// to the ground or vanishing by the map's and the item's rules.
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
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayUseTexts.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"

namespace quarn {

namespace {

// Inclusive: the loops below visit slots 0 to 150.
constexpr std::int32_t kDeathLastSlot = 150;
// Item states of additional value 1.
constexpr std::int32_t kStateNeverLost = 32, kStateAlwaysLost = 128, kStateVanish = 131072;
// The definition's Reserved bit of a piece that vanishes on death.
constexpr std::uint16_t kReservedVanish = 8;
// Chances count in ten-thousandths, so 250 means 2.5 percent. A roll reaches 9999 at most, so this
// value makes the roll succeed every time.
constexpr std::int32_t kDropRateAll = 10000;
// The map event of a death scatter.
constexpr std::int32_t kMapEventScatter = 6;

// Shared by the worn and the bag losses. A boFight3Zone map protects only while its drop switch is
// off.
bool NoLossZone(const TMapFlag& f) {
  return f.boFightZone || (f.boFight3Zone && !f.boFight3ZoneDropItem) || f.boFight4Zone || f.boFIGHT5Zone;
}

bool NeverLost(const TItem& std, const TUserItem& item) {
  return std.IsContainProp(14) || std.IsContainProp(20) || (item.GetAddValue(1) & kStateNeverLost);
}

// Asks a hook that may not be set; without it no slot counts as protected.
bool ProtectedRing(TPlayObject& p, std::int32_t nSlot) {
  const TPlayUseSocial& s = PlayUseSocial();
  return s.CheckRingL && s.CheckRingL(p, nSlot);
}

void BodyDropLog(TPlayObject& p, const TUserItem& item, const std::string& sText) {
  ItemLog(p, LOG_BodyDrop, item, item.GetMakeIndex(), StackPieces(item.GetnOverLap()), 0, sText);
}

}  // namespace

// Mode and shape must match as a pair: 5 with 31 qualifies, 5 with 126 does not.
bool TPlayObject::IsQiDaoEquip(const TItem* StdItem) {
  if (!StdItem) return false;
  static constexpr std::pair<std::uint16_t, std::uint16_t> kPairs[] = {{5, 31}, {26, 126}, {21, 127}, {23, 128},
                                                                       {15, 129}};
  for (const auto& [mode, shape] : kPairs)
    if (StdItem->StdMode == mode && StdItem->Shape == shape) return true;
  return false;
}

// Resets the three death counters and sets the allowance by the kind of killer. Each early return
// leaves the allowance at 0, with which CheckQiDaoEquip refuses every piece.
void TPlayObject::InitDieQiDaoEquip() {
  m_DieDropQidaoMaxNum = m_DieHaveQidaoNum = m_DieDropQidaoNum = 0;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !m_LastHiter || !ValidCret(m_LastHiter)) return;
  // The cap keeps the cast from wrapping: 70000 would turn into 4464 in 16 bits.
  if (m_LastHiter->CheckMon() && cfg->dwSpiritKillByMonDropNum > 0)
    m_DieDropQidaoMaxNum = static_cast<std::uint16_t>(std::min(cfg->dwSpiritKillByMonDropNum, 65535));
  else if (m_LastHiter->CheckPlayer() && cfg->dwSpiritKillByHumDropNum > 0)
    m_DieDropQidaoMaxNum = static_cast<std::uint16_t>(std::min(cfg->dwSpiritKillByHumDropNum, 65535));
  if (m_DieDropQidaoMaxNum == 0) return;
  TBody::TPageView slots = Bodyt().Getpm_UseItems();
  for (std::int32_t i = 0; i <= kDeathLastSlot; ++i)
    if (slots[i] && slots[i]->GetwIndex() > 0 && IsQiDaoEquip(StdItemOf(slots[i]->GetwIndex())))
      ++m_DieHaveQidaoNum;
}

// Not a plain test: a true result already counts the piece against the allowance, and a refusal
// can lower the count of worn pieces. Callers therefore put it last in their conditions.
bool TPlayObject::CheckQiDaoEquip(const TItem* StdItem) {
  if (m_DieDropQidaoMaxNum == 0 || !IsQiDaoEquip(StdItem)) return false;
  if (m_DieDropQidaoNum >= m_DieDropQidaoMaxNum) return false;
  // A coin toss spreads the loss over the slots instead of favouring the low ones. With an
  // allowance of 1 and 3 pieces worn, two skips bring the count to 1; the toss then no longer
  // applies and the third piece is taken.
  if (m_DieHaveQidaoNum > m_DieDropQidaoMaxNum && m_DieDropQidaoNum < m_DieHaveQidaoNum && GameRandom(2) != 0) {
    --m_DieHaveQidaoNum;
    return false;
  }
  ++m_DieDropQidaoNum;
  return true;
}

// Works in two passes, first the pieces whose definition makes them vanish, then the random drops.
// Both only collect make indices, and the body is changed at the end. True means at least one
// piece was removed.
bool TPlayObject::DropUseItems(TBaseObject* BaseObject) {
  try {
    // Has to run before either pass, or the counters of an earlier death would still apply.
    InitDieQiDaoEquip();
    const TGameConfig* cfg = g_DataConfig.Get();
    const TBodyPowers& pw = BodyPowers();
    if (!cfg || !m_PEnvir || pw.m_boAngryRing || pw.m_boNoDropUseItem || Level() < cfg->nDropPlayLevel) return false;
    const TMapFlag& flag = m_PEnvir->Flag;
    if (flag.boNODROPUSEITEMS || NoLossZone(flag)) return false;
    const TSideLists* lists = ServiceSideLists();
    std::vector<std::pair<std::string, std::string>> removed;  // name, make index
    // Pieces chosen in the first pass stay on the body until the end, so the second pass has to
    // recognise and skip them.
    auto listed = [&](const TUserItem& it) {
      for (const auto& r : removed)
        if (r.second == it.MakeIndexEx()) return true;
      return false;
    };
    TBody::TPageView slots = Bodyt().Getpm_UseItems();
    for (std::int32_t i = 0; i <= kDeathLastSlot; ++i) {
      TUserItem* it = slots[i].get();
      const TItem* std = it ? StdItemOf(it->GetwIndex()) : nullptr;
      if (!std || NeverLost(*std, *it) || ProtectedRing(*this, i)) continue;
      // This pass rolls no drop chance and leaves the budget alone, but it shares the allowance in
      // CheckQiDaoEquip with the second pass.
      if (!(std->Reserved & kReservedVanish) || std->nBindIdx != 0 || !CheckQiDaoEquip(std)) continue;
      removed.emplace_back(std->Name, it->MakeIndexEx());
      if (std->btRecordLog) BodyDropLog(*this, *it, "身上装备死亡消失");
    }
    const bool red = Abil().PKLevel() >= 2;
    // Limits the second pass only; at 0 its loop does not run.
    std::int32_t budget = cfg->nHumMaxDropCount;
    for (std::int32_t i = 0; i <= kDeathLastSlot && budget > 0; ++i) {
      slots = Bodyt().Getpm_UseItems();  // a label may have changed the body
      TUserItem* it = slots[i].get();
      if (!it || it->GetwIndex() <= 0 || listed(*it) || ProtectedRing(*this, i)) continue;
      const TItem* std = StdItemOf(it->GetwIndex());
      if (!std) continue;
      std::int32_t chance = std->GetDropRate(1, red);
      if (std->IsContainProp(7) || (it->GetAddValue(1) & kStateAlwaysLost)) chance = kDropRateAll;
      if (GameRandom(kDropRateAll) >= chance) continue;
      // Tested after the forced chance, so protection wins: a piece with both state 32 and state
      // 128 is kept.
      if (NeverLost(*std, *it) || std->nBindIdx > 0 || (lists && lists->InDisableTakeOffList(std->nIdx)) ||
          !CheckQiDaoEquip(std))
        continue;
      // Copied before the label runs, since the script may remove the piece and leave the pointer
      // invalid. The slot is read again afterwards and compared with this text.
      const std::string mi = it->MakeIndexEx();
      if (FuncNpcCallStop("@CheckDropUseItems", {std::to_string(i), std::to_string(std->nIdx)})) continue;
      slots = Bodyt().Getpm_UseItems();
      it = slots[i].get();
      if (!it || it->MakeIndexEx() != mi) continue;  // the label took it
      const bool vanish = flag.boDELDROPITEM || std->IsContainProp(21) || (it->GetAddValue(1) & kStateVanish);
      if (!vanish) {
        // Cleared for each piece because it is read right after the drop; a value left from an
        // earlier piece would use up budget wrongly.
        m_boIsInsure = false;
        if (!TBaseObject::DropItemDown(*it, 2, true, BaseObject, this, kMapEventScatter, i)) {
          if (m_boIsInsure) --budget;  // insured and kept: it still counts
          continue;                   // no free cell: kept and not counted
        }
      }
      --budget;
      if (m_wRaceServer == 0) removed.emplace_back(std->Name, mi);
      if (std->btRecordLog && flag.boDELDROPITEM) BodyDropLog(*this, *it, "地图掉落消失");
    }
    // Set even when no piece was removed.
    m_boRecal = true;
    if (removed.empty()) return false;
    if (cfg->nKuafuServer == 1) {
      std::string body;
      // Each index ends with a semicolon, the last one too: A and B give "A;B;".
      for (const auto& r : removed) body += r.second + ";";
      SendDefMessage(MG_KUAFU_DROPITEM, 0, 0, 0, 0, body);
    }
    for (const auto& r : removed) Bodyt().Delitem(r.second, true, "唯一ID删除DropUseItems");
    return true;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::DropUseItems ", e);
  }
  return false;
}

// Bagt().DropItem chooses the bag items and reports them in lost; this method checks the map and
// player rules before and raises the map events after. True means something was lost, whether or
// not an event ran.
bool TPlayObject::ScatterBagItems(TBaseObject* ItemOfCreat) {
  try {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg || !m_PEnvir) return false;
    const TMapFlag& flag = m_PEnvir->Flag;
    const TBodyPowers& pw = BodyPowers();
    if (NoLossZone(flag) || flag.boNODROPITEM || Level() < cfg->nDropPlayLevel || pw.m_boAngryRing ||
        pw.m_boNoDropItem)
      return false;
    // With the switch on, PK level 2 qualifies and level 1 does not.
    const bool whole = cfg->boDieRedScatterBagAll && Abil().PKLevel() > 1;
    std::vector<std::pair<std::string, std::string>> lost;
    Bagt().DropItem(ItemOfCreat, whole, lost, flag.boDELDROPITEM);
    for (const auto& l : lost) {
      if (!cfg->boMapEvent || !MapSideTables().MapEventOn(kMapEventScatter)) continue;
      // Name and position are stored first because CheckMapEvent receives only the event number.
      // Each lost item raises its own event.
      m_sScatterItemName = l.first;
      m_nScatterItemX = m_nCurrX;
      m_nScatterItemY = m_nCurrY;
      CheckMapEvent(kMapEventScatter);
    }
    return !lost.empty();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::ScatterBagItems ", e);
  }
  return false;
}

}  // namespace quarn
