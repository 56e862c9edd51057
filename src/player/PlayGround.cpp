// The records the view grids send for ground items and map events: a
// 208-byte TShowItem, a 16-byte THideItem and an 80-byte TShowEvent, each
// in the 6-bit buffer coding, joined with "/"; a gone event is its number
// (registry slot and serial) as decimal text. The builders are registered in EnvirServices().
#include <cstring>

#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/exabil/ItemExAbil.h"
#include "foundation/wire/SixBitCoding.h"
#include "player/PlayObject.h"
#include "foundation/records/ShortText.h"
#include "world/maps/CellObject.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/Event.h"

namespace quarn {

namespace {

constexpr std::size_t kShowItemSize = 208;
constexpr std::size_t kHideItemSize = 16;
constexpr std::size_t kShowEventSize = 80;
constexpr int kEventShowCreator = 1, kEventShowGroup = 2, kEventShowGuild = 3, kEventShowAttackable = 4;
constexpr std::int32_t kConfinementEvent = 6;
// The colour of an excellent ("JP") item on the ground.
constexpr std::int32_t kExcellentColor = 245;
// Items of this class show the ground record's count, not the instance's.
constexpr std::int32_t kStdModeCountOnGround = 41;
// Item value 19 is 1 while the item shows its custom name.
constexpr std::int32_t kItemValueCustomName = 19;

template <class T>
void PutLE(std::uint8_t* at, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
}

// A short string: a length byte, then at most 50 GBK bytes; the rest zero.
void PutShort(std::uint8_t* at, std::string_view utf8) {
  const std::string gbk = Utf8ToGbk(utf8);
  const std::string_view cut = CutGbkBytes(gbk, 50);
  at[0] = static_cast<std::uint8_t>(cut.size());
  std::memcpy(at + 1, cut.data(), cut.size());
}

void Append(std::string& out, const std::uint8_t* rec, std::size_t n) {
  if (!out.empty()) out += '/';
  out += EncodeBuffer(rec, n);
}

// The number clients know an event by: its registry slot and serial,
// never its address.
std::uint64_t EventNumber(const TCellEvent* cev) {
  auto* ev = dynamic_cast<const TEvent*>(cev);
  if (!ev) return 0;
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ev->FStru.IdxInArray)) << 32) |
         static_cast<std::uint32_t>(ev->FStru.Ident);
}

TBaseObject* LiveCreature(TCellCreature* c) {
  auto* b = dynamic_cast<TBaseObject*>(c);
  return b && ValidCret(b) ? b : nullptr;
}

// Whether the event is left out for this viewer.
// A creator alive on another world thread (away) is not read here: the
// events only it, its group, its guild or its targets may see stay hidden.
bool EventHidden(TCellCreature* viewer, const TEvent& ev) {
  TBaseObject* creator = LiveCreature(ev.HereOrNull(ev.m_Creater));
  const bool away = !creator && LiveCreature(ev.m_Creater) != nullptr;
  TBaseObject* seer = viewer ? LiveCreature(viewer) : nullptr;
  if ((creator || away) && !seer) return true;
  if (ev.m_nEventType == kConfinementEvent && ev.m_nEventSubType != 0 && !viewer) return true;
  switch (ev.m_btShowType) {
    case kEventShowCreator:
      return away || (creator && seer != creator);
    case kEventShowGroup: {
      if (away) return true;
      if (!creator || seer == creator) return false;
      ICreatureGroup* g = creator->PlayerCore() ? creator->PlayerCore()->Group() : nullptr;
      return !(g && seer && g->IsGroupMember(seer->m_sUserID));
    }
    case kEventShowGuild:
      if (away) return true;
      if (!creator || seer == creator) return false;
      return !(creator->m_MyGuild && seer && creator->m_MyGuild->IsMember(seer->m_sUserID));
    case kEventShowAttackable: {
      if (ev.m_nEventSubType == 0 && ev.m_nEffectId == 0) {
        const TGameConfig* cfg = g_DataConfig.Get();
        if (!cfg || !cfg->boShowSafeMapFlag) return true;
      }
      if (away) return true;
      if (!creator || seer == creator) return false;
      return !(seer && creator->IsProperTarget(seer));
    }
    default:
      return false;
  }
}

}  // namespace

// The ground item: the map's record (number, cell, look, drop type, owner,
// free pick-up time) and its instance (definition, custom name, excellence,
// make index, stack count). A pile without an instance shows its count.
void TPlayObject::SMItemShow(TCellCreature* /*viewer*/, TCellItem* item, std::string& out) {
  if (!item) return;
  const TUserItem* ui = item->ItemObj.get();
  const TItem* def = ui ? TBody::StdOf(ui) : nullptr;
  std::string name = item->Name;
  if (ui && ui->GetValue(kItemValueCustomName) == 1) {
    std::string custom = g_ItemExAbil().GetCustomItemName(*ui, ui->GetwIndex());
    if (!custom.empty()) name = std::move(custom);
  }
  const bool excellent = ui && IsJpItem(ui);
  std::uint8_t rec[kShowItemSize] = {};
  PutLE<std::int64_t>(rec + 0, item->nID);
  PutLE<std::int32_t>(rec + 8, ui ? ui->GetwIndex() : 0);
  PutLE<std::uint16_t>(rec + 12, item->MapCellX);
  PutLE<std::uint16_t>(rec + 14, item->MapCellY);
  PutShort(rec + 16, name);
  PutLE<std::int32_t>(rec + 68, excellent ? kExcellentColor : item->nColor);
  rec[72] = excellent ? 1 : 0;
  rec[73] = item->iDropType;
  PutLE<std::uint32_t>(rec + 76, item->Looks);
  TBaseObject* of = item->OfBaseObject;
  if (of && ValidCret(of) && !of->m_boGhost) PutShort(rec + 80, of->m_sUserID);
  const std::int32_t stdMode = def ? def->StdMode : 0;
  if (ui) PutLE<std::int32_t>(rec + 132, static_cast<std::int32_t>(ui->GetMakeIndex()));
  PutLE<std::int32_t>(rec + 136, !ui || stdMode == kStdModeCountOnGround ? item->Count : ui->GetnOverLap());
  PutLE<std::uint16_t>(rec + 140, static_cast<std::uint16_t>(stdMode));
  PutLE<std::int64_t>(rec + 144, item->nFreePickTime);
  if (ui) PutShort(rec + 152, ui->MakeIndexEx().empty() ? std::to_string(ui->GetMakeIndex()) : ui->MakeIndexEx());
  Append(out, rec, sizeof rec);
}

void TPlayObject::SMItemDispear(TCellCreature* /*viewer*/, TCellItem* item, std::string& out) {
  if (!item) return;
  std::uint8_t rec[kHideItemSize] = {};
  PutLE<std::int64_t>(rec + 0, item->nID);
  PutLE<std::uint16_t>(rec + 8, item->MapCellX);
  PutLE<std::uint16_t>(rec + 10, item->MapCellY);
  Append(out, rec, sizeof rec);
}

void TPlayObject::SMEventShow(TCellCreature* viewer, TCellEvent* cev, std::string& out) {
  auto* ev = dynamic_cast<TEvent*>(cev);
  if (!ev || EventHidden(viewer, *ev)) return;
  std::uint8_t rec[kShowEventSize] = {};
  PutLE<std::uint64_t>(rec + 0, EventNumber(ev));
  PutLE<std::uint32_t>(rec + 8, (static_cast<std::uint32_t>(ev->m_nY) << 16) | (static_cast<std::uint32_t>(ev->m_nX) & 0xFFFF));
  PutLE<std::uint32_t>(rec + 12, (static_cast<std::uint32_t>(ev->m_nEventParam) << 16) |
                                     (static_cast<std::uint32_t>(ev->GetShowType()) & 0xFFFF));
  PutLE<std::int32_t>(rec + 16, ev->m_nEffectId);
  PutLE<std::int32_t>(rec + 24, ev->m_nEffectNum);
  rec[28] = ev->m_btTopType;
  TBaseObject* creator = LiveCreature(ev->m_Creater);
  PutShort(rec + 29, ev->m_nEventType == kConfinementEvent && creator ? creator->m_sUserID : std::string("-1"));
  Append(out, rec, sizeof rec);
}

void TPlayObject::SMEventDispear(TCellCreature* /*viewer*/, TCellEvent* ev, std::string& out) {
  if (!ev) return;
  if (!out.empty()) out += '/';
  out += std::to_string(EventNumber(ev));
}

void TPlayObject::RegisterEnvirSenders() {
  TEnvirServices& sv = EnvirServices();
  sv.SMItemShow = &TPlayObject::SMItemShow;
  sv.SMItemDispear = &TPlayObject::SMItemDispear;
  sv.SMEventShow = &TPlayObject::SMEventShow;
  sv.SMEventDispear = &TPlayObject::SMEventDispear;
  sv.EncodeString = [](const std::string& s) { return EncodeString(s); };
}

}  // namespace quarn
