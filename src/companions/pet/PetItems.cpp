// Pet items (eggs): hatching a pet from an item, and turning a pet back into
// its item or releasing it.
#include <cinttypes>
#include <memory>

#include "companions/pet/PetManager.h"
#include "companions/pet/PetLinks.h"
#include "companions/pet/PetObject.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/bag/BagOwner.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ItemExAbil.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

// The game-log code of a pet turned into its item.
constexpr std::int32_t LOG_Item_HeCheng = 3106;
// The extended ability group the pet's values go to.
constexpr std::int32_t kPetItemExClass = 0;

// Keeps the low 32 bits: 4294967301 (2^32 + 5) becomes 5.
std::int32_t PetItemCut32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

// Rebuilds a pet from the values FillPetItem wrote into its item. An item without a stored GUID
// yields a pet with a new one. The item is not removed here; the result tells whether the pet was
// made.
bool TPetManager::CreatePetByItem(TUserItem* UserItem) {
  if (!UserItem) return false;
  // The label may change or take the item: what it needs is read first.
  const std::string sMakeIndex = UserItem->GetsMakeIndex();
  const std::int64_t nMakeIndex = UserItem->GetMakeIndex();
  const std::int32_t wIndex = UserItem->GetwIndex();
  std::int32_t g[4];
  for (int i = 0; i < 4; ++i) g[i] = UserItem->GetValue(kValGuid0 + i);
  const std::int32_t v37 = UserItem->GetValue(kValReLevel), v38 = UserItem->GetValue(kValLevel);
  const std::int32_t hi = UserItem->GetValue(kValExpHi), lo = UserItem->GetValue(kValExpLo);
  m_Owner.FuncNpcCall("@UsePetItem", {sMakeIndex, std::to_string(wIndex)});
  std::string guid;
  if (g[0] != 0 || g[1] != 0 || g[2] != 0 || g[3] != 0) {
    // Each value gives exactly eight digits, 26 becoming "0000001A", so the four together make the
    // 32 digits FillPetItem cuts apart again.
    for (std::int32_t v : g) guid += ForceHexStr(StrFormat("%08X", static_cast<std::uint32_t>(v)));
  } else {
    guid = NewPetGUID();
  }
  // Negative stored levels count as 0.
  const std::int32_t nReLevel = v37 > 0 ? v37 : 0;
  const std::int32_t nLevel = v38 > 0 ? v38 : 0;
  // Joins the two halves: hi 1 and lo 5 give 4294967301. The low half passes through an unsigned
  // type, or a negative lo would spread its sign over the high half.
  const std::int64_t nExp =
      (hi != 0 || lo != 0) ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::int64_t>(hi)) << 32) |
                                                       static_cast<std::uint32_t>(lo))
                           : 0;
  // Holds the monster table until CreatePet is done with d, which points into it.
  std::shared_ptr<const TMonsterTable> keep;
  const TMonInfo* d = PetItemMonster(wIndex, keep);
  if (!d) return false;
  OutDebugLogF(">>TPetManager.CreatePetByItem 宠物蛋[MIdx:%" PRId64 "] 召唤宠物 %s[%s-%d-%d-%" PRId64 "]", nMakeIndex,
               d->sName.c_str(), guid.c_str(), nLevel, nReLevel, nExp);
  return CreatePet(d, nLevel, guid, nReLevel, nExp);
}

// The item's AniCount is the index of its monster. The owner is told about a wrong item or an
// unknown monster, but reaching the pet limit returns nullptr without a message. The result is
// valid for as long as keep is held.
const TMonInfo* TPetManager::PetItemMonster(std::int32_t nItemIdx, std::shared_ptr<const TMonsterTable>& keep) {
  TItemMagange* im = ItemManager();
  const TItem* std = im ? im->GetItem(nItemIdx) : nullptr;
  if (!std || std->StdMode != kPetItemStdMode) {
    SendOwner("物品不存在或类型错误！");
    return nullptr;
  }
  if (GetPetCount() >= PetCfg().nPetMaxCount) return nullptr;
  const TMonInfo* d = PetMonInfo(std->AniCount, keep);
  if (!d) SendOwner("宠物不存在或类型错误！");
  return d;
}

void TPetManager::FillPetItem(const TPetObject& pet, TUserItem& item) const {
  const std::string guid = pet.m_sPetGUID;
  for (int i = 0; i < 4; ++i) {
    // Piece i needs 8 * (i + 1) digits and is stored as 0 when the GUID is shorter: 20 digits fill
    // the first two values and leave the last two at 0.
    const std::string part = guid.size() >= static_cast<std::size_t>(8 * (i + 1)) ? guid.substr(8 * i, 8) : "0";
    item.SetValue(kValGuid0 + i, static_cast<std::int32_t>(std::strtoul(part.c_str(), nullptr, 16)));
  }
  const TAbility& b = pet.uAbil->m_Abil;
  const TAbility& w = pet.uAbil->m_WAbil;
  item.SetValue(kValReLevel, pet.m_nReLevel);
  item.SetValue(kValLevel, b.Level);
  // The reverse of the join in CreatePetByItem: 4294967301 is stored as 1 and 5.
  item.SetValue(kValExpHi, static_cast<std::int32_t>(static_cast<std::uint64_t>(b.Exp) >> 32));
  item.SetValue(kValExpLo, PetItemCut32(b.Exp));
  item.SetAddValue(kAddValHasPet, 1);
  const TItemExAbil& ex = g_ItemExAbil();
  // Indexed by id - 1, so id 3 takes values[2], which is DC1. The 0 in second place keeps the
  // positions aligned, as id 2 is skipped below.
  const std::int64_t values[] = {w.MaxHP, 0,     w.DC1,  w.DC2,  w.MC1,  w.MC2,  w.SC1, w.SC2,
                                 w.AC1,   w.AC2, w.MAC1, w.MAC2, pet.uAbil->m_btHitPoint, pet.uAbil->m_btSpeedPoint};
  for (std::int32_t id = 1; id <= 14; ++id) {
    if (id == 2) continue;
    ex.ChangeRawValue(item, '=', id, PetItemCut32(values[id - 1]), kPetItemExClass);
  }
}

// Conditions are checked before anything changes, so an early return leaves the pet as it was. A
// pet whose kind has no item definition is refused, even for a plain release.
void TPetManager::DeletePet(std::int32_t nPetIdx, bool boToItem) {
  TPetObject* pet = GetPet(nPetIdx);
  if (!pet) return;
  TItemMagange* im = ItemManager();
  const TItem* std = im ? im->FindItemOfMonIdx(pet->m_nMonID) : nullptr;
  if (!std) return;
  if (boToItem && !m_Owner.IsEnoughBag(1)) return;
  // The item is made first: when it cannot be made the pet stays.
  std::unique_ptr<TUserItem> item;
  if (boToItem) {
    item = std::make_unique<TUserItem>();
    if (!im->CopyToUserItemFromName(std->Name, *item, false)) {
      OutErrorLog(">>TPetManager.FreePet " + pet->m_sPetGUID + ": its item cannot be made; the pet stays");
      return;
    }
  }
  // Set before the pet is withdrawn or saved, so that the record written carries the mark.
  pet->m_nDelete = boToItem ? 2 : 1;
  // The pet is still in the list here, hence the minus one.
  const std::int64_t remain = static_cast<std::int64_t>(GetPetCount()) - 1;
  SendOwner(PetText(PetCfg().g_sPet_LostPet, pet->m_sCharName, nPetIdx, remain));
  if (pet->m_nState == TPetObject::kSummoned)
    pet->UnRecall();
  else
    pet->SaveToDB();
  // Set only when the pet goes into an item; a release skips this whole block.
  if (item) {
    FillPetItem(*pet, *item);
    if (PetCfg().boItemDropSource)
      AddSrcToItem(*item, m_Owner.m_PEnvir ? m_Owner.m_PEnvir->sMapDesc : std::string(), "合成宠物",
                   m_Owner.m_sCharName, static_cast<std::int32_t>(GetUnixTime()), ditNpc);
    TItemLogRec rec;
    rec.nIdent = LOG_Item_HeCheng;
    rec.Actor = &m_Owner;
    rec.nMakeIndex = item->GetMakeIndex();
    rec.nItemIdx = item->GetwIndex();
    rec.nCount = 1;
    rec.sReason = "PetToItem";
    rec.sMakeIndex = item->GetsMakeIndex();
    rec.sItemText = UserItemAsString(item.get(), true);
    WriteItemLog(rec);
    // Read now because AddItemToBag is handed the owning pointer, and item is not touched after
    // that call.
    const std::int64_t makeIndex = item->GetMakeIndex();
    m_Owner.AddItemToBag(item, false, 0, false);
    // The pet's record already says it is gone: the bag with its egg is
    // saved at once, or a stop before the next save would lose the pet.
    TPlayManager::SaveAfterMove(&m_Owner);
    m_Owner.FuncNpcCall("@PetToItem", {std::to_string(makeIndex)});
    OutDebugLogF(">>TPetManager.FreePet %s 怪物Idx: %d ToItem MakeIndex: %" PRId64, pet->m_sPetGUID.c_str(),
                 pet->m_nMonID, makeIndex);
  }
  // Looked up again, since the script call may have changed the list and nPetIdx could name
  // another pet by now. The search compares addresses only, so a pet that already left the list
  // gives -1 and is not freed twice.
  const std::int32_t at = IndexOf(pet);
  if (at >= 0) FreePet(static_cast<std::size_t>(at));
}

}  // namespace quarn
