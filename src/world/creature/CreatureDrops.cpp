// Items and gold put on the ground: one item (DropItemDown), one pile of
// gold (DropGoldDown), a monster's bag (ScatterBagItems), carried gold
// (ScatterGolds), the death drop list, the drop log and the colour mask.
// Runs on the world thread of the dropping creature's map.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/RefMsgBodies.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "world/maps/DropHint.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

constexpr char kGoldItemName[] = "金币";
// Piles of one gold scatter.
constexpr int kGoldPilesMax = 17;
// Boxes opened while a bag scatters: nesting depth and entries handled, so
// a box table that loops cannot keep the world thread busy.
constexpr int kBoxDepthMax = 8;
constexpr int kBoxEntriesMax = 1000;

// Turns a pointer that fails ValidCret into null, so that callers can test and use a creature in
// one expression.
TBaseObject* DropLive(TBaseObject* o) { return ValidCret(o) ? o : nullptr; }

bool DropperIsPlayerOrHero(const TBaseObject* o) { return o && (o->IsPlayerCharacter() || o->CheckHero()); }

// The creature named as the dropper of a ground item is a live player.
bool DropperIsPlayer(TBaseObject* o) { return DropLive(o) && o->IsPlayerCharacter(); }

// m_boIsBoss is compared as a number here: values from 900 to 999 inclusive turn on the extra data
// log lines for refused drops, failed placement and the bag totals.
bool DropDiagBoss(const TBaseObject* o) { return o->m_boIsBoss >= 900 && o->m_boIsBoss <= 999; }

// The limits are tested from the highest down, so the first match wins: 299 gives 122 and 300
// gives 123. Anything under 30 gives 120.
std::uint32_t GoldLooks(std::int64_t n) {
  if (n >= 1000) return 124;
  if (n >= 300) return 123;
  if (n >= 100) return 122;
  if (n >= 30) return 121;
  return 120;
}

// The drop hooks of an owner on another world thread: the map item goes
// there for "@MonDropItemEx" and "@MonDropItem<idx>", then back to the
// dropper's thread to be placed unless a hook stopped it. Only for droppers
// that keep nothing of a stopped drop (monsters): the answer is true, the
// item has left the dropper either way.
bool HandDropToOwner(TBaseObject& dropper, std::unique_ptr<TCellItem> map, TBaseObject& owner,
                     std::vector<std::string> args, const TDropStdItem& def, std::int32_t x, std::int32_t y,
                     std::int32_t count, bool boDieDrop, std::uint8_t btMapEvent) {
  // The shared holder lets both nested lambdas, which capture by copy, refer to the same move-only
  // item. If a path returns early, the item is freed together with the last copy of the holder.
  auto held = std::make_shared<std::unique_ptr<TCellItem>>(std::move(map));
  // The dropper is remembered by its ident and name, not by pointer, because it may be gone by the
  // time the owner's thread has run the hooks.
  const TObjNodeInfor from = dropper.FStru;
  const std::string dropperName = dropper.m_sCharName;
  TBaseObject* ownerObj = &owner;
  owner.RunOnOwnerThread([=](TBaseObject* o) {
    IPlayerCore* op = o->PlayerCore();
    if (!op || !*held) return;
    IPlayerDeathSide* os = o->DeathSide();
    // The pick info must be set before the hooks run and is cleared after them, whether or not
    // they stopped the drop.
    if (os) os->IniPickDropInfo(*(*held)->ItemObj);
    // The general hook runs first. When it stops the drop, the hook for the single item index is
    // not called.
    const bool stopped =
        op->FuncNpcCallByStop("@MonDropItemEx", args) || op->FuncNpcCallByStop(StrFormat("@MonDropItem%d", def.nIdx), args);
    if (os) os->ClearPickItems();
    if (stopped) return;
    // The ident is resolved again here. A dropper that has left the world cannot place the item,
    // so the loss is logged and the item goes with the holder.
    TBaseObject* d = from.IsZero() ? nullptr : CretFromIdent(from);
    if (!DropLive(d)) {
      OutErrorLogF("[Drop] %s left the world before its %s was placed; the item is gone", dropperName.c_str(),
                   def.Name.c_str());
      return;
    }
    // Placing reads the dropper's map and fields, so it goes back to that creature's thread. The
    // position was worked out before the hand-over and is not computed again.
    d->RunOnOwnerThread([=](TBaseObject* self) {
      if (*held) self->PlaceDropItem(std::move(*held), def, x, y, count, boDieDrop, ownerObj, btMapEvent);
    });
  });
  return true;
}

}  // namespace

// Looks through the seven configured masks from a random slot, wrapping round, and returns the
// first usable one. A start of 9 looks at slot 2 first, then 3, 4, 5, 6, 0 and 1. Without a
// configuration or a usable mask the answer is empty.
std::string TBaseObject::RandomColorMask() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return {};
  const std::int32_t start = GameRandom(23);
  for (int i = 0; i < 7; ++i) {
    const std::string& cand = cfg->m_ColorMaskArr[(i + start) % 7];
    if (cand.empty()) continue;
    // The leading # is removed for the check alone; the text returned is the configured one, with
    // its #.
    std::string hex = cand[0] == '#' ? cand.substr(1) : cand;
    // At most eight hex digits are accepted, which keeps the conversion below within 64 bits. A
    // mask whose value is zero is passed over as well.
    if (hex.empty() || hex.size() > 8 ||
        !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
      continue;
    if (std::strtoull(hex.c_str(), nullptr, 16) > 0) return cand;
  }
  return {};
}

// Keeps one line per item name in the form name*count and adds to it. With "Sword*2" in the list,
// a further 3 turns that line into "Sword*5"; a name not yet listed gets a new line at the end.
void TBaseObject::AddDieDropList(const std::string& sName, std::int32_t nCount) {
  if (nCount == 0) nCount = 1;
  auto& list = Owned().m_sDieDropList;
  // The star belongs to the key, so "Sword" does not match a line that starts with "Swordfish*".
  const std::string key = sName + "*";
  for (std::string& line : list) {
    if (line.compare(0, key.size(), key) != 0) continue;
    const std::string v = line.substr(key.size());
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    // A line whose rest is empty or not a plain number counts as zero, so its count restarts from
    // nCount.
    if (v.empty() || *end != '\0') n = 0;
    line = key + std::to_string(n + nCount);
    return;
  }
  list.push_back(key + std::to_string(nCount));
}

// Builds one drop record and passes it to ItemLog. The dropper decides the ident, note and actor:
// a monster, a player, or a hero whose record goes under its master. Exceptions end here, so a
// failed log entry does not undo a drop that is already on the map.
void TBaseObject::SetItemLoginfo(TBaseObject* ItemOfCreat, TBaseObject* droCreate, std::int32_t x, std::int32_t y,
                                 std::int32_t itemId, std::int64_t nNum, std::int64_t iMakeIndex, bool boDieDrop,
                                 const std::string& sMakeIndex, const std::string& sItemText) {
  try {
    if (!droCreate) return;
    const std::string pos = " x:" + std::to_string(x) + " y:" + std::to_string(y);
    TDropLogRec rec;
    rec.nMakeIndex = iMakeIndex;
    rec.nItemIdx = itemId;
    rec.nCount = nNum;
    rec.sMakeIndex = sMakeIndex;
    rec.sItemText = sItemText;
    // The record names whom the drop belongs to (an owner on another world
    // thread is not read here).
    rec.Related = droCreate->HereOrNull(ItemOfCreat);
    if (!DropperIsPlayerOrHero(droCreate)) {
      // A drop by any other creature is recorded only when the receiver is a live player or hero;
      // drops that belong to nobody leave no record.
      if (!DropperIsPlayerOrHero(DropLive(ItemOfCreat))) return;
      rec.nIdent = LOG_BodyDrop;
      rec.sNote = "怪物掉落" + pos;
      rec.Actor = droCreate;
    } else if (droCreate->IsPlayerCharacter()) {
      rec.nIdent = boDieDrop ? LOG_BodyDrop : LOG_Hum_Throw;
      rec.sNote = std::string(boDieDrop ? "死亡掉落" : "丢弃") + pos;
      rec.Actor = droCreate;
    } else {
      // A hero without a live master has no actor for the record, so nothing is logged.
      TBaseObject* m = DropLive(droCreate->m_Master);
      if (!m) return;
      rec.nIdent = boDieDrop ? LOG_BodyDrop : LOG_Hum_Throw;
      rec.sNote = std::string(boDieDrop ? "英雄死亡掉落" : "英雄丢弃") + pos;
      rec.Actor = m;
    }
    CreatureDeathWorld().ItemLog(rec);
  } catch (const std::exception& e) {
    OutErrorLog("SetItemLoginfo掉落出现异常情况: ", e);
  }
}

// Drops a clone of UserItem and answers whether the item has left the dropper. On true the caller
// must remove its own item; on false it keeps it, which covers an unknown item, a refused place, a
// stopping hook, insurance and the fragment case. The order matters: position, then hooks, then
// insurance, then placement.
bool TBaseObject::DropItemDown(TUserItem& UserItem, std::int32_t nScatterRange, bool boDieDrop,
                               TBaseObject* ItemOfCreat, TBaseObject* DropCreat, std::uint8_t btMapEvent,
                               std::int32_t btPos) {
  ICreatureDeathWorld& dw = CreatureDeathWorld();
  TDropStdItem def;
  if (!dw.GetStdItem(UserItem.GetwIndex(), def)) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  IPlayerDeathSide* side = DeathSide();

  // Fragments: the item stays, a share of its fragments falls instead.
  std::int32_t nRemain = 0, nFragIdx = 0, nRule = 0;
  if (boDieDrop && dw.GetItemFragment(UserItem, nRemain, nFragIdx, nRule)) {
    if (nRemain <= 0) return false;
    std::int32_t n = nRule;
    // A rule above 100 packs a range as high * 100 + low. For example 502 gives lo 2 and hi 5, so
    // n is 2 plus GameRandom(4). A rule of 100 or less is the number itself.
    if (nRule > 100) {
      const std::int32_t lo = nRule % 100, hi = nRule / 100;
      n = lo + GameRandom(hi - lo + 1);
    }
    // No more fragments can fall than the item still has: a result of 5 with 3 remaining becomes
    // 3.
    n = std::min(n, nRemain);
    if (n < 1) return false;
    dw.ChangeFragmentValue(UserItem, n);
    if (IsPlayerCharacter()) {
      std::int32_t left = 0, idx = 0, rule = 0;
      // The fragments are read again after the change, so that the label below is called when this
      // drop used up the last one.
      dw.GetItemFragment(UserItem, left, idx, rule);
      if (left < 1)
        m_Player->FuncNpcCallArgs("@OutOfBless",
                                  {std::to_string(UserItem.GetMakeIndex()), std::to_string(btPos), UserItem.GetsMakeIndex()});
      if (side) side->SendUpdateItem(UserItem);
    }
    if (std::unique_ptr<TUserItem> frag = dw.CopyToUserItemFromID(nFragIdx, n))
      DropItemDown(*frag, nScatterRange, boDieDrop, ItemOfCreat, DropCreat, btMapEvent, btPos);
    // The answer is false even when a share fell, because the item itself stays and the caller
    // must not remove it.
    return false;
  }

  auto map = std::make_unique<TCellItem>();
  map->ItemObj = std::make_unique<TUserItem>();
  // From here on the changes for the ground go into the clone. UserItem must stay as it is, since
  // the drop can still be stopped or refused and the caller then keeps it.
  map->ItemObj->CloneFrom(&UserItem);
  TUserItem& item = *map->ItemObj;
  if (cfg && cfg->boColorMask && def.bColorMask && item.FColorMask.empty()) item.FColorMask = RandomColorMask();
  // A dropper with a live master is replaced by that master. This has to come before the
  // durability, free pick-up and sUID steps below, which all look at DropCreat.
  if (DropLive(DropCreat) && DropLive(DropCreat->m_Master)) DropCreat = DropCreat->m_Master;
  // Such an item loses 2000 durability on each drop but does not go below zero: 5000 becomes 3000,
  // and 1500 becomes 0.
  if (def.StdMode == 40) item.SetDura(std::max(item.GetDura() - 2000, 0));
  if (def.StdMode == 49) {
    if (DropLive(DropCreat) && !DropCreat->IsPlayerCharacter()) item.SetDura(1);
    // The maximum is set from the definition times 10000, so a defined 3 becomes 30000 whatever
    // the item held before.
    item.DuraMax = static_cast<std::int32_t>(def.DuraMax * 10000);
  }
  TBaseObject* owner = DropLive(ItemOfCreat);
  map->Name = def.Name;
  map->nID = GetMapItemNumber();
  map->Looks = def.Looks;
  // The look is picked from a run that starts at the defined one, with Shape as the length of the
  // run: looks 100 and shape 5 add GameRandom(5) to 100.
  if (def.StdMode == 45) map->Looks = def.Looks + static_cast<std::uint32_t>(GameRandom(static_cast<std::int32_t>(def.Shape)));
  // A colour of 1 or more stored in the item's own add value 2 goes before the colour of its
  // definition.
  map->nColor = item.GetAddValue(2) >= 1 ? item.GetAddValue(2) : def.Color;
  map->AniCount = static_cast<std::uint8_t>(def.AniCount & 0xFF);
  map->Reserved = 0;
  map->Count = 1;
  map->OfBaseObject = owner;
  map->DropBaseObject = DropCreat;
  map->dwCanPickUpTick = GetTickCount64();
  map->iDropType = m_nDropType;
  // Drop types 1 and 3 leave sOwner empty. Type 2 replaces the dropper's owner text with the
  // receiver's guild, which is read only when the receiver is on its own thread here.
  if (m_nDropType != 1 && m_nDropType != 3) {
    map->sOwner = m_sDropItemOwner;
    if (m_nDropType == 2 && owner && owner->IsPlayerCharacter() && owner->IsOnOwnerThread() && owner->m_MyGuild)
      map->sOwner = owner->m_MyGuild->GuildID();
  }
  if (m_nDropType == 0 && cfg) {
    // What a player dropped (a hero's or pet's drop counts as its master's)
    // is free at once; a drop with an owner is the owner's for a while.
    const bool free = DropperIsPlayer(DropCreat) || (map->sOwner.empty() && !owner);
    // The configured times are in milliseconds and nFreePickTime is in Unix seconds, hence the
    // division: 120000 adds 120 seconds.
    map->nFreePickTime = GetUnixTime() + (free ? cfg->dwNoOwnerPickUpTime : cfg->dwFloorItemCanPickUpTime) / 1000;
  }
  if (DropLive(DropCreat)) map->sUID = DropCreat->m_sUserID;
  // This looks at the creature that runs the drop, not at DropCreat, which may have been replaced
  // by its master above.
  map->iDropOwnerType = DropperIsPlayerOrHero(this) ? 1 : 0;

  std::int32_t x = m_nCurrX, y = m_nCurrY;
  // x and y start at the creature's own cell and are passed on for GetDropPosition to fill. The
  // hooks, the placement and the log all use this same position.
  std::int32_t count = GetDropPosition(m_nCurrX, m_nCurrY, nScatterRange, x, y);

  if (owner && owner->IsPlayerCharacter()) {
    const std::vector<std::string> args{item.GetsMakeIndex(), m_sUserID, std::to_string(x), std::to_string(y)};
    if (!owner->IsOnOwnerThread()) {
      // The owner stands on another world thread: its hooks run there.
      if (!DropperIsPlayerOrHero(this))
        return HandDropToOwner(*this, std::move(map), *owner, args, def, x, y, count, boDieDrop, btMapEvent);
      // A player's or hero's own item needs the answer now (it stays with
      // them when a hook stops it): the hooks are left out.
      OutDebugLogF("[Drop] %s: the drop hooks of %s (another world thread) are left out for %s", m_sCharName.c_str(),
                   owner->m_sCharName.c_str(), def.Name.c_str());
    } else {
      IPlayerDeathSide* os = owner->DeathSide();
      // The hooks run between setting and clearing the pick info, and the clearing also happens
      // when they stop the drop. Returning false afterwards frees the clone and leaves UserItem
      // with the caller.
      if (os) os->IniPickDropInfo(item);
      IPlayerCore* op = owner->PlayerCore();
      const bool stopped = op->FuncNpcCallByStop("@MonDropItemEx", args) ||
                           op->FuncNpcCallByStop(StrFormat("@MonDropItem%d", def.nIdx), args);
      if (os) os->ClearPickItems();
      if (stopped) return false;
    }
  }

  // Insurance keeps a worn item on its owner and uses one charge.
  if (boDieDrop && DropperIsPlayerOrHero(this) && cfg && cfg->boInsurance && def.InsureGold > 0 && def.InsureType >= 1 &&
      def.InsureType <= 99 && UserItem.GetValue(45) > 0 && btPos >= 0 && btPos <= 150) {
    // The charge is taken from UserItem, the item that stays, and not from the clone, which is
    // freed on return. With 3 charges the item goes on with 2, and 2 is the number the label
    // receives.
    UserItem.SetValue(45, UserItem.GetValue(45) - 1);
    const std::int32_t left = UserItem.GetValue(45);
    if (side) {
      side->SendUpdateItem(UserItem);
      side->SetInsure(left, def.InsureType, def.InsureGold, def.Name);
    }
    const std::vector<std::string> args{def.Name, std::to_string(left), std::to_string(def.InsureType),
                                        std::to_string(def.InsureGold)};
    if (IsPlayerCharacter()) {
      m_Player->FuncNpcCallArgs(StrFormat("@DropUseItems%d", btPos), args);
    } else if (TBaseObject* m = DropLive(m_Master); m && m->PlayerCore()) {
      m->PlayerCore()->FuncNpcCallArgs(StrFormat("@HeroDropUseItems%d", btPos), args);
    }
    if (side) {
      // The insurance values were set before the label was called and are reset after it, so they
      // do not carry over to the next item.
      side->SetInsure(0, 0, 0, "");
      side->SetIsInsure();
    }
    return false;
  }

  return PlaceDropItem(std::move(map), def, x, y, count, boDieDrop, ItemOfCreat, btMapEvent);
}

// Puts a finished ground item on the map and then does what depends on its being there: world
// notice, map event, log and death list. It is reached from DropItemDown directly, or from
// HandDropToOwner after the owner's hooks, and must run on this creature's thread.
bool TBaseObject::PlaceDropItem(std::unique_ptr<TCellItem> map, const TDropStdItem& def, std::int32_t x,
                                std::int32_t y, std::int32_t count, bool boDieDrop, TBaseObject* ItemOfCreat,
                                std::uint8_t btMapEvent) {
  ICreatureDeathWorld& dw = CreatureDeathWorld();
  const TGameConfig* cfg = g_DataConfig.Get();
  IPlayerDeathSide* side = DeathSide();
  TBaseObject* owner = DropLive(ItemOfCreat);
  TUserItem& item = *map->ItemObj;
  if (IsPlayerCharacter() || CheckHero() || CheckBoss()) count = 0;
  // The plain pointer is kept because the unique_ptr is emptied once the map has taken the item.
  // Any answer from AddToMap other than this very pointer counts as a refusal.
  TCellItem* placed = map.get();
  if (!m_PEnvir || m_PEnvir->AddToMap(x, y, OS_ITEMOBJECT, placed, count) != placed) {
    if (DropDiagBoss(this))
      OutDataLogF("AddMap Fail: xy=%d,%d %s %s %d", x, y, m_sCharName.c_str(), def.Name.c_str(), def.nIdx);
    return false;  // the map refused it: the clone is freed, the caller keeps its item
  }
  map.release();  // the map owns it now
  // Bit 128 of add value 1 does not outlive a death drop, while the other bits stay: 130 becomes
  // 2. It is cleared on the placed clone, so a refused drop leaves the flag on the caller's item.
  if (boDieDrop && (item.GetAddValue(1) & 128)) item.SetAddValue(1, item.GetAddValue(1) & ~128);

  if (def.boWorldNotice && !IsPlayerCharacter() && cfg) {
    TDropHintValues v;
    v.sName = FilterShowName(m_sCharName);
    v.sPlayerName = owner ? owner->m_sCharName : std::string();
    v.sMap = m_PEnvir->sMapDesc;
    v.sItem = def.Name;
    v.nMakeId = static_cast<std::uint64_t>(placed->nID);
    v.nItemColor = IsJpItem(&item) ? def.JpColor : def.Color;
    v.nX = x;
    v.nY = y;
    // The hint text is filled in first and quoted by JsonQuote afterwards, which is why the
    // message format has no quotes of its own around Msg.
    const std::string text = FillDropHint(cfg->g_sDropItemHint, v);
    dw.SendWorldMsg(StrFormat("{\"Type\":15,\"Msg\":%s,\"FColor\":%d,\"BColor\":%d}", JsonQuote(text).c_str(),
                              static_cast<int>(cfg->btItemDropFColor), static_cast<int>(cfg->btItemDropBColor)));
    if (cfg->nKuafuServer == 1 && owner && owner->IsPlayerCharacter())
      owner->Msg().SendDefMessage(MG_KUAFU_DROPITEMHINT, 0, 0, 0, 0, text);
    WorldSubsystems().AddChatItem(placed);
  }
  if ((btMapEvent == 1 || btMapEvent == 6) && DropperIsPlayerOrHero(this) && cfg && cfg->boMapEvent && side) {
    // The item and its position are handed over before CheckMapEvent is called, so that the check
    // comes after they are set.
    side->SetScatterItem(def.Name, x, y);
    side->CheckMapEvent(btMapEvent);
  }
  if (def.btRecordLog) {
    // A stacked item is logged with its stack size, any other item as 1.
    const std::int32_t n = item.GetnOverLap() > 0 ? item.GetnOverLap() : 1;
    SetItemLoginfo(ItemOfCreat, this, x, y, def.nIdx, n, item.GetMakeIndex(), boDieDrop, item.GetsMakeIndex(),
                   UserItemAsString(&item, true));
    // This stands inside the btRecordLog branch, so an item whose definition does not ask for a
    // log is missing from the player's death list too.
    if (boDieDrop && IsPlayerCharacter()) AddDieDropList(def.Name, n);
  }
  return true;
}

// Places one pile and answers whether the map took it. It does not touch the creature's balance:
// the caller takes the gold off first and gives it back on false.
bool TBaseObject::DropGoldDown(std::int64_t nGold, bool boFalg, TBaseObject* GoldOfCreat, TBaseObject* DropGoldCreat,
                               bool BoSendLog) {
  if (nGold <= 0 || !m_PEnvir) return false;
  ICreatureDeathWorld& dw = CreatureDeathWorld();
  const TGameConfig* cfg = g_DataConfig.Get();
  TDropStdItem gold;
  // The pile falls even when the gold item has no definition; it then keeps the default colour and
  // is not logged.
  const bool haveGold = dw.GetStdItem(g_GoldIndex, gold);
  auto map = std::make_unique<TCellItem>();
  map->Name = kGoldItemName;
  if (haveGold) map->nColor = gold.Color;
  map->nID = GetMapItemNumber();
  // The count of a ground item is 32 bits wide, so the amount is limited to 2147483647 before the
  // conversion, which could otherwise turn it negative.
  map->Count = static_cast<std::int32_t>(std::min<std::int64_t>(nGold, 0x7FFFFFFF));
  map->Looks = GoldLooks(nGold);
  map->OfBaseObject = GoldOfCreat;
  map->DropBaseObject = DropGoldCreat;
  map->dwCanPickUpTick = GetTickCount64();
  map->iDropType = m_nDropType;
  map->sOwner = m_sDropItemOwner;
  TBaseObject* owner = DropLive(GoldOfCreat);
  if (m_nDropType == 2 && owner && owner->IsPlayerCharacter() && owner->m_MyGuild)
    map->sOwner = owner->m_MyGuild->GuildID();
  map->iDropOwnerType = IsPlayerCharacter() ? 1 : 0;
  if (m_nDropType == 0 && cfg) {
    const bool free = DropperIsPlayer(DropGoldCreat) || (map->sOwner.empty() && !owner);
    map->nFreePickTime = GetUnixTime() + (free ? cfg->dwNoOwnerPickUpTime : cfg->dwFloorItemCanPickUpTime) / 1000;
  }
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  const std::int32_t count = GetDropPosition(m_nCurrX, m_nCurrY, 3, x, y);
  TCellItem* mine = map.get();
  TCellObject* kept = m_PEnvir->AddToMap(x, y, OS_ITEMOBJECT, mine, count);
  // AddToMap has three outcomes: null means refused and our pile is freed, our own pointer means
  // the map now owns it, and another pointer means the gold was merged into a pile already there.
  if (!kept) return false;
  if (kept == mine) map.release();  // else merged into a pile there: ours is freed
  // DropGoldInPiles passes BoSendLog as false for a player, because it logs the player's total
  // itself after the last pile.
  if (haveGold && gold.btRecordLog && BoSendLog)
    SetItemLoginfo(GoldOfCreat, this, x, y, g_GoldIndex, nGold, 0, boFalg, "", "");
  return true;
}

// Tries to drop each bag item, opening boxes on the way, and answers whether anything reached the
// ground. Items that are unknown, refused by the drop limit or not placed stay in the bag. An
// exception ends the round, and the answer then tells what had fallen so far.
bool TBaseObject::ScatterBagItems(TBaseObject* ItemOfCreat) {
  bool result = false;
  try {
    if (!m_Owned || m_Owned->m_ItemList.empty()) return false;
    ICreatureDeathWorld& dw = CreatureDeathWorld();
    const TGameConfig* cfg = g_DataConfig.Get();
    const std::int32_t range = cfg ? cfg->nMonOneDropGoldRange : 5;
    std::string sSrc;
    // These values go to GetBoxData when there is no player receiver that can be read on this
    // thread.
    std::uint8_t gender = 2, job = 3;
    // The receiver's name, gender and job are read only on its own thread.
    if (ItemOfCreat && ItemOfCreat->IsOnOwnerThread()) {
      sSrc = ItemOfCreat->m_sCharName;
      if (ItemOfCreat->IsPlayerCharacter()) {
        gender = ItemOfCreat->m_btGender;
        job = ItemOfCreat->m_btJob;
      }
    }
    auto stamp = [&](TUserItem& it) {
      if (cfg && cfg->boItemDropSource)
        AddSrcToItem(it, m_PEnvir ? m_PEnvir->sMapDesc : std::string(), GetShowName(), sSrc,
                     static_cast<std::int32_t>(GetUnixTime()), 5 /* ditMon */);
    };
    auto& bag = m_Owned->m_ItemList;
    const std::size_t before = bag.size();
    std::size_t dropped = 0;
    // Walking from the end means that erasing entry i shifts only entries already handled.
    for (std::size_t i = bag.size(); i-- > 0;) {
      // The bag is checked again on each round because a drop calls script hooks in between; an
      // index past the end or an empty slot is skipped.
      if (i >= bag.size() || !bag[i]) continue;
      TUserItem& it = *bag[i];
      stamp(it);
      TDropStdItem def;
      if (!dw.GetStdItem(it.GetwIndex(), def)) {
        OutErrorLogF("错误道具：index:%d, BaseName:%s", it.GetwIndex(), m_sCharName.c_str());
        continue;
      }
      if (dw.TakeDropLimit(def.Name) == TDropLimitAnswer::Refused) {
        if (DropDiagBoss(this)) OutDataLogF("boCanNotDrop：Index:%d, BaseName:%s", def.nIdx, m_sCharName.c_str());
        continue;
      }
      if (def.StdMode == 200 && def.Shape == 1) {
        // The box leaves the bag before it is opened and is held here, so its index can still be
        // read for the tests below. It is used up whatever it yields and does not count in
        // dropped.
        std::unique_ptr<TUserItem> box = std::move(bag[i]);
        bag.erase(bag.begin() + static_cast<long>(i));
        struct TPending {
          TBoxEntry e;
          int depth;
        };
        std::vector<TBoxEntry> first;
        if (!dw.GetBoxData(box->GetwIndex(), 1, gender, job, first)) continue;
        std::vector<TPending> todo;
        for (auto& e : first) todo.push_back({e, 1});
        int handled = 0;
        // The list grows while it is walked, so the loop goes by index and reads the size each
        // time. Inner boxes are opened after the entries already waiting.
        for (std::size_t k = 0; k < todo.size(); ++k) {
          if (++handled > kBoxEntriesMax) {
            OutErrorLogF("ScatterBagItems: box %d of %s lists more than %d entries; the rest stays closed",
                         box->GetwIndex(), m_sCharName.c_str(), kBoxEntriesMax);
            break;
          }
          // A copy is needed: push_back below can move the vector's storage, and a reference into
          // it would then dangle.
          const TPending cur = todo[k];
          // An entry that can be opened but for which GetBoxData gives nothing falls through and
          // is dropped as an ordinary item.
          if (dw.CheckBoxCanOpen(cur.e.nItemIdx)) {
            std::vector<TBoxEntry> inner;
            if (dw.GetBoxData(cur.e.nItemIdx, cur.e.nCount, gender, job, inner)) {
              // Catches the bag's box turning up again and a box that lists itself. Longer loops
              // are left to the depth limit: if 10 yields 11, 11 yields 12 and 12 yields 11, the
              // walk ends at depth 8. Each of these breaks leaves all entries still waiting
              // unopened.
              if (cur.e.nItemIdx == box->GetwIndex() ||
                  std::any_of(inner.begin(), inner.end(), [&](const TBoxEntry& b) { return b.nItemIdx == cur.e.nItemIdx; })) {
                OutErrorLogF("ScatterBagItems: box %d yields itself (%s); not opened further", cur.e.nItemIdx,
                             m_sCharName.c_str());
                break;
              }
              if (cur.depth >= kBoxDepthMax) {
                OutErrorLogF("ScatterBagItems: boxes nested deeper than %d in %s", kBoxDepthMax, m_sCharName.c_str());
                break;
              }
              for (auto& e : inner) todo.push_back({e, cur.depth + 1});
              continue;
            }
          }
          TDropStdItem edef;
          if (!dw.GetStdItem(cur.e.nItemIdx, edef)) {
            OutErrorLogF("错误道具：index:%d, BaseName:%s", cur.e.nItemIdx, m_sCharName.c_str());
            continue;
          }
          // A count of 3 makes three separate items, each with its own make index; a count of 0
          // makes none.
          for (std::int32_t n = 0; n < cur.e.nCount; ++n) {
            TUserItem made;
            made.SetwIndex(cur.e.nItemIdx);
            made.SetMakeIndex(GetVirtualItemNumber());
            made.SetsMakeIndex(MakeIndexText(cfg ? cfg->nServerId : 0, made.GetMakeIndex()));
            made.SetDura(static_cast<std::int32_t>(edef.DuraMax));
            made.DuraMax = static_cast<std::int32_t>(edef.DuraMax);
            made.SetAddValue(1, cur.e.nArticle);
            stamp(made);
            // The upgrade must come before the drop, because DropItemDown clones the item and
            // later changes to made would not reach the ground.
            dw.RandomUpgradeItemEx(made, 0);
            if (DropItemDown(made, range, true, ItemOfCreat, this, 0, -1)) result = true;
          }
        }
        continue;
      }
      // The entry is erased only after a true answer, since on false the item still belongs to the
      // bag. The position -1 lies outside the range that insurance accepts.
      if (DropItemDown(it, range, true, ItemOfCreat, this, 0, -1)) {
        if (i < bag.size()) bag.erase(bag.begin() + static_cast<long>(i));
        ++dropped;
        result = true;
      }
    }
    if (DropDiagBoss(this))
      OutDataLogF("掉落数量: %s %d %d", m_sCharName.c_str(), static_cast<int>(before), static_cast<int>(dropped));
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TBaseObject::ScatterBagItems %s(%d, %d)", m_sCharName.c_str(), m_nCurrX.Get(),
                          m_nCurrY.Get()),
                e);
  }
  return result;
}

// The creature's gold falls around it in piles of the configured size (a
// player's through its money operations, so the client and the gold log see
// each pile leave); what cannot be placed stays with it.
static void DropGoldInPiles(TBaseObject& self, TBaseObject* GoldOfCreat, IPlayerDeathSide* side) {
  const bool player = self.m_wRaceServer == 0;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::uint64_t goldBefore = self.m_nGold;
  const std::int64_t step = cfg ? cfg->nMonOneDropGoldCount : 2000;
  if (step > 0) {
    // The last pile may be smaller: 5000 gold with a step of 2000 falls as 2000, 2000 and 1000.
    // The limit of 17 piles means that of 50000 gold 34000 falls and 16000 stays.
    for (int i = 0; i < kGoldPilesMax && self.m_nGold > 0; ++i) {
      const std::uint64_t pile = std::min<std::uint64_t>(self.m_nGold, static_cast<std::uint64_t>(step));
      // Each pile leaves the balance once: through the money operation for
      // a player (client and gold log see it), directly for others.
      if (side) {
        // The pile is taken off before it is placed. If the money operation refuses, nothing has
        // left the balance and the scatter ends.
        if (!side->DecGold(pile, "死亡爆出")) break;
      } else if (player) {
        break;  // a player without its money operations keeps its gold
      } else {
        self.m_nGold -= pile;
      }
      // A pile the map refuses goes back by the same way it was taken, and the loop stops rather
      // than trying the next one.
      if (!self.DropGoldDown(static_cast<std::int64_t>(pile), true, GoldOfCreat, &self, !player)) {
        if (side)
          side->IncGold(pile, "死亡爆出");
        else
          self.m_nGold += pile;
        break;
      }
    }
  }
  // One entry covers the whole scatter, with refunds already counted: 5000 before and 1000 left
  // logs 4000 dropped and 1000 remaining.
  if (player && goldBefore != self.m_nGold)
    CreatureDeathWorld().GoldLog(&self, static_cast<std::int64_t>(goldBefore - self.m_nGold),
                                 static_cast<std::int64_t>(self.m_nGold), "死亡掉落");
}

// Gives the creature's gold to the receiver's bag when the configuration allows it, and otherwise
// lets it fall in piles. A player on one of the listed fight maps keeps its gold; for boFight3Zone
// this holds unless boFight3ZoneDropItem is set.
void TBaseObject::ScatterGolds(TBaseObject* GoldOfCreat) {
  const bool player = m_wRaceServer == 0;
  if (player && m_PEnvir) {
    const TMapFlag& f = m_PEnvir->Flag;
    if (f.boFightZone || (f.boFight3Zone && !f.boFight3ZoneDropItem) || f.boFight4Zone || f.boFIGHT5Zone) return;
  }
  if (m_nGold == 0) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  IPlayerDeathSide* side = player ? DeathSide() : nullptr;
  if (cfg && cfg->boDropGoldToPlayBag && DropLive(GoldOfCreat) && GoldOfCreat->IsPlayerCharacter() &&
      GoldOfCreat != this && !GoldOfCreat->IsOnOwnerThread() && !player) {
    // The receiver stands on another world thread: the gold goes into its
    // bag there. What its bag cannot take comes back here and falls on the
    // ground as it would have for a receiver on this thread.
    const std::uint64_t all = m_nGold;
    // The balance is emptied before the other thread is asked, so this gold cannot also fall here
    // while the answer is pending.
    m_nGold = 0;
    const TObjNodeInfor self = FStru;
    GoldOfCreat->RunOnOwnerThread([all, self, from = m_sCharName](TBaseObject* o) {
      IPlayerDeathSide* to = o->DeathSide();
      if (to && to->IncGold(all, "掉落进背包")) return;
      // The creature is looked up by its ident because it may have left the world while the
      // receiver's thread was busy; the gold then has nowhere to return to.
      TBaseObject* mon = CretFromIdent(self);
      if (!ValidCret(mon)) {
        OutErrorLogF("[Drop] the %llu gold of %s did not fit into the bag of %s, and %s left the world before it "
                     "could fall; the gold is gone",
                     static_cast<unsigned long long>(all), from.c_str(), o->m_sCharName.c_str(), from.c_str());
        return;
      }
      mon->RunOnOwnerThread([all, receiver = o](TBaseObject* m) {
        // The gold is added and not assigned, so anything the creature gained in the meantime is
        // kept. The null side makes the piles come straight off the balance, which fits because
        // players do not take this path.
        m->m_nGold += all;
        DropGoldInPiles(*m, receiver, nullptr);
      });
    });
    return;
  }
  // (A player's own gold needs the answer now: with the receiver on another
  // thread it falls in piles.)
  if (cfg && cfg->boDropGoldToPlayBag && DropLive(GoldOfCreat) && GoldOfCreat->IsPlayerCharacter() &&
      GoldOfCreat != this && GoldOfCreat->IsOnOwnerThread()) {
    IPlayerDeathSide* to = GoldOfCreat->DeathSide();
    const std::uint64_t all = m_nGold;
    // The receiver is credited first and the creature's gold is removed only after that succeeded.
    // A bag that refuses the amount leaves the balance whole for the piles below.
    if (to && to->IncGold(all, "掉落进背包")) {
      if (side)
        side->DecGold(all, "死亡爆出");
      else
        m_nGold = 0;
      return;
    }
  }
  DropGoldInPiles(*this, GoldOfCreat, side);
}

}  // namespace quarn
