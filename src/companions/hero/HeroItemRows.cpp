// The master's requests about its hero's items, handed to the hero only
// while it lives; the drop is answered by the master.
#include <algorithm>
#include <climits>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "companions/hero/HeroItems.h"
#include "companions/hero/HeroMaster.h"
#include "companions/hero/HeroObject.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayUseUtil.h"

namespace quarn {

namespace {

// A living hero of the master, or nullptr.
THeroObject* HeroForItems(TPlayObject& p) {
  // With no living hero the handlers below drop the request without sending an answer of their
  // own.
  THeroObject* h = HeroHere(p, "hero items");
  return h && !h->m_boDeath ? h : nullptr;
}

// The slot a request names; values outside the int range read as an
// invalid slot (the handlers refuse anything above 150).
std::int32_t HeroRowSlot(const TProcessMessage& m) {
  // Clamping comes before the narrowing cast because a plain cast would wrap: 4294967297 would
  // turn into slot 1, while clamped it becomes INT32_MAX and is refused. Anything below -1 becomes
  // -1.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(m.nParam2, -1, INT32_MAX));
}

// The same message field read as a number of pieces. Zero and negative counts pass through,
// because both using and dropping raise them to 1.
std::int32_t HeroRowCount(const TProcessMessage& m) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(m.nParam2, INT32_MIN, INT32_MAX));
}

// "ItemName" and "SMakeIndex" of a JSON body (empty when it does not parse).
void HeroRowNameAndIndex(const std::string& text, std::string& name, std::string& makeIndex) {
  // Both outputs are emptied first, so callers can test them for empty whatever the body held.
  name.clear();
  makeIndex.clear();
  // The last argument turns parse exceptions off; a broken text gives a discarded value, which is
  // not an object and ends the function at the next test.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return;
  if (auto it = j.find("ItemName"); it != j.end() && it->is_string()) name = it->get<std::string>();
  // The index may come as text or as a whole number, 123 becoming "123". Other JSON types leave it
  // empty.
  if (auto it = j.find("SMakeIndex"); it != j.end()) {
    if (it->is_string())
      makeIndex = it->get<std::string>();
    else if (it->is_number_integer())
      makeIndex = std::to_string(it->get<std::int64_t>());
  }
}

// The return value carries no outcome: these handlers return false whether the hero accepted or
// refused, and the client learns the result from the messages sent.
bool OpHeroTakeOn(TPlayObject& p, TProcessMessage& m) {
  if (THeroObject* h = HeroForItems(p)) h->ClientTakeOnItems(HeroRowSlot(m), ClientMakeIndex(m.sMsg));
  return false;
}
bool OpHeroTakeOff(TPlayObject& p, TProcessMessage& m) {
  if (THeroObject* h = HeroForItems(p)) h->ClientTakeOffItems(HeroRowSlot(m), ClientMakeIndex(m.sMsg));
  return false;
}
bool OpHumBagToHeroBag(TPlayObject& p, TProcessMessage& m) {
  if (THeroObject* h = HeroForItems(p)) h->Client_HumBagItemToHeroBag(ClientMakeIndex(m.sMsg));
  return false;
}
bool OpHeroBagToHumBag(TPlayObject& p, TProcessMessage& m) {
  if (THeroObject* h = HeroForItems(p)) h->Client_HeroBagItemToHumBag(ClientMakeIndex(m.sMsg));
  return false;
}
bool OpHumBagToHeroBody(TPlayObject& p, TProcessMessage& m) {
  THeroObject* h = HeroForItems(p);
  if (!h) return false;
  std::string name, makeIndex;
  // This move needs the item name besides the make index; the hero's side gives up when either is
  // empty.
  HeroRowNameAndIndex(ClientBodyText(m.sMsg), name, makeIndex);
  h->Client_HumBagToHeroBody(HeroRowSlot(m), makeIndex, name);
  return false;
}
bool OpHeroBodyToHumBag(TPlayObject& p, TProcessMessage& m) {
  if (THeroObject* h = HeroForItems(p)) h->Client_HeroBodyToHumBag(HeroRowSlot(m), ClientMakeIndex(m.sMsg));
  return false;
}
bool OpHeroEat(TPlayObject& p, TProcessMessage& m) {
  // Here nParam2 is the number of pieces to use, not a slot.
  if (THeroObject* h = HeroForItems(p)) h->ClientHeroUseItems(ClientMakeIndex(m.sMsg), HeroRowCount(m));
  return false;
}
bool OpDropHeroItem(TPlayObject& p, TProcessMessage& m) {
  THeroObject* h = HeroForItems(p);
  if (!h) return false;
  // The body text is kept because it is sent back unchanged with either answer, which lets the
  // client match the answer to its request.
  const std::string text = ClientBodyText(m.sMsg);
  std::string name, makeIndex;
  HeroRowNameAndIndex(text, name, makeIndex);
  // An empty make index fails without asking the hero, yet the client still gets the failure
  // message. ClientDropHeroItem only reports success or failure, so the answer has to be sent
  // here.
  const bool ok = !makeIndex.empty() && h->ClientDropHeroItem(name, makeIndex, HeroRowCount(m));
  p.SendDefMessage(ok ? SM_DROPHEROITEM_SUCCESS_New : SM_DROPHEROITEM_FAIL_New, 0, 0, 0, 0, text);
  return false;
}

}  // namespace

void InstallHeroItemRows() {
  static std::once_flag once;
  // Repeated or simultaneous calls register the rows once. The older ident and its _NEW partner
  // share one handler, so a change to a handler affects both.
  std::call_once(once, [] {
    RegisterPlayOperate(CM_HEROTAKEONITEM, "CM_HEROTAKEONITEM", &OpHeroTakeOn);
    RegisterPlayOperate(CM_HEROTAKEONITEM_NEW, "CM_HEROTAKEONITEM_NEW", &OpHeroTakeOn);
    RegisterPlayOperate(CM_HEROTAKEOFFITEM, "CM_HEROTAKEOFFITEM", &OpHeroTakeOff);
    RegisterPlayOperate(CM_HEROTAKEOFFITEM_NEW, "CM_HEROTAKEOFFITEM_NEW", &OpHeroTakeOff);
    RegisterPlayOperate(CM_HUMBAGITEMTOHEROBAG, "CM_HUMBAGITEMTOHEROBAG", &OpHumBagToHeroBag);
    RegisterPlayOperate(CM_HUMBAGITEMTOHEROBAG_NEW, "CM_HUMBAGITEMTOHEROBAG_NEW", &OpHumBagToHeroBag);
    RegisterPlayOperate(CM_HEROBAGTOHUMBAGITEM, "CM_HEROBAGTOHUMBAGITEM", &OpHeroBagToHumBag);
    RegisterPlayOperate(CM_HEROBAGTOHUMBAGITEM_NEW, "CM_HEROBAGTOHUMBAGITEM_NEW", &OpHeroBagToHumBag);
    RegisterPlayOperate(CM_HUMBAGTOHEROTAKEONITEM, "CM_HUMBAGTOHEROTAKEONITEM", &OpHumBagToHeroBody);
    RegisterPlayOperate(CM_HUMBAGTOHEROTAKEONITEM_NEW, "CM_HUMBAGTOHEROTAKEONITEM_NEW", &OpHumBagToHeroBody);
    RegisterPlayOperate(CM_HEROTAKEOFFITEMTOHUMBAG, "CM_HEROTAKEOFFITEMTOHUMBAG", &OpHeroBodyToHumBag);
    RegisterPlayOperate(CM_HEROTAKEOFFITEMTOHUMBAG_New, "CM_HEROTAKEOFFITEMTOHUMBAG_New", &OpHeroBodyToHumBag);
    RegisterPlayOperate(CM_HEROEAT, "CM_HEROEAT", &OpHeroEat);
    RegisterPlayOperate(CM_HEROEAT_NEW, "CM_HEROEAT_NEW", &OpHeroEat);
    RegisterPlayOperate(CM_DROPHEROITEM, "CM_DROPHEROITEM", &OpDropHeroItem);
    RegisterPlayOperate(CM_DROPHEROITEM_NEW, "CM_DROPHEROITEM_NEW", &OpDropHeroItem);
  });
}

}  // namespace quarn
