// Automatic pick-up: the client's list of ground items around the player
// (DoAutoPickUpItems), the one item the pick-up pet reached
// (DoMonAutoPickUpItems), the cross server's served list
// (DoKFAutoPickUpItems) and the player's never-pick names.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/items/PlayGroundItems.h"
#include "player/items/PlayItemUtil.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"

namespace quarn {

namespace {

constexpr std::int32_t kPickUpMonType = 88;  // OBJ_PICKUPMON
// The longest request list served; the rest is ignored.
constexpr std::size_t kMaxAutoPickEntries = 200;

// One requested ground item. With hasId the cell is searched for that very item, without it just
// by place.
struct TPickEntry {
  std::string name;
  std::int32_t x = 0, y = 0;
  std::int64_t id = -1;
  bool hasId = false;
};

// Records are parted by ';' and fields by ',': name, x, y and perhaps an id.
// "Sword,10,12,77;;Gold,3" gives one entry, as the empty record and the one with two fields are
// dropped. The limit counts kept entries.
std::vector<TPickEntry> ParsePickList(const std::string& text, bool withIds) {
  std::vector<TPickEntry> out;
  const std::string_view all(text);
  std::size_t at = 0;
  while (at < all.size() && out.size() < kMaxAutoPickEntries) {
    std::size_t end = all.find(';', at);
    // The last record needs no closing ';'.
    if (end == std::string_view::npos) end = all.size();
    const std::string_view rec = all.substr(at, end - at);
    at = end + 1;
    if (rec.empty()) continue;
    std::string_view f[4];
    std::size_t fields = 0;
    for (std::size_t s = 0;;) {
      const std::size_t c = rec.find(',', s);
      // Fields past the fourth are counted but not stored, so a longer record is still read by its
      // first four.
      if (fields < std::size(f)) f[fields] = rec.substr(s, c == std::string_view::npos ? std::string_view::npos : c - s);
      ++fields;
      if (c == std::string_view::npos) break;
      s = c + 1;
    }
    if (fields < 3) continue;
    TPickEntry e;
    e.name = std::string(f[0]);
    // An unreadable coordinate becomes -1 and the entry is kept; Take then judges it like any
    // other place.
    e.x = StrToIntDef(f[1], -1);
    e.y = StrToIntDef(f[2], -1);
    if (withIds && fields >= 4) {
      // A missing, unreadable or negative id leaves hasId false, and the lookup falls back to the
      // cell alone.
      e.id = StrToInt64Def(f[3], -1);
      e.hasId = e.id >= 0;
    }
    out.push_back(std::move(e));
  }
  return out;
}

TBaseObject* PickUpPet(TPlayObject& p) {
  // Searched from the end, so the last matching pet in the list wins. ValidCret comes before the
  // type is read, because the list may still hold a creature that is gone.
  for (auto it = p.m_SlaveList.rbegin(); it != p.m_SlaveList.rend(); ++it)
    if (*it && ValidCret(*it) && (*it)->m_nType == kPickUpMonType) return *it;
  return nullptr;
}

// Client is the player's own list, Pet the one item a pet reached, Cross the served list. The kind
// decides which tests, scripts and answers apply.
enum class TPickKind { Client, Pet, Cross };

// The state of one request: Take handles the entries one by one and gathers the results, Answer
// sends them. A failed item lets the request go on, while a full bag or a script's veto ends it.
struct TPickRun {
  TPlayObject& p;
  TPickKind kind;
  // Centre of the allowed area: the player's cell, or the pet's when the pet does the picking.
  std::int32_t refX = 0, refY = 0;
  std::int32_t area = kAutoPickAreaMax;
  std::string hides, picked;
  bool failed = false;
  bool bagFull = false;
  bool vetoed = false;

  void NotePicked(std::int32_t idx, std::int32_t x, std::int32_t y) {
    if (!picked.empty()) picked += ';';
    // An int32 needs at most 11 characters, so three numbers and two commas fit in the 40.
    // to_chars writes no end mark, hence the append by range.
    char buf[40];
    char* at = std::to_chars(buf, buf + 12, idx).ptr;
    *at++ = ',';
    at = std::to_chars(at, at + 12, x).ptr;
    *at++ = ',';
    at = std::to_chars(at, at + 12, y).ptr;
    picked.append(buf, at);
  }
  void NoteHide(std::int64_t id, std::int32_t x, std::int32_t y) {
    if (!hides.empty()) hides += '/';
    hides += HideItemRecord(id, x, y);
  }

  // The automatic pick-up's ownership rules (no guild or group rights).
  bool Allowed(const TCellItem& mi) const {
    const TGameConfig& cfg = *g_DataConfig.Get();
    const Tick elapsed = TickSince(GetTickCount64(), mi.dwCanPickUpTick);
    // What the player dropped is not picked straight up again: with an area of 3 or more it must
    // lie at least 3 cells away, with a smaller area just off the player's own cell.
    if (mi.iDropOwnerType == 1 && mi.DropBaseObject == &p) {
      const std::int32_t d = std::max(std::abs(mi.MapCellX - p.m_nCurrX), std::abs(mi.MapCellY - p.m_nCurrY));
      if (d < (area < 3 ? 1 : 3)) return false;
    }
    // Ownerless items of drop type 3 wait out the configured time first; after it the next block
    // lets them through.
    if (mi.iDropType == 3 && mi.sOwner.empty() && static_cast<std::int64_t>(elapsed) <= cfg.dwNoOwnerPickUpTime)
      return false;
    // Typed or owned items: types 1 and 3 without an owner are free, 2 and 4 are refused here, and
    // the rest go to their owner alone.
    if (mi.iDropType != 0 || !mi.sOwner.empty()) {
      if ((mi.iDropType == 1 || mi.iDropType == 3) && mi.sOwner.empty()) return true;
      if (mi.iDropType == 2 || mi.iDropType == 4) return false;
      return mi.sOwner == p.m_sUserID;
    }
    // Items that came from another living creature are held back for a while. Once that creature
    // is no longer valid the wait falls away.
    if (mi.OfBaseObject && mi.OfBaseObject != &p && ValidCret(mi.OfBaseObject) &&
        static_cast<std::int64_t>(elapsed) <= cfg.dwFloorItemCanPickUpTime)
      return false;
    return true;
  }

  // One entry; false stops the request.
  bool Take(const TPickEntry& e, bool nameFilter, std::size_t pos, std::int32_t bagCount) {
    TEnvirnoment* envir = p.m_PEnvir;
    if (!envir) return false;
    if (nameFilter && p.CheckUnPickupItem(e.name)) return true;
    // The border is not included: an area of 5 reaches 4 cells each way, and an area of 0 reaches
    // none. A pet's report skips this, its cell having been matched to the pet before.
    if (kind != TPickKind::Pet && (std::abs(e.x - refX) >= area || std::abs(e.y - refY) >= area)) return true;
    TCellItem* mi = e.hasId ? envir->GetItem(e.x, e.y, e.id) : envir->GetItem(e.x, e.y);
    if (!mi) {
      // The client still shows an item that is no longer there; the hide record lets it remove the
      // item.
      if (e.hasId && kind == TPickKind::Client) NoteHide(e.id, e.x, e.y);
      return true;
    }
    // The cell may hold something else by now. A pet's entry has no name to compare.
    if (kind != TPickKind::Pet && mi->Name != e.name) return true;
    if (!Allowed(*mi)) return true;
    const bool gold = IsGoldPile(*mi);
    if (!gold) {
      // On the cross server the count comes from the caller and does not grow during the run, so
      // the entry's position is added: with 38 of 40 places used, positions 0 and 1 pass and
      // position 2 stops.
      const bool full = kind == TPickKind::Cross && OnCrossServer()
                            ? bagCount + static_cast<std::int32_t>(pos) >= p.BagSize()
                            : !p.IsEnoughBag(1);
      if (full) {
        bagFull = true;
        return false;
      }
    }
    // Taken off the cell before a script or the bag is involved, so it cannot be picked twice.
    // From here on, ground owns the item, and a path that does not hand it over must put it back.
    std::unique_ptr<TCellItem> ground = TakeOffCell(envir, e.x, e.y, mi);
    if (!ground) return true;
    const std::int32_t cx = e.x, cy = e.y;
    if (gold) {
      // A true answer from the script is a veto: the gold returns to its cell and the whole
      // request stops.
      if (kind != TPickKind::Cross && p.FuncNpcCallStop("@pickupitemfrontex", {})) {
        PutBackOnCell(envir, cx, cy, std::move(ground));
        vetoed = true;
        return false;
      }
      const std::int64_t amount = ground->Count;
      // The cross server reports the gold instead of adding it to the balance here. Elsewhere a
      // refused IncGold puts the pile back and the run goes on.
      if (OnCrossServer()) {
        SendKuafuPickedGold(p, amount);
      } else if (amount < 1 || !p.IncGold(static_cast<std::uint64_t>(amount), "Auto拾取金币")) {
        PutBackOnCell(envir, cx, cy, std::move(ground));
        return true;
      }
      // Gold is listed under index 1.
      NotePicked(1, cx, cy);
      return true;
    }
    if (OnCrossServer()) {
      if (!ground->ItemObj) {
        PutBackOnCell(envir, cx, cy, std::move(ground));
        return true;
      }
      // For indexes below 100 the amount is in the pile's Count; it is copied onto the item,
      // because only the item itself is sent.
      if (ground->ItemObj->GetwIndex() < 100) ground->ItemObj->SetnOverLap(ground->Count);
      SendKuafuPickedItem(p, *ground->ItemObj);
      NotePicked(ground->ItemObj->GetwIndex(), cx, cy);
      return true;
    }
    const TGameConfig* cfg = g_DataConfig.Get();
    if (cfg && cfg->boMapEvent && MapSideTables().MapEventOn(2)) {
      // Filled in before the event runs; the coordinates are the player's cell, not the item's.
      p.m_sScatterItemName = ground->Name;
      p.m_nScatterItemX = p.m_nCurrX;
      p.m_nScatterItemY = p.m_nCurrY;
      p.CheckMapEvent(2);
    }
    // Read now, as the next call moves the item away.
    const std::int32_t idx = ground->ItemObj ? ground->ItemObj->GetwIndex() : 1;
    const std::int32_t r = PickItemIntoBag(p, std::move(ground), cx, cy, kind != TPickKind::Cross, "小精灵拾取 x:%d y:%d");
    // 1 means the item is in the bag, 0 that a script stopped it, and another result just marks a
    // failure and lets the next entry have its turn.
    if (r == 1) {
      NotePicked(idx, cx, cy);
      return true;
    }
    if (r == 0) {
      vetoed = true;
      return false;
    }
    failed = true;
    return true;
  }

  void Answer(bool withHides) {
    if (withHides && !hides.empty()) SendHideRecords(p, hides);
    if (!picked.empty()) {
      p.SendDefMessage(SM_AUTOPICKITEMLIST, 0, 0, 0, 0, picked);
      // Runs once per request, however many items were picked.
      if (kind != TPickKind::Cross) p.FuncNpcCallEx("@petupitem", {});
    }
  }
};

// The pause between two automatic pick-up runs has passed: a run starts now
// over the area the player set.
bool AutoPickRunStarts(TPlayObject& p, TPickRun& run) {
  const Tick now = GetTickCount64();
  const Tick delay = static_cast<Tick>(std::max(p.m_AutoPickRunDelay, kAutoPickRunDelayMin));
  // A tick of 0 means no run yet, so the first starts at once. A refused call leaves the tick
  // alone, so asking too often does not push the next run back.
  if (p.m_AutoPickRunTick != 0 && TickSince(now, p.m_AutoPickRunTick) < delay) return false;
  p.m_AutoPickRunTick = now;
  run.area = std::clamp(p.m_AutoPickMapArea, 0, kAutoPickAreaMax);
  return true;
}

}  // namespace

bool TPlayObject::CheckUnPickupItem(const std::string& sItemName) const {
  const std::string up = UpperAscii(sItemName);
  // Case is ignored for ASCII letters only.
  for (const std::string& n : m_FilterUnPickList)
    if (UpperAscii(n) == up) return true;
  return false;
}

void TPlayObject::DoAutoPickUpItems(const std::string& sPickItems) {
  if (m_AutoPickItemsFlag <= 0 || m_boDealing || m_boStallFlag) return;
  TPickRun run{*this, TPickKind::Client, 0, 0, kAutoPickAreaMax, {}, {}, false, false, false};
  run.refX = m_nCurrX;
  run.refY = m_nCurrY;
  if (m_AutoPickMode == 1) {
    TBaseObject* pet = PickUpPet(*this);
    if (!pet) return;
    // In this mode the pet walks to the items: it gets the list as a message and nothing is picked
    // here, so the pause is not used up either.
    if (m_MonAutoPickMode == 1) {
      pet->Msg().SendMsg(this, RM_MON_PICKITEM, 0, 0, 0, 0, sPickItems);
      return;
    }
    run.refX = pet->m_nCurrX;
    run.refY = pet->m_nCurrY;
  }
  if (!AutoPickRunStarts(*this, run)) return;
  // The flag marks a running pick-up; leaving before it is cleared at the end would keep it set.
  m_AutoPickItemStart = true;
  const std::vector<TPickEntry> list = ParsePickList(sPickItems, true);
  bool complete = true;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!run.Take(list[i], true, i, 0)) {
      complete = false;
      break;
    }
  }
  // A list worked through to its end sends hides and picks, then one failure notice if an item
  // failed. A full bag sends its notice first and then the items picked before it.
  if (complete) {
    run.Answer(true);
    if (run.failed) SendDefMessage(SM_PICKUP_FAIL, -2, 0, 0, 0, {});
  } else if (run.bagFull) {
    SendDefMessage(SM_PICKUP_FAIL, -1, 0, 0, 0, {});
    run.Answer(false);
  } else if (!run.vetoed) {
    SendDefMessage(SM_PICKUP_FAIL, -2, 0, 0, 0, {});
  }
  m_AutoPickItemStart = false;
}

void TPlayObject::DoMonAutoPickUpItems(std::int32_t nX, std::int32_t nY, std::int64_t nMakeIndex) {
  if (OnCrossServer() || m_AutoPickItemsFlag <= 0 || m_boDealing || m_boStallFlag) return;
  // Only a cell the player's pick-up pet stands on (the report's own cell).
  TBaseObject* pet = PickUpPet(*this);
  if (!pet || pet->m_PEnvir != m_PEnvir || pet->m_nCurrX != nX || pet->m_nCurrY != nY) {
    OutDebugLog("[TPlayObject] a pet pick-up report of " + m_sCharName + " names a cell no pick-up pet stands on");
    return;
  }
  // Set without being tested: a pet's report is never held up by the pause, but it delays the next
  // run.
  m_AutoPickRunTick = GetTickCount64();
  TPickRun run{*this, TPickKind::Pet, 0, 0, kAutoPickAreaMax, {}, {}, false, false, false};
  run.refX = nX;
  run.refY = nY;
  run.area = std::clamp(m_AutoPickMapArea, 0, kAutoPickAreaMax);
  TPickEntry e;
  e.x = nX;
  e.y = nY;
  e.id = nMakeIndex;
  e.hasId = nMakeIndex >= 0;
  m_AutoPickItemStart = true;
  if (!run.Take(e, false, 0, 0) && run.bagFull) SendDefMessage(SM_PICKUP_FAIL, -1, 0, 0, 0, {});
  if (run.failed) SendDefMessage(SM_PICKUP_FAIL, -2, 0, 0, 0, {});
  run.Answer(false);
  m_AutoPickItemStart = false;
}

void TPlayObject::DoKFAutoPickUpItems(std::int32_t nCount, const std::string& sPickItems) {
  if (m_AutoPickItemsFlag <= 0 || m_boDealing || m_boStallFlag || sPickItems.empty()) return;
  TPickRun run{*this, TPickKind::Cross, 0, 0, kAutoPickAreaMax, {}, {}, false, false, false};
  run.refX = m_nCurrX;
  run.refY = m_nCurrY;
  if (m_AutoPickMode == 1) {
    TBaseObject* pet = PickUpPet(*this);
    if (!pet) return;
    if (m_MonAutoPickMode == 1) pet->Msg().SendMsg(this, RM_MON_PICKITEM, 0, 0, 0, 0, sPickItems);
    run.refX = pet->m_nCurrX;
    run.refY = pet->m_nCurrY;
  }
  if (!AutoPickRunStarts(*this, run)) return;
  // On the cross server nCount stands for the bag's fill; elsewhere the real bag is asked.
  if (OnCrossServer() ? nCount >= BagSize() : !IsEnoughBag(1)) return;
  m_AutoPickItemStart = true;
  const std::vector<TPickEntry> list = ParsePickList(sPickItems, false);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!run.Take(list[i], false, i, nCount)) break;
  if (!run.picked.empty()) SendDefMessage(SM_AUTOPICKITEMLIST, 0, 0, 0, 0, run.picked);
  m_AutoPickItemStart = false;
}

}  // namespace quarn
