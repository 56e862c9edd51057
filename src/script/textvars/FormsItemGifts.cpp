// Parametric text variables of items: storage counts, the open item box,
// the worn slots of the shown equipment page and the server's gift list.
#include <atomic>

#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "items/body/Body.h"
#include "player/PlayObject.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/ParamSources.h"

namespace quarn {

namespace {

std::atomic<const ITextVarGiftList*> g_textVarGifts{nullptr};

// The item of a worn slot of the shown page with a definition index of 1
// or more; nullptr otherwise, also for a slot outside 0 to 150.
const TUserItem* WornOfSlot(TVarCtx& c) {
  const TUserItem* it = c.play.Bodyt().UseItem(ParamNum(ParamBracketArg(c.name)));
  return it && it->GetwIndex() >= 1 ? it : nullptr;
}

// The gift type and position of "[" type "," position "]".
void GiftPlace(const TVarCtx& c, std::int32_t& nType, std::int32_t& nIndex) {
  std::string first;
  const std::string rest = GetValidStr3(ParamBracketArg(c.name), first, ",");
  nType = ParamNum(first);
  nIndex = ParamNum(rest);
}

}  // namespace

void SetTextVarGiftList(const ITextVarGiftList* list) { g_textVarGifts.store(list, std::memory_order_release); }
const ITextVarGiftList* TextVarGiftList() { return g_textVarGifts.load(std::memory_order_acquire); }

void FormStorageItemsCnt(TVarCtx& c) {
  const std::int32_t idx = ParamNum(ParamParenArg(c.name));
  std::int32_t sum = 0;
  const TKeyedItemList& list = c.play.m_StorageItemList;
  for (std::size_t i = list.size(); i-- > 0;) {
    const TUserItem* it = list[i].get();
    if (!it || it->GetwIndex() != idx) continue;
    const std::int32_t n = it->GetnOverLap();
    sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + static_cast<std::uint32_t>(n < 1 ? 1 : n));
  }
  Splice(c, Dec(sum));
}

void FormBoxItem(TVarCtx& c) { SpliceClient(c, c.play.GetOkItem(c.name)); }

void FormUseItem(TVarCtx& c) {
  const TUserItem* it = WornOfSlot(c);
  Splice(c, it ? it->MakeIndexEx() : std::string("0"));
}

void FormUseItemId(TVarCtx& c) {
  const TUserItem* it = WornOfSlot(c);
  Splice(c, it ? Dec(it->GetwIndex()) : std::string("0"));
}

void FormUseItemName(TVarCtx& c) {
  const TUserItem* it = WornOfSlot(c);
  SpliceClient(c, it ? GetItemName(*it) : std::string());
}

void FormGiftItemIdx(TVarCtx& c) {
  std::int32_t t = -1, i = -1;
  GiftPlace(c, t, i);
  const ITextVarGiftList* gifts = TextVarGiftList();
  Splice(c, Dec(gifts ? gifts->GetTypeAndIndexIdx(t, i) : -1));
}

void FormGiftItemName(TVarCtx& c) {
  std::int32_t t = -1, i = -1;
  GiftPlace(c, t, i);
  const ITextVarGiftList* gifts = TextVarGiftList();
  SpliceClient(c, gifts ? gifts->GetTypeAndIndexName(t, i) : std::string());
}

void FormGiftItemCount(TVarCtx& c) {
  std::int32_t t = -1, i = -1;
  GiftPlace(c, t, i);
  const ITextVarGiftList* gifts = TextVarGiftList();
  Splice(c, Dec(gifts ? gifts->GetTypeAndIndexCount(t, i) : -1));
}

}  // namespace quarn
